#pragma once

#include <QList>
#include <QPointer>

class QuelboNativeWorkspaceModel;

// The open project windows' models, held weakly, and the active one.
// Application-level code reaches the windows only through it. Models are
// told apart by identity, never by folder. Main thread only.
class QuelboWorkspaceRegistry {
public:
    static QuelboWorkspaceRegistry &shared();

    QuelboNativeWorkspaceModel *activeWorkspace() const { return activeWorkspace_; }

    // Makes the model active and lists it once, in order of first activation.
    void activate(QuelboNativeWorkspaceModel *model);
    void unregister(QuelboNativeWorkspaceModel *model);
    // The live models in list order; dead entries are dropped.
    QList<QuelboNativeWorkspaceModel *> liveWorkspaces();
    // Entries held, dead ones included (until the next prune).
    qsizetype entryCount() const { return workspaces_.size(); }

private:
    void prune();

    QPointer<QuelboNativeWorkspaceModel> activeWorkspace_;
    QList<QPointer<QuelboNativeWorkspaceModel>> workspaces_;
};
