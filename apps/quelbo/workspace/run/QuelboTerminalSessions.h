#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceModelParts.h"
#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/model/QuelboConfiguredExecution.h"
#include "apps/quelbo/workspace/model/QuelboTerminalSessionDriver.h"
#include "libs/helper_protocol/QuelboHelperTerminalTypes.h"

#include <QByteArray>
#include <QFutureInterface>
#include <QHash>
#include <QObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QuelboHelperClient;
class QuelboTerminalModeState;
class QuelboTerminalsModel;
class QuelboWorkspaceModel;

// A surface's shell has just started: what a launcher needs to type its
// program into it and to end the start.
struct QuelboShellStart {
    QuelboResultsSurface surface = QuelboResultsSurface::terminal;
    std::shared_ptr<QuelboTerminalModeState> state;
    QString sessionID;
    QUuid token; // the start's generation: a later start or a stop replaces it
    std::optional<QuelboConfiguredExecution> execution;
    std::shared_ptr<QFutureInterface<void>> task; // the start's task; the launcher finishes it
};

// The Helper terminal sessions of the terminal, console and debug surfaces
// of one window: starting, restarting and stopping them, the read loop that
// brings their output, the write queue that sends the keys, resizing and
// interrupting. It is the terminals model's session driver and writes the
// surfaces' terminal states. What runs inside the console's and the debug
// surface's shell is launched by their controllers, through the launchers
// they register here. Main thread only.
class QuelboTerminalSessions : public QObject, public QuelboTerminalSessionDriver {
    Q_OBJECT
public:
    // The execution a console or debug shell starts in when none is given.
    using ConfiguredExecution = std::function<std::optional<QuelboConfiguredExecution>()>;
    // Types a program into a shell just started (the console's bootstrap,
    // pdb); it finishes the start's task.
    using ShellLauncher = std::function<void(const QuelboShellStart &start)>;
    // Why a surface's session may not start now, or nothing when it may.
    using StartRefusal = std::function<std::optional<QString>()>;
    // The bytes that launch a program with the project's interpreter, or why
    // there are none.
    // Given the interpreter and the variables it needs (the bundled runtime's).
    using LaunchBytes = std::function<std::expected<QByteArray, QString>(const QString &interpreterPath,
                                                                         const QMap<QString, QString> &interpreterVariables)>;

    // Attaches itself to the model's terminals as their session driver.
    QuelboTerminalSessions(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, ConfiguredExecution configuredExecution,
                           QObject *parent = nullptr);

    void startTerminalSession(QuelboResultsSurface surface, bool restart,
                              const std::optional<QuelboConfiguredExecution> &execution,
                              const std::optional<QString> &prefix);
    void startTerminalSession(QuelboResultsSurface surface) override;
    void stopTerminalSession(QuelboResultsSurface surface) override;
    // Starts the surface's Helper terminal session again, replacing a running one.
    void restartTerminalSession(QuelboResultsSurface surface);
    void sendTerminalInput(const QByteArray &data, QuelboResultsSurface surface);
    void enqueueTerminalWrite(const QByteArray &data, const QString &sessionID, QuelboResultsSurface surface);
    void resizeTerminal(int columns, int rows, QuelboResultsSurface surface);
    void interruptTerminal(QuelboResultsSurface surface);

    // ---- For the controllers that launch programs in these shells ---------------
    // The launcher runs once each new session of the surface has started.
    void setShellLauncher(QuelboResultsSurface surface, ShellLauncher launcher);
    // Asked before each start of the surface's session: a refused start
    // opens no shell at all (a console that may not run is no shell to type
    // at), and the surface keeps the reason and takes no input until a start
    // is allowed.
    void setStartRefusal(QuelboResultsSurface surface, StartRefusal refusal);
    // Types the launch built for the project's interpreter into the shell
    // just started; the start ends with the write.
    void launchInShell(const QuelboShellStart &start, LaunchBytes launchBytes);
    void noteSkippedNames(const QStringList &names, QuelboResultsSurface surface);
    bool isCurrentSession(QuelboResultsSurface surface, const QString &sessionID) const;
    void closeSessionInBackground(const QString &sessionID);
    // The surface's terminal state, which the controllers write besides the
    // sessions, and the announcement that the states changed.
    std::shared_ptr<QuelboTerminalModeState> terminalState(QuelboResultsSurface surface) const;
    void bumpTerminalRevision();

private:
    using Task = std::shared_ptr<QFutureInterface<void>>;

    QuelboHelperClient &client() const;
    QuelboTerminalsModel &terminals() const;
    void failStart(QuelboResultsSurface surface, const std::shared_ptr<QuelboTerminalModeState> &state,
                   const QUuid &token, const QString &message);
    void finishStart(const std::shared_ptr<QuelboTerminalModeState> &state, const QUuid &token);
    void startTerminalReadLoop(const QString &sessionID, QuelboResultsSurface surface);
    void readNext(const QString &sessionID, QuelboResultsSurface surface, Task task);
    void handleTerminalChunk(const QuelboHelperWire::TerminalOutput &reply, QuelboResultsSurface surface);
    void writeNext(std::shared_ptr<QuelboTerminalModeState> state, QString sessionID, QuelboResultsSurface surface,
                   Task task);
    // The Helper no longer serves the session (it exited, crashed or was
    // restarted): the session ends, and the surface says so once.
    void endLostSession(QuelboResultsSurface surface, const QString &sessionID, const QString &reason);
    // Reads the Helper's status again, then starts a new session when it answers.
    void reconnect(QuelboResultsSurface surface);

    QuelboWorkspaceModel &model_;
    // The window's sub-models it drives, handed on by the window's composition.
    QuelboWorkspaceModelParts parts_;
    ConfiguredExecution configuredExecution_;
    QHash<QuelboResultsSurface, ShellLauncher> launchers_;
    QHash<QuelboResultsSurface, StartRefusal> startRefusals_;
};
