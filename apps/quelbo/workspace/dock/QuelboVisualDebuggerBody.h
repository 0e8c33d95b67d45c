#pragma once

#include "QuelboOutputMirror.h"

#include "apps/quelbo/workspace/model/QuelboDebugFrame.h"
#include "apps/quelbo/workspace/model/QuelboDebugVariable.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QPointer>
#include <QStringList>


class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QuelboDebugSessionModel;
class QuelboDockBar;

// The visual debugger of the Debug page: the paused program's call stack
// and the selected frame's variables beside the debug console, in a split
// the user can drag. It reads the window's debug session model and calls
// only its operations; a click on a frame selects it, reveals it in the
// editor and loads its variables.
class QuelboVisualDebuggerBody : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // "main.py:12", or "Unknown source:12" for a frame without a file.
    static QString frameLocation(const QuelboDebugFrame &frame);
    // A call stack row: the frame's name over its file and line, each line as
    // high as its font needs.
    static int frameRowHeight();
    // A value as at most two lines of `columns` characters, the second cut
    // with an ellipsis; line breaks inside it become blanks.
    static QStringList valueLines(const QString &value, int columns);
    // The stack and variables beside the console when both columns fit at
    // their narrowest, else above it, so a narrow dock clips neither.
    static constexpr int stackColumnMinimumWidth = 280;
    static constexpr int consoleColumnMinimumWidth = 260;
    static Qt::Orientation orientationForWidth(int width);

    explicit QuelboVisualDebuggerBody(QuelboDebugSessionModel &debugger, QWidget *parent = nullptr);

    // Selects a frame as a click on its row does; ignored unless paused.
    void selectFrame(const QuelboDebugFrame &frame);

    QListWidget *callStackList() const { return frames_; }
    QListWidget *variablesList() const { return variables_; }
    QPlainTextEdit *consolePane() const { return console_; }
    QLineEdit *inputField() const { return input_; }
    QSplitter *splitter() const { return splitter_; }
    QStringList frameRowIDs() const;
    QStringList variableRowIDs() const;
    QString callStackCount() const;
    QString variablesCount() const;

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColors();
    void chooseOrientation();

    QPointer<QuelboDebugSessionModel> debugger_;
    std::optional<QuelboChromeColors> appliedInk_;
    QSplitter *splitter_;
    QWidget *stackColumn_;
    QWidget *consoleColumn_;
    QList<QuelboDockBar *> headers_;
    QLabel *framesCount_;
    QLabel *variablesCount_;
    QListWidget *frames_;
    QListWidget *variables_;
    QPlainTextEdit *console_;
    QLineEdit *input_;
    QuelboOutputMirror consoleMirror_;
    QList<QuelboDebugFrame> shownFrames_;
    std::optional<qint64> shownSelection_;
    QList<QuelboDebugVariable> shownVariables_;
};
