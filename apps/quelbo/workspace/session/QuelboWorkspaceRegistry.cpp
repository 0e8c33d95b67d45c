/*
 * Keeps the process-wide list of workspace sessions, the active one and two thread pools. Entries
 * are QPointers, which turn null when their session is destroyed, so dead ones are swept out
 * whenever the list is used.
 */
#include "QuelboWorkspaceRegistry.h"

#include "QuelboWorkspaceSession.h"

#include <QThreadPool>

QuelboWorkspaceRegistry &QuelboWorkspaceRegistry::shared()
{
    // Built on the first call; the language guarantees a single initialisation even if threads
    // race.
    static QuelboWorkspaceRegistry registry;
    return registry;
}

QuelboWorkspaceRegistry::QuelboWorkspaceRegistry()
    : localHistoryWorker_(std::make_unique<QThreadPool>())
    , projectTreeWorkers_(std::make_unique<QThreadPool>())
{
    // With one thread, tasks queued on this pool run one at a time.
    localHistoryWorker_->setMaxThreadCount(1);
}

QuelboWorkspaceRegistry::~QuelboWorkspaceRegistry() = default;

void QuelboWorkspaceRegistry::prune()
{
    workspaces_.removeIf([](const QPointer<QuelboWorkspaceSession> &entry) { return entry.isNull(); });
}

void QuelboWorkspaceRegistry::activate(QuelboWorkspaceSession *session)
{
    activeWorkspace_ = session;
    prune();
    // A session already listed keeps its place, so reactivating it neither duplicates nor reorders
    // it.
    for (const auto &entry : std::as_const(workspaces_)) {
        if (entry == session)
            return;
    }
    workspaces_.append(session);
}

void QuelboWorkspaceRegistry::unregister(QuelboWorkspaceSession *session)
{
    // No other session is promoted in its place.
    if (activeWorkspace_ == session)
        activeWorkspace_ = nullptr;
    workspaces_.removeIf([session](const QPointer<QuelboWorkspaceSession> &entry) {
        return entry.isNull() || entry == session;
    });
}

QList<QuelboWorkspaceSession *> QuelboWorkspaceRegistry::liveWorkspaces()
{
    // Pruning first keeps null pointers out of the result.
    prune();
    QList<QuelboWorkspaceSession *> sessions;
    for (const auto &entry : std::as_const(workspaces_))
        sessions.append(entry.data());
    return sessions;
}
