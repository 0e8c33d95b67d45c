/*
 * Checks the project catalog, a JSON list of opened projects, with a fake bookmark store behind
 * it. The store loads catalog.json when it is built, keeps the document in memory and saves it
 * again on changes. The tests therefore write a file first, build a store on it, and then look at
 * the document, the file or both. They cover what counts as loadable, how records replace each
 * other, when a save happens, and in which order records are listed.
 */
#include "apps/quelbo/project/QuelboProjectCatalogStore.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Plays the bookmark store: known bookmarks with their instance identifiers
// and resolved folders.
struct FakeBookmarks {
    QMap<QString, QString> instances;
    QMap<QString, QString> resolved;
    int instanceRequests = 0;

    // The lambdas capture this, so the fake must outlive the store that uses them. They read the
    // maps at each call, so a test can change an instance after building the store and the next
    // record sees it.
    QuelboCatalogBookmarkAccess access()
    {
        return {[this](const QString &id) -> std::optional<QString> {
                    ++instanceRequests;
                    // value() on a missing key returns an empty string, which would pass for an
                    // identifier, so absence is checked first.
                    if (!instances.contains(id))
                        return std::nullopt;
                    return instances.value(id);
                },
                [this](const QString &id) -> std::optional<QString> {
                    if (!resolved.contains(id))
                        return std::nullopt;
                    return resolved.value(id);
                }};
    }
};

// Expects an ISO text; one that doesn't parse gives an invalid QDateTime instead of an error. The
// trailing Z makes the time UTC.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

class ProjectCatalogTest : public TempHomeTest {
protected:
    QString projects() const { return home.appSupport() + "/Projects"; }
    QString catalogFile() const { return projects() + "/catalog.json"; }
    // A file that can't be opened gives empty bytes, the same as an empty file, so tests about
    // whether a save took place ask QFile::exists instead.
    QByteArray fileBytes() const
    {
        QFile f(catalogFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the catalog with the given bytes and must run before the store is built. It returns
    // void because ASSERT_TRUE requires that; a failed assertion leaves this helper but not the
    // calling test.
    void writeFile(const QByteArray &bytes) const
    {
        QDir().mkpath(projects());
        QFile f(catalogFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    FakeBookmarks bookmarks;
};

TEST_F(ProjectCatalogTest, FirstRecordCreatesTheFile)
{
    bookmarks.instances = {{"bm1", "inst-1"}};
    QuelboProjectCatalogStore store(projects(), bookmarks.access());
    // With no file on disk the store starts as an empty catalog of version 1.
    EXPECT_EQ(store.document().schemaVersion, 1);
    EXPECT_TRUE(store.bookmarkedRecords().isEmpty());
    // The path is cleaned before it is stored: the "./" and the trailing slash disappear, and the
    // last part, demo, becomes the display name.
    store.recordOpenedProject("bm1", "/home/u/code/./demo/", at("2025-03-04T09:15:00Z"));
    const QByteArray bytes = fileBytes();
    EXPECT_TRUE(bytes.contains("\"lastOpenedAt\": \"2025-03-04T09:15:00Z\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\"lastKnownPath\": \"/home/u/code/demo\"")) << bytes.toStdString();
    // Keys are written in alphabetical order, at the top level and inside each record.
    EXPECT_LT(bytes.indexOf("\"projects\""), bytes.indexOf("\"schemaVersion\""));
    EXPECT_LT(bytes.indexOf("\"bookmarkID\""), bytes.indexOf("\"projectInstanceID\""));
    EXPECT_EQ(store.document().projects.first().displayName, "demo");

    // A second store has only the file to go by, so equal documents mean that saving and loading
    // lose nothing.
    QuelboProjectCatalogStore reread(projects(), bookmarks.access());
    EXPECT_EQ(reread.document(), store.document());
}

TEST_F(ProjectCatalogTest, FilesThatDoNotLoadGiveAnEmptyCatalog)
{
    // Each text fails for one reason: a version above 1, no isBookmarked, fractional seconds, a
    // time given as a number, and no JSON at all. One bad record is enough to empty the whole
    // catalog.
    const char *files[] = {
        R"({"schemaVersion": 2, "projects": []})",
        R"({"schemaVersion": 1, "projects": [{"projectInstanceID": "i", "bookmarkID": "b", "displayName": "d",
            "lastKnownPath": "/d", "lastOpenedAt": "2025-03-04T09:15:00Z"}]})",
        R"({"schemaVersion": 1, "projects": [{"projectInstanceID": "i", "bookmarkID": "b", "displayName": "d",
            "lastKnownPath": "/d", "lastOpenedAt": "2025-03-04T09:15:00.5Z", "isBookmarked": true}]})",
        R"({"schemaVersion": 1, "projects": [{"projectInstanceID": "i", "bookmarkID": "b", "displayName": "d",
            "lastKnownPath": "/d", "lastOpenedAt": 762000000, "isBookmarked": true}]})",
        "not json",
    };
    for (const char *content : files) {
        writeFile(content);
        // The file is read on construction, so each text needs a new store.
        QuelboProjectCatalogStore store(projects(), bookmarks.access());
        EXPECT_TRUE(store.document().projects.isEmpty()) << content;
        EXPECT_EQ(store.document().schemaVersion, 1) << content;
    }
}

