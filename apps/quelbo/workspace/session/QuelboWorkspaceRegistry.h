#pragma once

#include <QList>
#include "QuelboWorkspaceSession.h"

#include <QPointer>

class QuelboWorkspaceSession;

// The open project windows' sessions, held weakly, and the active one.
// Application-level code reaches the windows only through it. Sessions are
// told apart by identity, never by folder. Main thread only.
class QuelboWorkspaceRegistry {
public:
    static QuelboWorkspaceRegistry &shared();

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
};
