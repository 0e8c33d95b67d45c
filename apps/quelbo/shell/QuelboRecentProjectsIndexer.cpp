/*
 * Rebuilds the project search index whenever the recent projects change. A call to refresh()
 * queues a pass on the event loop; the pass removes the indexed entries, adds the current ones and
 * ends in finishPass(). Two flags steer this: refreshTask_ says a pass is queued or running, and
 * refreshRequested_ says another is wanted. The steps after each index call run as callbacks, so
 * no step blocks.
 */
#include "QuelboRecentProjectsIndexer.h"

#include "QuelboIntentShortcuts.h"

#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/shell/QuelboShellLogging.h"

#include <QPointer>

namespace {
// An index call that ended without an answer failed.
QuelboRecentProjectsIndex::Outcome outcomeOf(const QFuture<QuelboRecentProjectsIndex::Outcome> &future)
{
    // Tested before result(), which may only be read when the future holds a result.
    if (future.isCanceled() || future.resultCount() == 0)
        return std::unexpected(QStringLiteral("the index gave no answer"));
    return future.result();
}
} // namespace

QuelboRecentProjectsIndexer &QuelboRecentProjectsIndexer::shared()
{
    // Never deleted, so it lives until the process ends.
    static QuelboRecentProjectsIndexer *coordinator = new QuelboRecentProjectsIndexer;
    return *coordinator;
}

QuelboRecentProjectsIndexer::QuelboRecentProjectsIndexer(Services services, QObject *parent)
    : QObject(parent)
    , services_(std::move(services))
{
    // Empty services get their defaults here, except recentProjects, which start() resolves when
    // it connects.
    if (!services_.index)
        services_.index = std::make_unique<QuelboRecentProjectsIndex>(indexName);
    if (!services_.entities)
        services_.entities = [] { return QuelboProjectEntity::allEntities(); };
    if (!services_.updateAppShortcutParameters)
        services_.updateAppShortcutParameters = [] { QuelboIntentShortcuts::updateAppShortcutParameters(); };
}

QuelboRecentProjectsIndexer::~QuelboRecentProjectsIndexer() { stop(); }

QuelboSearchableItem QuelboRecentProjectsIndexer::item(const QuelboProjectEntity &entity)
{
    return {entity.id, entityType, entity.name, QuelboProjectEntity::subtitle, entity.lastOpenedAt};
}

void QuelboRecentProjectsIndexer::start()
{
    // A second start() while connected would otherwise refresh twice on each change.
    if (projectsObserver_)
        return;
    const QPointer<QuelboRecentProjectsIndexer> self(this);
    QuelboRecentProjectStore &projects = services_.recentProjects ? services_.recentProjects() : QuelboRecentProjectStore::shared();
    projectsObserver_ = connect(&projects, &QuelboRecentProjectStore::changed, this, [self] {
        if (self)
            self->refresh();
    });
    refresh();
}

void QuelboRecentProjectsIndexer::stop()
{
    // Cancels only the follow-up pass; one already queued or running still completes.
    refreshRequested_ = false;
    if (projectsObserver_) {
        disconnect(projectsObserver_);
        projectsObserver_ = {};
    }
}

void QuelboRecentProjectsIndexer::refresh()
{
    refreshRequested_ = true;
    services_.updateAppShortcutParameters();
    // A pass under way sees the request when it ends.
    if (refreshTask_)
        return;
    // Set when the pass is queued, not when it runs, so three changes in one turn of the event
    // loop make one pass. Two changes during a running pass make one more.
    refreshTask_ = true;
    const QPointer<QuelboRecentProjectsIndexer> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->runRefreshLoop();
        },
        Qt::QueuedConnection);
}

void QuelboRecentProjectsIndexer::runRefreshLoop()
{
    // Cleared before the entities are read, so a change that comes later in the pass sets it again
    // and is not lost.
    refreshRequested_ = false;
    QList<QuelboSearchableItem> items;
    for (const QuelboProjectEntity &entity : services_.entities())
        items.append(item(entity));
    // Removing first, so projects that left the list leave the index.
    QuelboFuture::whenFinished(services_.index->deleteItems(entityType), this,
                       [this, items](const QFuture<QuelboRecentProjectsIndex::Outcome> &removal) {
                           if (!outcomeOf(removal)) {
                               finishPass(false);
                               return;
                           }
                           // With no projects left, the removal was the whole job and the pass
                           // counts as succeeded.
                           if (items.isEmpty()) {
                               finishPass(true);
                               return;
                           }
                           QuelboFuture::whenFinished(services_.index->indexItems(items, 0), this,
                                              [this](const QFuture<QuelboRecentProjectsIndex::Outcome> &indexing) {
                                                  finishPass(bool(outcomeOf(indexing)));
                                              });
                       });
}

void QuelboRecentProjectsIndexer::finishPass(bool succeeded)
{
    if (succeeded)
        ALog(quelboShellLog()).base(QStringLiteral("[spotlight] refresh_succeeded"));
    else
        ALog(quelboShellLog()).error(QStringLiteral("[spotlight] refresh_failed"));
    Q_EMIT passFinished(succeeded);
    // refreshTask_ stays true through the follow-up pass, so a refresh() meanwhile does not queue
    // a second one.
    if (refreshRequested_) {
        runRefreshLoop();
        return;
    }
    refreshTask_ = false;
}
