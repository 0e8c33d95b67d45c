#pragma once

#include <QList>
#include "QuelboWorkspaceSession.h"

#include <QPointer>

#include <memory>

class QThreadPool;
class QuelboWorkspaceSession;

// The open project windows' sessions, held weakly, and the active one.
// Application-level code reaches the windows only through it. Sessions are
// told apart by identity, never by folder. Main thread only.
class QuelboWorkspaceRegistry {
public:
    static QuelboWorkspaceRegistry &shared();

    QuelboWorkspaceRegistry();
    ~QuelboWorkspaceRegistry();
    QuelboWorkspaceRegistry(const QuelboWorkspaceRegistry &) = delete;
    QuelboWorkspaceRegistry &operator=(const QuelboWorkspaceRegistry &) = delete;

    // The one serial worker the windows' local-history stores share, so
    // two windows never interleave their writes of one history. It waits
    // for the writes still queued when the registry goes.
    QThreadPool &localHistoryWorker() const { return *localHistoryWorker_; }
    // The workers that list the windows' project trees; a listing still
    // running when its window closes ends here, not in the window.
    QThreadPool &projectTreeWorkers() const { return *projectTreeWorkers_; }

    QuelboWorkspaceSession *activeWorkspace() const { return activeWorkspace_; }

    // Makes the session active and lists it once, in order of first activation.
    void activate(QuelboWorkspaceSession *session);
    void unregister(QuelboWorkspaceSession *session);
    // The live sessions in list order; dead entries are dropped.
    QList<QuelboWorkspaceSession *> liveWorkspaces();
    // Entries held, dead ones included (until the next prune).
    qsizetype entryCount() const { return workspaces_.size(); }

private:
    void prune();

    QPointer<QuelboWorkspaceSession> activeWorkspace_;
    QList<QPointer<QuelboWorkspaceSession>> workspaces_;
    std::unique_ptr<QThreadPool> localHistoryWorker_;
    std::unique_ptr<QThreadPool> projectTreeWorkers_;
};
