/*
 * Checks how a project's bookmarks are kept in the settings and how lists of them are ordered and
 * edited. A list is stored as one string of JSON under a key made from the project's path. The
 * fixture's store() builds a new store over the same settings on each call, so what a test
 * restores has come from the settings and not from an earlier store object. Adding, removing and
 * conditions are tested on plain lists, without any storage.
 */
#include "apps/quelbo/workspace/model/QuelboBookmarkStore.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceOrder.h"

#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Kind = QuelboBookmark::Kind;

QuelboBookmark mark(const QString &path, qint64 line, qint64 column = 1, Kind kind = Kind::bookmark,
                    std::optional<QString> condition = std::nullopt)
{
    return {path, line, column, kind, condition};
}

class BookmarkStoreTest : public TempHomeTest {
protected:
    void SetUp() override { defaults = std::make_unique<QuelboSettingsStore>(home.configHome() + "/defaults.json"); }

    QuelboBookmarkStore store(const QString &path = "/Users/u/p") { return {QUrl::fromLocalFile(path), *defaults}; }
    // Puts text under the store's key directly, so a test can offer content that persistBookmarks
    // would not write.
    void storeRaw(const QString &json) { defaults->setValue(store().bookmarksStorageKey(), json); }

    std::unique_ptr<QuelboSettingsStore> defaults;
};

TEST_F(BookmarkStoreTest, KeyIsTheBase64OfTheStandardizedPath)
{
    EXPECT_EQ(QuelboBookmarkStore::bookmarksStorageKey(QUrl::fromLocalFile("/Users/u/p")),
              "Quelbo.Workspace.Bookmarks.L1VzZXJzL3UvcA==");
    // A trailing slash and the detour "./x/.." are cleaned away before encoding, so the same
    // folder finds its bookmarks however its path is written.
    EXPECT_EQ(QuelboBookmarkStore::bookmarksStorageKey(QUrl::fromLocalFile("/Users/u/p/")),
              QuelboBookmarkStore::bookmarksStorageKey(QUrl::fromLocalFile("/Users/u/./x/../p")));
}

TEST_F(BookmarkStoreTest, RoundTripsTheListAndWritesAnEmptyOneAsEmptyArray)
{
    // Both records are on the same line and column; they differ in kind and so count as two.
    const QList<QuelboBookmark> list{mark("a.py", 3), mark("a.py", 3, 1, Kind::breakpoint, "x > 1")};
    store().persistBookmarks(list);
    EXPECT_EQ(store().restoreBookmarks(), list);
    const QString stored = defaults->string(store().bookmarksStorageKey());
    EXPECT_FALSE(stored.contains('\n'));
    // A missing condition is left out of the object and not written as null.
    EXPECT_FALSE(QJsonDocument::fromJson(stored.toUtf8()).array().at(0).toObject().contains("condition"));

    store().persistBookmarks({});
    EXPECT_EQ(defaults->string(store().bookmarksStorageKey()), "[]");
    // Survives the file being read again once the coalesced write is done.
    ASSERT_TRUE(defaults->flush());
    // A second settings object reads the file itself, which is why the flush has to come first.
    QuelboSettingsStore reread(home.configHome() + "/defaults.json");
    EXPECT_EQ(reread.string(store().bookmarksStorageKey()), "[]");
}

TEST_F(BookmarkStoreTest, EachStoredElementDecodesOnItsOwn)
{
    // Two of the five elements survive. The unknown kind "watch", the missing line and the bare
    // number each cost only their own element. The first has no kind and becomes a bookmark; the
    // last shows that a null condition means none and that an extra key is ignored. The result is
    // sorted, so a.py comes before b.py.
    storeRaw(R"([{"relativePath":"b.py","line":2,"column":1},
                {"relativePath":"a.py","line":1,"column":1,"kind":"watch"},
                {"relativePath":"a.py","column":1},
                42,
                {"relativePath":"a.py","line":5,"column":1,"kind":"breakpoint","condition":null,"extra":true}])");
    EXPECT_EQ(store().restoreBookmarks(), (QList<QuelboBookmark>{mark("a.py", 5, 1, Kind::breakpoint), mark("b.py", 2)}));
    // Restoring leaves the stored text as it was until the next change.
    EXPECT_TRUE(defaults->string(store().bookmarksStorageKey()).contains("watch"));
}

