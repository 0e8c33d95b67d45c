#pragma once

#include <QList>
#include <QPointer>

class QuelboWorkspaceModel;

// The open project windows' models, held weakly, and the active one.
// Application-level code reaches the windows only through it. Models are
// told apart by identity, never by folder. Main thread only.
class QuelboWorkspaceRegistry {
public:
    static QuelboWorkspaceRegistry &shared();

    QuelboWorkspaceModel *activeWorkspace() const { return activeWorkspace_; }

    // Makes the model active and lists it once, in order of first activation.
    void activate(QuelboWorkspaceModel *model);
    void unregister(QuelboWorkspaceModel *model);
    // The live models in list order; dead entries are dropped.
    QList<QuelboWorkspaceModel *> liveWorkspaces();
    // Entries held, dead ones included (until the next prune).
    qsizetype entryCount() const { return workspaces_.size(); }

private:
    void prune();

    QPointer<QuelboWorkspaceModel> activeWorkspace_;
    QList<QPointer<QuelboWorkspaceModel>> workspaces_;
};
