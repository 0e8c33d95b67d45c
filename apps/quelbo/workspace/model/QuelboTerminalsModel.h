#pragma once

#include "QuelboTerminalModeState.h"

#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QuelboConsoleController;
class QuelboDebugController;
class QuelboHelperClient;
class QuelboTerminalSessions;
class QuelboTerminalSessionDriver;
struct QuelboTerminalsTestDriver;

// The terminal-like results surfaces of a project window (the terminal, the
// Python Console, the debugger's command-line fallback): one terminal state
// per surface, made on its first write, and the Helper terminal sessions the
// window opened and has not closed yet, which are closed when the model goes.
// Views read the states and change them only through the operations here;
// the run orchestration, which drives the sessions, writes them through its
// driver key and announces what it wrote. Every change of a state is
// followed by revisionChanged(). Main thread only.
class QuelboTerminalsModel : public QObject {
    Q_OBJECT
public:
    // Only the run orchestration makes one: its terminal sessions (for every
    // controller that writes a surface's state) and the debugger.
    class DriverKey {
        DriverKey() = default;
        friend class QuelboDebugController;
        friend class QuelboTerminalSessions;
        // Tests start from states the orchestration would leave.
        friend struct QuelboTerminalsTestDriver;
    };

    // The surfaces that can own a Helper terminal session, in stopping order.
    static const QList<QuelboResultsSurface> sessionSurfaces;

    // The client closes the leftover sessions and must outlive the model;
    // the driver may come later (setSessionDriver).
    explicit QuelboTerminalsModel(const QuelboHelperClient &client, QuelboTerminalSessionDriver *driver = nullptr,
                                  QObject *parent = nullptr);
    // Closes the Helper terminal sessions left open, off the main thread,
    // without waiting.
    ~QuelboTerminalsModel() override;

    // ---- Reading: no reader makes a state ----------------------------------------
    // A surface without a state reads as a new one.
    const QuelboTerminalModeState &state(QuelboResultsSurface surface) const;
    bool contains(QuelboResultsSurface surface) const { return states_.contains(surface); }
    std::optional<QuelboHelperWire::TerminalSession> session(QuelboResultsSurface surface) const;
    QString output(QuelboResultsSurface surface) const;
    bool isRunning(QuelboResultsSurface surface) const;
    qint64 revision() const { return revision_; }
    // Identifiers of Helper terminal sessions opened and not yet closed.
    const QSet<QString> &openSessionIDs() const { return openSessionIDs_; }

    // ---- Sessions ------------------------------------------------------------------
    // The run orchestration, which starts and stops the sessions; it
    // attaches itself after the model is made.
    void setSessionDriver(QuelboTerminalSessionDriver *driver) { driver_ = driver; }
    // Surfaces that own no session are ignored.
    void startSession(QuelboResultsSurface surface);
    // Asks the driver to stop the session, then says sessionStopped().
    void stopSession(QuelboResultsSurface surface);
    void stopSessions();

    // ---- Transcripts ------------------------------------------------------------------
    // Appends within the transcript bound; the empty text changes nothing.
    void appendOutput(const QString &text, QuelboResultsSurface surface);
    void clearOutput(QuelboResultsSurface surface);
    // The visual debugger's session ended: the debug surface stops running
    // and shows the message. The pdb fallback's own session reports its end
    // itself: while the surface has one, nothing changes.
    void endVisualDebugSession(const std::optional<QString> &message);

    // ---- The driver's access -----------------------------------------------------------
    // The surface's state to write, made and kept when missing; the writer
    // announces its changes with bumpRevision().
    std::shared_ptr<QuelboTerminalModeState> driverState(QuelboResultsSurface surface, DriverKey);
    void noteSessionOpened(const QString &sessionID, DriverKey);
    void noteSessionClosed(const QString &sessionID, DriverKey);
    // Counts as a change even when nothing was written.
    void bumpRevision(DriverKey);

    // Closes each session, one after another, off the main thread; a failure
    // of one is ignored and the next follows. Holds only the copy of the
    // identifiers and the client, which must outlive the returned future.
    static QFuture<void> closeLeftoverSessions(const QSet<QString> &sessionIDs, const QuelboHelperClient &client);

Q_SIGNALS:
    void revisionChanged(qint64 revision);
    // A stop of the surface's session was asked for and has been passed on.
    void sessionStopped(QuelboResultsSurface surface);

private:
    const std::shared_ptr<QuelboTerminalModeState> &ensureState(QuelboResultsSurface surface);
    void bump();

    const QuelboHelperClient &client_;
    QuelboTerminalSessionDriver *driver_ = nullptr;
    QHash<QuelboResultsSurface, std::shared_ptr<QuelboTerminalModeState>> states_;
    QSet<QString> openSessionIDs_;
    qint64 revision_ = 0;
};
