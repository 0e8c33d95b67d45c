#pragma once

#include "QuelboOutputMirror.h"

#include "apps/quelbo/workspace/model/QuelboDebugFrame.h"
#include "apps/quelbo/workspace/model/QuelboDebugVariable.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxField.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QPointer>
#include <QStringList>


class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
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
    // How the stack, the variables and the console share the body: the
    // stack over the variables beside the console when both columns fit at
    // their narrowest; narrower, the stack beside the variables above the
    // console, so neither list gives the other its rows in a short dock;
    // narrower still, all three one above the other. A narrow dock clips none.
    enum class Arrangement { besideConsole, listsAboveConsole, stacked };
    static constexpr int stackColumnMinimumWidth = 280;
    static constexpr int consoleColumnMinimumWidth = 260;
    static constexpr int listColumnMinimumWidth = 200;
    static Arrangement arrangementForWidth(int width);
    // The least heights of the parts, each with its header.
    struct PartHeights {
        int stack = 0, variables = 0, console = 0;
    };
    // The height the body needs to show each part at its least, in an arrangement.
    static int neededHeight(Arrangement arrangement, PartHeights parts);
    // That height now, for the dock to make room for it.
    int neededHeight() const;
    Arrangement arrangement() const { return arrangement_; }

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
    void chooseArrangement();
    PartHeights partHeights() const;

    QPointer<QuelboDebugSessionModel> debugger_;
    std::optional<QuelboChromeColors> appliedInk_;
    QSplitter *splitter_;
    QScrollArea *scroll_;
    QWidget *stackColumn_;
    QBoxLayout *listsLayout_;
    QWidget *listsRule_;
    Arrangement arrangement_ = Arrangement::besideConsole;
    QWidget *consoleColumn_;
    QList<QuelboDockBar *> headers_;
    QLabel *framesCount_;
    QLabel *variablesCount_;
    QListWidget *frames_;
    QListWidget *variables_;
    QPlainTextEdit *console_;
    QuelboBoxField *input_;
    QuelboOutputMirror consoleMirror_;
    QList<QuelboDebugFrame> shownFrames_;
    std::optional<qint64> shownSelection_;
    QList<QuelboDebugVariable> shownVariables_;
};
