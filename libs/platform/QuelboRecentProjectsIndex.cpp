#include "libs/platform/QuelboRecentProjectsIndex.h"

#include <QPromise>

QuelboSearchableIndex::QuelboSearchableIndex(QString name)
    : name_(std::move(name))
{
}

QuelboSearchableIndex::~QuelboSearchableIndex() = default;

QFuture<QuelboSearchableIndex::Outcome> QuelboSearchableIndex::done(Outcome outcome)
{
    QPromise<Outcome> promise;
    promise.start();
    promise.addResult(std::move(outcome));
    promise.finish();
    return promise.future();
}

void QuelboSearchableIndex::removeType(const QString &type)
{
    items_.removeIf([&type](const QuelboSearchableItem &item) { return item.type == type; });
}

void QuelboSearchableIndex::add(const QList<QuelboSearchableItem> &items)
{
    // An identifier names one item: a newer one replaces it.
    for (const QuelboSearchableItem &item : items) {
        items_.removeIf([&item](const QuelboSearchableItem &kept) { return kept.identifier == item.identifier; });
        items_.append(item);
    }
}

QFuture<QuelboSearchableIndex::Outcome> QuelboSearchableIndex::deleteItems(const QString &type)
{
    removeType(type);
    return done();
}

QFuture<QuelboSearchableIndex::Outcome> QuelboSearchableIndex::indexItems(const QList<QuelboSearchableItem> &items, int)
{
    add(items);
    return done();
}
