#include "QuelboWorkspaceRegistry.h"

#include "QuelboWorkspaceSession.h"

QuelboWorkspaceRegistry &QuelboWorkspaceRegistry::shared()
{
    static QuelboWorkspaceRegistry registry;
    return registry;
}

void QuelboWorkspaceRegistry::prune()
{
    workspaces_.removeIf([](const QPointer<QuelboWorkspaceSession> &entry) { return entry.isNull(); });
}

void QuelboWorkspaceRegistry::activate(QuelboWorkspaceSession *session)
{
    activeWorkspace_ = session;
    prune();
    for (const auto &entry : std::as_const(workspaces_)) {
        if (entry == session)
            return;
    }
    workspaces_.append(session);
}

void QuelboWorkspaceRegistry::unregister(QuelboWorkspaceSession *session)
{
    if (activeWorkspace_ == session)
        activeWorkspace_ = nullptr;
    workspaces_.removeIf([session](const QPointer<QuelboWorkspaceSession> &entry) {
        return entry.isNull() || entry == session;
    });
}

QList<QuelboWorkspaceSession *> QuelboWorkspaceRegistry::liveWorkspaces()
{
    prune();
    QList<QuelboWorkspaceSession *> sessions;
    for (const auto &entry : std::as_const(workspaces_))
        sessions.append(entry.data());
    return sessions;
}
