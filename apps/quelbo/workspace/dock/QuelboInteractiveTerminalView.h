#pragma once

#include "QuelboOutputMirror.h"
#include "QuelboTerminalTranscript.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QuelboTerminalSessions;
class QuelboRunModel;
class QuelboTerminalsModel;
class QuelboTerminalTextView;

// The terminal the Terminal, Python Console and debug surfaces embed: it
// shows one results surface's Helper terminal session through a transcript,
// sends what the user types to that session through the model, and tells
// the session its size in columns and rows once the view's size settles.
class QuelboInteractiveTerminalView : public QWidget {
    Q_OBJECT
public:
    struct Size {
        int columns = 0;
        int rows = 0;
        bool operator==(const Size &) const = default;
    };
    // Columns and rows for a content size: never narrower than 120 points'
    // worth of columns nor lower than 60 points' worth of rows; 22 and 16
    // points are the text insets.
    static Size terminalSize(qreal width, qreal height, qreal cellWidth, qreal lineHeight);
    // How long a size must stay unchanged before it is sent.
    static constexpr int resizeDelayMilliseconds = 75;

    QuelboInteractiveTerminalView(QuelboTerminalsModel &terminals, QuelboRunModel &run, QuelboTerminalSessions &sessions, QuelboResultsSurface surface, const QuelboChromeColors &ink,
                                  QWidget *parent = nullptr);

    // Takes the surface's output, the wrap setting and the scroll token in.
    void update(const QString &output, bool softWrap, qint64 scrollToken);
    // Re-reads all three from the model.
    void refresh();

    QuelboTerminalTextView *textView() const { return text_; }
    const QuelboTerminalTranscript &transcript() const { return transcript_; }
    QuelboResultsSurface surface() const { return surface_; }
    Size lastSentSize() const { return lastSize_; }
    std::optional<Size> pendingSize() const { return pendingSize_; }
    // Counts the times the transcript was reset and fed the whole output.
    qint64 resetCount() const { return resetCount_; }
    // For tests: proposes a content size as a layout pass does.
    void proposeSize(qreal width, qreal height);
    // Where the keyboard goes instead when the view is shown while it takes
    // no input (disabled): the control that would let it take some.
    void setKeyboardStandIn(QWidget *standIn) { standIn_ = standIn; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyOutput(const QString &output);
    void applySoftWrap(bool wrap);
    void scrollToEnd();
    void commitSize(Size size);

    QPointer<QuelboTerminalsModel> terminals_;
    QPointer<QuelboRunModel> run_;
    QPointer<QuelboTerminalSessions> sessions_; // under the model: there while the model is
    QuelboResultsSurface surface_;
    QuelboChromeColors ink_;
    QuelboTerminalTextView *text_;
    QuelboTerminalTranscript transcript_;
    QuelboOutputMirror mirror_;
    std::optional<bool> lastSoftWrap_;
    qint64 lastScrollToken_ = 0;
    Size lastSize_;
    std::optional<Size> pendingSize_;
    QString sizedSessionID_; // the session that was last given this view's size
    QTimer resizeTimer_;
    QTimer refreshTimer_;
    qint64 resetCount_ = 0;
    QPointer<QWidget> standIn_;
};
