#include "libs/utilities/QuelboRowListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Item {
    QString key;
    int value = 0;
    bool operator==(const Item &) const = default;
};

class Items : public QuelboRowListModel<Item> {
public:
    Items() : QuelboRowListModel([](const Item &item) { return item.key; }) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(rowAt(index.row()).key) : QVariant();
    }
};

// "a b c" → items with value 0; "b=2" gives b the value 2.
QList<Item> items(const QString &spec)
{
    QList<Item> made;
    for (const QString &word : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u'=');
        made.append({parts.first(), parts.size() > 1 ? parts.last().toInt() : 0});
    }
    return made;
}

struct Case {
    const char *before;
    const char *after;
    // What views were told: "+first-last", "-first-last", "~first-last" (changed), "reset".
    const char *told;
};

} // namespace

// Each change is told as the least inserts, removes and changes, so a
// view keeps its place; only a new order of the rows that stay resets.
TEST(QuelboRowListModelTest, ViewsAreToldOnlyWhatChanged)
{
    const Case cases[] = {
        {"", "a b c", "+0-2"},
        {"a b c", "a b c", ""},
        {"a b c", "a x b c", "+1-1"},
        {"a b c", "a b c d e", "+3-4"},
        {"a b c", "z a b c", "+0-0"},
        {"a b c d", "a d", "-1-2"},
        {"a b c d", "b d", "-2-2 -0-0"},
        {"a b c", "a b=1 c=1", "~1-2"},
        {"a b c", "a=1 x b c=1", "~0-0 +1-1 ~3-3"},
        {"a b c", "", "-0-2"},
        {"a b c", "c b a", "reset"},
        {"a b", "a a", "reset"},
        {"a b c", "x y", "-0-2 +0-1"},
    };
    for (const Case &test : cases) {
        Items model;
        model.setRows(items(QString::fromLatin1(test.before)));
        QStringList told;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [&](const QModelIndex &, int first, int last) { told.append(QStringLiteral("+%1-%2").arg(first).arg(last)); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [&](const QModelIndex &, int first, int last) { told.append(QStringLiteral("-%1-%2").arg(first).arg(last)); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&](const QModelIndex &first, const QModelIndex &last) {
            told.append(QStringLiteral("~%1-%2").arg(first.row()).arg(last.row()));
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { told.append(QStringLiteral("reset")); });
        const QList<Item> after = items(QString::fromLatin1(test.after));
        model.setRows(after);
        EXPECT_EQ(told.join(u' ').toStdString(), test.told) << test.before << " -> " << test.after;
        EXPECT_EQ(model.rows(), after) << test.before << " -> " << test.after;
    }
}

// A persistent index (what a view's current row and selection are) stays
// on its row while rows come and go around it.
TEST(QuelboRowListModelTest, APersistentIndexFollowsItsRow)
{
    Items model;
    model.setRows(items(QStringLiteral("a b c d")));
    const QPersistentModelIndex c(model.index(2));
    model.setRows(items(QStringLiteral("x a c=5 d y")));
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(c.row(), 2);
    EXPECT_EQ(c.data().toString(), QStringLiteral("c"));
    EXPECT_EQ(model.rowOf(QStringLiteral("d")), 3);
    EXPECT_EQ(model.rowOf(QStringLiteral("b")), std::nullopt);
}
