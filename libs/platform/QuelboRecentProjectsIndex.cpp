/*
 * Keeps searchable items in memory, with at most one per identifier. Deletions and additions
 * change the list at once and then answer through done() with a future that has already finished,
 * so callers handle it just as they would an index that answers later.
 */
#include "libs/platform/QuelboRecentProjectsIndex.h"

#include <QPromise>

QuelboRecentProjectsIndex::QuelboRecentProjectsIndex(QString name)
    : name_(std::move(name))
{
}

QuelboRecentProjectsIndex::~QuelboRecentProjectsIndex() = default;

QFuture<QuelboRecentProjectsIndex::Outcome> QuelboRecentProjectsIndex::done(Outcome outcome)
{
    // The future outlives this local promise because both share one state. The promise must be
    // finished before it goes: destroyed unfinished, it would cancel the future.
    QPromise<Outcome> promise;
    promise.start();
    promise.addResult(std::move(outcome));
    promise.finish();
    return promise.future();
}

void QuelboRecentProjectsIndex::removeType(const QString &type)
{
    items_.removeIf([&type](const QuelboSearchableItem &item) { return item.type == type; });
}

void QuelboRecentProjectsIndex::add(const QList<QuelboSearchableItem> &items)
{
    // An identifier names one item: a newer one replaces it.
    for (const QuelboSearchableItem &item : items) {
        // This also holds within one batch: identifiers a, b, a leave b and then the later a.
        items_.removeIf([&item](const QuelboSearchableItem &kept) { return kept.identifier == item.identifier; });
        items_.append(item);
    }
}

QFuture<QuelboRecentProjectsIndex::Outcome> QuelboRecentProjectsIndex::deleteItems(const QString &type)
{
    removeType(type);
    return done();
}

QFuture<QuelboRecentProjectsIndex::Outcome> QuelboRecentProjectsIndex::indexItems(const QList<QuelboSearchableItem> &items, int)
{
    add(items);
    return done();
}