TEST_F(ProjectCatalogTest, UnreadableFileIsKeptAsideBeforeTheFirstSave)
{
    // This version doesn't load, so saving the new record would destroy the content. The .bak file
    // must hold the old bytes unchanged, including the key the store doesn't know.
    const QByteArray future = R"({"schemaVersion": 2, "projects": [], "extra": true})";
    writeFile(future);
    bookmarks.instances = {{"bm1", "inst-1"}};
    QuelboProjectCatalogStore store(projects(), bookmarks.access());
    store.recordOpenedProject("bm1", "/p", at("2025-01-01T00:00:00Z"));
    QFile bak(catalogFile() + ".bak");
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), future);
    EXPECT_EQ(store.document().projects.size(), 1);
}

TEST_F(ProjectCatalogTest, VersionZeroIsKeptWhenWrittenBack)
{
    writeFile(R"({"schemaVersion": 0, "projects": [{"projectInstanceID": "i", "bookmarkID": "b", "displayName": "d",
        "lastKnownPath": "/d", "lastOpenedAt": "2025-03-04T09:15:00+01:00", "isBookmarked": true}]})");
    bookmarks.instances = {{"b2", "i2"}};
    QuelboProjectCatalogStore store(projects(), bookmarks.access());
    ASSERT_EQ(store.document().projects.size(), 1);
    // The offset is honoured: 09:15 at +01:00 is 08:15 UTC.
    EXPECT_EQ(store.document().projects[0].lastOpenedAt, at("2025-03-04T08:15:00Z"));
    store.recordOpenedProject("b2", "/e", at("2025-03-05T00:00:00Z"));
    // The default of -1 keeps a missing or non-numeric version from passing as 0.
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes()).object().value("schemaVersion").toInt(-1), 0);
}

TEST_F(ProjectCatalogTest, RecordingReplacesByInstanceOrBookmark)
{
    bookmarks.instances = {{"bm1", "inst-1"}, {"bm2", "inst-2"}, {"bm1-new", "inst-1"}, {"bm2", "inst-2"}};
    QuelboProjectCatalogStore store(projects(), bookmarks.access());
    store.recordOpenedProject("bm1", "/a", at("2025-01-01T00:00:00Z"));
    store.recordOpenedProject("bm2", "/b", at("2025-01-02T00:00:00Z"));
    // Opening bm1 again removes its record and appends the new one, so the order becomes bm2, bm1
    // and the last record is the latest opened.
    store.recordOpenedProject("bm1", "/a", at("2025-01-03T00:00:00Z"));
    ASSERT_EQ(store.document().projects.size(), 2);
    EXPECT_EQ(store.document().projects.last().bookmarkID, "bm1");
    EXPECT_EQ(store.document().projects.last().lastOpenedAt, at("2025-01-03T00:00:00Z"));
    // Same instance under a new bookmark identifier replaces the old record.
    store.recordOpenedProject("bm1-new", "/a", at("2025-01-04T00:00:00Z"));
    ASSERT_EQ(store.document().projects.size(), 2);
    EXPECT_EQ(store.document().projects.last().bookmarkID, "bm1-new");
    // A new instance under an old bookmark identifier replaces it too.
    bookmarks.instances["bm2"] = "inst-9";
    store.recordOpenedProject("bm2", "/b", at("2025-01-05T00:00:00Z"));
    ASSERT_EQ(store.document().projects.size(), 2);
    EXPECT_EQ(store.document().projects.last().projectInstanceID, "inst-9");
}

TEST_F(ProjectCatalogTest, UnknownBookmarkChangesAndWritesNothing)
{
    QuelboProjectCatalogStore store(projects(), bookmarks.access());
    store.recordOpenedProject("nope", "/a", at("2025-01-01T00:00:00Z"));
    EXPECT_TRUE(store.document().projects.isEmpty());
    // The bookmark has no instance identifier, so recording stops before the save and no file
    // appears.
    EXPECT_FALSE(QFile::exists(catalogFile()));
}

