#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <expected>

// One entry of the desktop's search index.
struct QuelboSearchableItem {
    QString identifier;
    QString type;                 // the kind of entity it stands for
    QString title;
    QString contentDescription;
    QDateTime contentModificationDate;

    bool operator==(const QuelboSearchableItem &) const = default;
};

// A named search index. The desktop has no system index to feed, so the
// standard index only keeps what it was given; another index (a test's)
// may answer later or fail. Main thread only.
class QuelboRecentProjectsIndex {
public:
    using Outcome = std::expected<void, QString>;

    explicit QuelboRecentProjectsIndex(QString name);
    virtual ~QuelboRecentProjectsIndex();

    QString name() const { return name_; }
    // Every item of that type goes.
    virtual QFuture<Outcome> deleteItems(const QString &type);
    virtual QFuture<Outcome> indexItems(const QList<QuelboSearchableItem> &items, int priority);
    QList<QuelboSearchableItem> items() const { return items_; }

protected:
    static QFuture<Outcome> done(Outcome outcome = {});
    void removeType(const QString &type);
    void add(const QList<QuelboSearchableItem> &items);

private:
    QString name_;
    QList<QuelboSearchableItem> items_;
};
