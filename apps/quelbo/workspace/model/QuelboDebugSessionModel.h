#pragma once

#include "QuelboBookmark.h"
#include "QuelboDebugFrame.h"
#include "QuelboDebugLocation.h"
#include "QuelboDebugVariable.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The window's visual debugger as the workspace model and the views reach
// it: its published state (where the session is, the paused program's stack
// and variables, the transcript), two callbacks to the workspace model, and
// the operations a view may call. This base is the debugger with no way to
// launch: it stays idle and only keeps the breakpoints. The run
// orchestration's debugger derives from it, drives a Debug Adapter Protocol
// session through the Helper and publishes through the protected setters.
// Main thread only; every change is followed by changed().
class QuelboDebugSessionModel : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { idle, starting, running, paused, finished, failed };
        Kind kind = Kind::idle;
        QString text;                   // paused: the reason; failed: the message
        std::optional<qint32> exitCode; // finished: the program's exit code, if known

        static State idle() { return {}; }
        static State starting() { return {Kind::starting, {}, {}}; }
        static State running() { return {Kind::running, {}, {}}; }
        static State paused(const QString &reason) { return {Kind::paused, reason, {}}; }
        static State finished(std::optional<qint32> exitCode) { return {Kind::finished, {}, exitCode}; }
        static State failed(const QString &message) { return {Kind::failed, message, {}}; }

        bool operator==(const State &) const = default;
    };

    explicit QuelboDebugSessionModel(QObject *parent = nullptr);
    ~QuelboDebugSessionModel() override;

    // ---- Published -------------------------------------------------------
    const State &state() const { return state_; }
    const QString &statusMessage() const { return statusMessage_; }
    // True while a Helper debug session is attached.
    bool hasVisualSession() const { return hasVisualSession_; }
    const QList<QuelboDebugFrame> &frames() const { return frames_; }
    // The variables of the selected frame.
    const QList<QuelboDebugVariable> &variables() const { return variables_; }
    std::optional<qint64> selectedFrameID() const { return selectedFrameID_; }
    // The results dock selects a frame (only while paused) before it reveals
    // it and loads its variables.
    void setSelectedFrameID(std::optional<qint64> id);
    // The program's and the adapter's output, notices and evaluations.
    const QString &consoleOutput() const { return consoleOutput_; }
    // The thread of the last stop; stepping commands are addressed to it.
    std::optional<qint64> stoppedThreadID() const { return stoppedThreadID_; }

    // Starting, running or paused: a session is live.
    bool isSessionActive() const;
    bool isPaused() const { return state_.kind == State::Kind::paused; }

    // ---- Callbacks, set by the workspace model -----------------------------
    // Called with the new stop location, or none when it no longer stops.
    std::function<void(const std::optional<QuelboDebugLocation> &)> onLocationChange;
    // Called once when a session ends by itself, with the failure text or none.
    std::function<void(const std::optional<QString> &)> onSessionEnd;

    // ---- Operations ----------------------------------------------------------
    // Keeps the project's breakpoints for the next launch; a live session
    // also receives the changed file's breakpoints.
    virtual void updateBreakpoints(const QList<QuelboBookmark> &breakpoints, const QUrl &fileURL);
    const QList<QuelboBookmark> &launchBreakpoints() const { return breakpoints_; }

    // Ends a live session; the future finishes once it has ended.
    virtual QFuture<void> stop();

    // Shows the members of a variable that has some (a list, an object, the
    // adapter's "special variables" group) under it, or hides them again.
    virtual void toggleVariable(const QString &id) { (void)id; }

    // Whether the debugged program reads what submitProgramInput sends.
    virtual bool acceptsProgramInput() const { return false; }
    // A line for the program's standard input, echoed into the transcript.
    virtual void submitProgramInput(const QString &text) { (void)text; }

    // Loads the variables of a frame, scope by scope; they are published
    // only while that frame is still the selected one.
    virtual QFuture<void> loadVariables(qint64 frameID);

    // Tells the workspace model the frame's file and line (the line raised
    // to 1), or no location for a frame without a source path. The results
    // dock calls this when the user picks a frame (its "reveal frame").
    void publishLocation(const QuelboDebugFrame &frame);

Q_SIGNALS:
    void changed();
    // state, statusMessage or hasVisualSession changed (with changed()).
    void stateChanged();
    // Text added at the end of the transcript; any other change of it comes
    // with changed() alone.
    void consoleOutputAppended(const QString &text);

protected:
    void setState(const State &state, const QString &statusMessage);
    void setHasVisualSession(bool has);
    void setFrames(const QList<QuelboDebugFrame> &frames);
    void setVariables(const QList<QuelboDebugVariable> &variables);
    void setStoppedThreadID(std::optional<qint64> id) { stoppedThreadID_ = id; }
    void setSelectedFrame(std::optional<qint64> id);
    void clearConsoleOutput();
    // Empty text is ignored; the transcript keeps the shared size bound.
    void appendConsoleOutput(const QString &text);
    // Empties the stack, the variables, the selection and the stopped
    // thread, and tells the workspace model that nothing is stopped.
    void clearPausedState();

    QList<QuelboBookmark> breakpoints_;

private:
    State state_;
    QString statusMessage_ = QStringLiteral("Debugger ready");
    bool hasVisualSession_ = false;
    QList<QuelboDebugFrame> frames_;
    QList<QuelboDebugVariable> variables_;
    std::optional<qint64> selectedFrameID_;
    std::optional<qint64> stoppedThreadID_;
    QString consoleOutput_;
};