TEST_F(ProjectCatalogTest, MarkUnbookmarkedWritesOnlyOnChange)
{
    writeFile(R"({"schemaVersion": 1, "projects": [
        {"projectInstanceID": "i1", "bookmarkID": "b", "displayName": "d", "lastKnownPath": "/d", "lastOpenedAt": "2025-01-01T00:00:00Z", "isBookmarked": true},
        {"projectInstanceID": "i2", "bookmarkID": "b", "displayName": "e", "lastKnownPath": "/e", "lastOpenedAt": "2025-01-02T00:00:00Z", "isBookmarked": true}]})");
    QuelboProjectCatalogStore store(projects(), bookmarks.access());
    // The records are already in memory. With the file gone, its return shows that a call has
    // saved.
    QFile::remove(catalogFile());
    store.markUnbookmarked("other");
    EXPECT_FALSE(QFile::exists(catalogFile()));
    // Both records share bookmark b, so both are cleared; they stay in the catalog.
    store.markUnbookmarked("b");
    EXPECT_TRUE(QFile::exists(catalogFile()));
    EXPECT_FALSE(store.document().projects[0].isBookmarked);
    EXPECT_FALSE(store.document().projects[1].isBookmarked);
    EXPECT_EQ(store.document().projects.size(), 2);
    QFile::remove(catalogFile());
    // Both flags are already false, so this second call changes nothing and must not write.
    store.markUnbookmarked("b");
    EXPECT_FALSE(QFile::exists(catalogFile()));
}

TEST_F(ProjectCatalogTest, ImportKeepsTheListOrderAndSpacesTimes)
{
    bookmarks.instances = {{"A", "ia"}, {"B", "ib"}, {"C", "ic"}, {"old", "io"}};
    bookmarks.resolved = {{"A", "/a"}, {"B", "/b"}, {"C", "/c"}, {"old", "/o"}};
    writeFile(R"({"schemaVersion": 1, "projects": [{"projectInstanceID": "io", "bookmarkID": "old", "displayName": "o",
        "lastKnownPath": "/o", "lastOpenedAt": "2020-01-01T00:00:00Z", "isBookmarked": false}]})");
    QuelboProjectCatalogStore store(projects(), bookmarks.access());
    // "unresolved" has no folder and "old" already has a record, so both are skipped. The others
    // are appended from the end of the list, C, B, A, each one millisecond later than the one
    // before. Sorted newest first they come out as A, B, C, the order of the list.
    store.importBookmarkIDs({"A", "unresolved", "B", "old", "C"});
    const auto &records = store.document().projects;
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[1].bookmarkID, "C");
    EXPECT_EQ(records[2].bookmarkID, "B");
    EXPECT_EQ(records[3].bookmarkID, "A");
    EXPECT_EQ(records[1].lastOpenedAt.msecsTo(records[2].lastOpenedAt), 1);
    EXPECT_EQ(records[2].lastOpenedAt.msecsTo(records[3].lastOpenedAt), 1);
    QStringList order;
    for (const auto &r : store.bookmarkedRecords())
        order << r.bookmarkID;
    // The old record is missing here because its isBookmarked is false, and the import did not
    // change that.
    EXPECT_EQ(order, QStringList({"A", "B", "C"}));
}

TEST_F(ProjectCatalogTest, BookmarkedRecordsNewestFirstOncePerBookmark)
{
    // Bookmark b has two records, and only the later one, "new", is listed. "gone" has the latest
    // time but is not bookmarked. "new" and "tie" share a time and keep their order from the file,
    // so the sort must be stable.
    writeFile(R"({"schemaVersion": 1, "projects": [
        {"projectInstanceID": "i1", "bookmarkID": "b", "displayName": "old", "lastKnownPath": "/d", "lastOpenedAt": "2025-01-01T00:00:00Z", "isBookmarked": true},
        {"projectInstanceID": "i2", "bookmarkID": "x", "displayName": "gone", "lastKnownPath": "/x", "lastOpenedAt": "2025-06-01T00:00:00Z", "isBookmarked": false},
        {"projectInstanceID": "i3", "bookmarkID": "b", "displayName": "new", "lastKnownPath": "/e", "lastOpenedAt": "2025-02-01T00:00:00Z", "isBookmarked": true},
        {"projectInstanceID": "i4", "bookmarkID": "c", "displayName": "tie", "lastKnownPath": "/f", "lastOpenedAt": "2025-02-01T00:00:00Z", "isBookmarked": true}]})");
    QuelboProjectCatalogStore store(projects(), bookmarks.access());
    QStringList names;
    for (const auto &r : store.bookmarkedRecords())
        names << r.displayName;
    EXPECT_EQ(names, QStringList({"new", "tie"}));
    // The listing only selects; the older duplicate and the unbookmarked record remain in the
    // document.
    EXPECT_EQ(store.document().projects.size(), 4);
}

TEST_F(ProjectCatalogTest, WithoutAProjectsFolderNothingIsRead)
{
    bookmarks.instances = {{"bm1", "inst-1"}};
    // With no folder there is no file path, so the catalog lives in memory only. Recording still
    // works and must not depend on a save.
    QuelboProjectCatalogStore store(std::nullopt, bookmarks.access());
    store.recordOpenedProject("bm1", "/a", at("2025-01-01T00:00:00Z"));
    EXPECT_EQ(store.document().projects.size(), 1);
    EXPECT_FALSE(store.filePath().has_value());
}