TEST_F(BookmarkStoreTest, NothingUsableStoredRestoresEmpty)
{
    EXPECT_TRUE(store().restoreBookmarks().isEmpty());
    // Among these are text that does not parse and an object where an array is expected.
    for (const QString &raw : {QString("not json"), QString(R"({"relativePath":"a.py"})"), QString("")}) {
        storeRaw(raw);
        EXPECT_TRUE(store().restoreBookmarks().isEmpty()) << raw.toStdString();
    }
    // A number under the key, where a string is expected, also gives an empty list.
    defaults->setValue(store().bookmarksStorageKey(), 7);
    EXPECT_TRUE(store().restoreBookmarks().isEmpty());
}

TEST_F(BookmarkStoreTest, OrderIsPathInCodePointsThenNumbersThenKind)
{
    QList<QuelboBookmark> list{mark("b.py", 1),  mark("a.py", 10), mark("a.py", 9),
                               mark("a/b.py", 4), mark("B.py", 1), mark("a.py", 9, 1, Kind::breakpoint),
                               mark("a.py", 9, 2)};
    QuelboWorkspaceOrder::sortBookmarks(list);
    EXPECT_EQ(list, (QList<QuelboBookmark>{mark("B.py", 1), mark("a.py", 9), mark("a.py", 9, 1, Kind::breakpoint),
                                           mark("a.py", 9, 2), mark("a.py", 10), mark("a/b.py", 4), mark("b.py", 1)}));
    // Canonically equivalent paths compare equal; a character above U+FFFF
    // sorts after one just below it.
    EXPECT_EQ(QuelboWorkspaceOrder::plainCompare(QString::fromUtf8("caf\u00e9"), QString::fromUtf8("cafe\u0301")), 0);
    // The emoji starts with the UTF-16 unit D83D, which is below FFFD, so comparing units instead
    // of code points would give the opposite order.
    EXPECT_LT(QuelboWorkspaceOrder::plainCompare(QString(QChar(0xFFFD)), QString::fromUtf8("😀")), 0);
}

TEST_F(BookmarkStoreTest, AddingRemovingAndConditions)
{
    QList<QuelboBookmark> list;
    EXPECT_TRUE(QuelboBookmarkStore::addBookmark(list, mark("a.py", 3)));
    EXPECT_FALSE(QuelboBookmarkStore::addBookmark(list, mark("a.py", 3)));
    EXPECT_TRUE(QuelboBookmarkStore::addBookmark(list, mark("a.py", 3, 1, Kind::breakpoint, "x")));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().kind, Kind::bookmark);
    EXPECT_EQ(QuelboBookmarkStore::breakpoints(list), QList<QuelboBookmark>{list.last()});

    // The stored breakpoint has the condition "x" and the given one has none: the match goes by
    // place and kind. The new condition is trimmed before it is kept.
    EXPECT_TRUE(QuelboBookmarkStore::applyBreakpointCondition(list, QString(" x > 1 \n"), mark("a.py", 3, 1, Kind::breakpoint)));
    EXPECT_EQ(list.last().condition, "x > 1");
    EXPECT_TRUE(QuelboBookmarkStore::applyBreakpointCondition(list, QString(" \n "), mark("a.py", 3, 1, Kind::breakpoint)));
    EXPECT_FALSE(list.last().condition.has_value());
    // Refused twice: the first record is a bookmark, which takes no condition, and the second is a
    // breakpoint on a line where the list has none.
    EXPECT_FALSE(QuelboBookmarkStore::applyBreakpointCondition(list, QString("y"), mark("a.py", 3)));
    EXPECT_FALSE(QuelboBookmarkStore::applyBreakpointCondition(list, QString("y"), mark("a.py", 4, 1, Kind::breakpoint)));

    // Sets a condition again, so that the removal below has a difference to ignore.
    QuelboBookmarkStore::applyBreakpointCondition(list, QString("z"), mark("a.py", 3, 1, Kind::breakpoint));
    // Removing a breakpoint given without its condition removes the stored one.
    QuelboBookmarkStore::removeBookmark(list, mark("a.py", 3, 1, Kind::breakpoint));
    EXPECT_EQ(list, QList<QuelboBookmark>{mark("a.py", 3)});
}

} // namespace
