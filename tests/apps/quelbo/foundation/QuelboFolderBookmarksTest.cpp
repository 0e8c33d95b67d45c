/*
 * Runs the bookmark store against real files in the fixture's home folder and checks both what it
 * answers and what it leaves on disk. A typical test prepares the primary and backup archives,
 * loads a store from their folder, creates or looks up bookmarks, then reads the JSON, the
 * permissions and the captured log. A second store loaded from the same folder stands for a
 * relaunch, since the two share nothing but the files. Unless a test damages them on purpose,
 * primary and backup are expected to hold the same bytes.
 */
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class BookmarkTest : public TempHomeTest {
protected:
    // The archive folder is created but left empty, so a test that loads a store straight away
    // starts with neither archive present.
    void SetUp() override
    {
        archiveDir = home.path() + "/Bookmark";
        QDir().mkpath(archiveDir);
        primary = archiveDir + "/Bookmarks.json";
        backup = archiveDir + "/Bookmarks.backup.json";
    }

    QString makeFolder(const QString &name)
    {
        const QString path = home.path() + "/" + name;
        QDir().mkpath(path);
        return path;
    }
    // Returns void because ASSERT_TRUE needs a void function. A failed open is recorded as a fatal
    // failure but leaves only this helper, and the calling test goes on.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty bytes, so two missing archives would compare
    // equal. Comparisons of primary with backup therefore stand beside a check of the record
    // count.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QJsonObject readJson(const QString &path) { return QJsonDocument::fromJson(read(path)).object(); }
    // Returns bare file names, so callers put archiveDir in front. The names carry a unique
    // identifier, so their order says nothing about which archive a copy came from.
    QStringList corruptCopies() const
    {
        return QDir(archiveDir).entryList({"Bookmarks.corrupt-*.json"}, QDir::Files);
    }
    // An archive holding one valid record for `folder`, made by a first store.
    QByteArray archiveFor(const QString &folder, QString *id = nullptr)
    {
        // This store is gone when the helper returns, so whatever a later store knows about the
        // folder it has read from the files.
        QuelboFolderBookmarks first;
        first.loadArchive(QUrl::fromLocalFile(archiveDir));
        const auto made = first.createBookmark(QUrl::fromLocalFile(folder));
        EXPECT_TRUE(made.has_value());
        if (id && made)
            *id = *made;
        return read(primary);
    }

    QString archiveDir, primary, backup;
    LogCapture log;
};

// The mask drops the file type and keeps the permission bits: a regular file with st_mode 0100600
// gives 0600. A path that cannot be read gives 0, which matches none of the expected modes.
unsigned mode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A first start has no archive at all. That counts as empty and not as corrupt: both files are
// created with no records, and no corrupt copy may appear.
TEST_F(BookmarkTest, EmptyLoadWritesBothFilesOwnerOnly)
{
    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));
    for (const QString &file : {primary, backup}) {
        const QJsonObject object = readJson(file);
        EXPECT_EQ(object.value("bookmarks").toArray().size(), 0) << file.toStdString();
        EXPECT_EQ(object.value("schemaVersion").toInt(), 1);
        EXPECT_EQ(mode(file), 0600) << file.toStdString();
    }
    EXPECT_TRUE(corruptCopies().isEmpty());
    EXPECT_EQ(log.count("[BOOKMARK] Loaded 0 bookmark records"), 1);
}

TEST_F(BookmarkTest, RecoveryPathsKeepTheUsersFolders)
{
    const QString folder = makeFolder("proj");
    QString id;
    // Made once before the loop, because every row clears the archive folder. The folder itself
    // stays in place, so the same bytes and identifier resolve in each row that ends with one
    // record.
    const QByteArray good = archiveFor(folder, &id);
    struct Case {
        const char *name;
        // nullopt means the file does not exist, which the store treats differently from a file
        // with unreadable contents.
        std::optional<QByteArray> primaryBytes, backupBytes;
        int records;
        QList<QByteArray> keptCopies; // unreadable files kept for inspection
        const char *logged;
    };
    // The number of copies is compared exactly, so the first row also states that a corrupt
    // primary replaced from a good backup leaves no copy. Corrupt covers more than broken syntax:
    // an object whose "bookmarks" is a number and a bare array are both valid JSON, and both must
    // be refused.
    const Case cases[] = {
        {"corrupt primary, good backup", QByteArray("{not json"), good, 1, {}, "Recovered bookmark archive from backup"},
        {"missing primary, good backup", std::nullopt, good, 1, {}, "Restored missing primary archive from backup"},
        {"good primary, corrupt backup", good, QByteArray("garbage"), 1, {"garbage"}, "Preserved corrupt archive at"},
        {"corrupt primary, corrupt backup", QByteArray("{\"bookmarks\": 3}"), QByteArray("[]"), 0,
         {"{\"bookmarks\": 3}", "[]"}, "Primary archive is invalid"},
        {"corrupt primary, no backup", QByteArray("\xff\xfe"), std::nullopt, 0, {"\xff\xfe"}, "Preserved corrupt archive at"},
        {"missing primary, corrupt backup", std::nullopt, QByteArray("nope"), 0, {"nope"}, "Preserved corrupt archive at"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the archives and the corrupt copies of the previous row, so the count of copies
        // starts from zero.
        for (const QString &old : QDir(archiveDir).entryList(QDir::Files))
            QFile::remove(archiveDir + "/" + old);
        if (c.primaryBytes)
            write(primary, *c.primaryBytes);
        if (c.backupBytes)
            write(backup, *c.backupBytes);
        // The log belongs to the fixture and collects over all rows, and several rows expect the
        // same message. Only growth during this row proves that this load wrote it.
        const int before = log.count(c.logged);

        QuelboFolderBookmarks store;
        store.loadArchive(QUrl::fromLocalFile(archiveDir));

        EXPECT_EQ(store.bookmarks().size(), c.records);
        EXPECT_GT(log.count(c.logged), before);
        const QStringList copies = corruptCopies();
        ASSERT_EQ(copies.size(), c.keptCopies.size());
        QList<QByteArray> kept;
        for (const QString &copy : copies) {
            EXPECT_TRUE(QRegularExpression("^Bookmarks\\.corrupt-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$")
                            .match(copy).hasMatch()) << copy.toStdString();
            EXPECT_EQ(mode(archiveDir + "/" + copy), 0600);
            kept.append(read(archiveDir + "/" + copy));
        }
        // Nothing unreadable is lost: each one that is replaced survives in a copy.
        for (const QByteArray &expected : c.keptCopies)
            EXPECT_TRUE(kept.contains(expected)) << expected.toStdString();
        // Both files are rewritten from what was loaded, and agree.
        EXPECT_EQ(read(primary), read(backup));
        EXPECT_EQ(readJson(primary).value("bookmarks").toArray().size(), c.records);
        if (c.records == 1) {
            const auto model = store.bookmarkModel(id);
            ASSERT_TRUE(model.has_value());
            ASSERT_TRUE(model->resolvedUrl.has_value());
            // Folder URLs come back with a trailing slash, though the bookmark was made from a
            // path without one.
            EXPECT_EQ(model->resolvedUrl->toLocalFile(), folder + "/");
        }
    }
}

// Feeds one archive with several oddities to a load and checks the form it is written back in,
// then how each kind of record answers lookups.
TEST_F(BookmarkTest, ArchiveNormalisationOnLoad)
{
    const QString folder = makeFolder("a");
    QString id;
    const QJsonObject good = QJsonDocument::fromJson(archiveFor(folder, &id)).object();
    const QJsonObject record = good.value("bookmarks").toArray().first().toObject();
    QJsonObject withoutInstance = record;
    withoutInstance.remove("projectInstanceID");
    QJsonObject duplicate = record;
    // Only the data differs from the first record, so the data found after the load shows which of
    // the two was kept.
    duplicate.insert("data", "c2Vjb25k");
    const QJsonObject badData{{"id", "bad"}, {"data", "!!not base64"}};
    const QJsonObject emptyData{{"id", "empty"}, {"data", ""}};
    const QJsonObject unpadded{{"id", "unpadded"}, {"data", QString(record.value("data").toString()).remove('=')}};
    // The archive carries another schema version and an unknown key. The load must still accept
    // it, and writes it back as version 1 without the extra key.
    write(primary, QJsonDocument(QJsonObject{{"schemaVersion", 7},
                                             {"extra", true},
                                             {"bookmarks", QJsonArray{withoutInstance, duplicate, badData, emptyData}}})
                       .toJson());

    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));

    const QJsonObject written = readJson(primary);
    EXPECT_EQ(written.value("schemaVersion").toInt(), 1);
    EXPECT_FALSE(written.contains("extra"));
    const QJsonArray list = written.value("bookmarks").toArray();
    // Four records went in and the second repeats the identifier of the first, so three remain in
    // their old order: the good one, "bad" and "empty".
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toObject().value("data"), record.value("data")) << "the first of a duplicate identifier wins";
    EXPECT_FALSE(list[0].toObject().contains("projectInstanceID"));
    EXPECT_EQ(list[1].toObject(), badData) << "an unresolvable record is kept unchanged";
    EXPECT_EQ(log.count("[BOOKMARK] Ignoring duplicate bookmark identifier: " + id), 1);

    // The outer optional says whether the identifier is known, the inner one whether its data
    // leads to a folder. A broken record has the first without the second.
    for (const char *broken : {"bad", "empty"}) {
        const auto model = store.bookmarkModel(broken);
        ASSERT_TRUE(model.has_value());
        EXPECT_FALSE(model->resolvedUrl.has_value());
    }
    // Once in total, although the record has passed through both the load and the bookmarkModel()
    // call above.
    EXPECT_EQ(log.count("[BOOKMARK] Could not resolve bad: Bookmark data is invalid for identifier: bad"), 1);
    EXPECT_EQ(store.bookmarkID(QUrl::fromLocalFile(folder)), id);

    // A missing instance identifier is made once, lower-case, and written.
    const auto instance = store.projectInstanceID(id);
    ASSERT_TRUE(instance.has_value());
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(*instance).hasMatch());
    // A second call must give the same value, not a new one, and the next check makes sure it
    // reached the disk as well.
    EXPECT_EQ(store.projectInstanceID(id), instance);
    EXPECT_EQ(readJson(primary).value("bookmarks").toArray()[0].toObject().value("projectInstanceID").toString(), *instance);
    EXPECT_FALSE(store.projectInstanceID("unknown").has_value());

    // Strict Base64: data without its padding does not resolve.
    write(primary, QJsonDocument(QJsonObject{{"bookmarks", QJsonArray{unpadded}}}).toJson());
    QuelboFolderBookmarks strict;
    strict.loadArchive(QUrl::fromLocalFile(archiveDir));
    // The dereference relies on the record being loaded although its archive names no
    // schemaVersion; only the URL may be absent.
    EXPECT_FALSE(strict.bookmarkModel("unpadded")->resolvedUrl.has_value());
}

TEST_F(BookmarkTest, RefreshKeepsIdentifiersAndSurvivesARelaunch)
{
    const QString folder = makeFolder("My Project");
    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));
    const auto id = store.createBookmark(QUrl::fromLocalFile(folder));
    ASSERT_TRUE(id.has_value());
    // A new identifier is the Base64 form of the encoded folder URL with its trailing slash, so
    // "My Project" enters it as "My%20Project/". The same folder path therefore leads to the same
    // identifier.
    EXPECT_EQ(QByteArray::fromBase64(id->toLatin1()), QUrl::fromLocalFile(folder + "/").toEncoded());
    const auto instance = store.projectInstanceID(*id);

    // The "sub" folder is never created, so the path can only be reduced to the project folder by
    // its text, not by asking the file system. The existing identifier is passed in, and the
    // record is refreshed in place: still one record with the same instance identifier.
    const auto again = store.createBookmark(QUrl::fromLocalFile(folder + "/sub/.."), store.bookmarkID(QUrl::fromLocalFile(folder)));
    EXPECT_EQ(again, id);
    EXPECT_EQ(store.bookmarks().size(), 1);
    EXPECT_EQ(store.projectInstanceID(*id), instance);

    // An identifier that no record has yet is taken as given, in place of one derived from the
    // URL.
    const auto adopted = store.createBookmark(QUrl::fromLocalFile(makeFolder("other")), QString("given-id"));
    EXPECT_EQ(adopted, QString("given-id"));

    QuelboFolderBookmarks relaunched;
    relaunched.loadArchive(QUrl::fromLocalFile(archiveDir));
    EXPECT_EQ(relaunched.bookmarkID(QUrl::fromLocalFile(folder)), id);
    EXPECT_EQ(relaunched.projectInstanceID(*id), instance);
    EXPECT_EQ(relaunched.bookmarkModel("given-id")->resolvedUrl->toLocalFile(), home.path() + "/other/");
}

// A file's inode and time of change: an atomic write replaces the inode.
std::pair<ino_t, qint64> identity(const QString &path)
{
    struct stat info {};
    // A missing file gives a pair of zeros, which differs from the identity of an existing file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, 0};
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005. A change
    // of permissions alone does not move this time, so permissions are checked through mode().
    return {info.st_ino, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Each start loads the archive and stores the bookmarks of the folders it
// opens again: while both files already hold those records they stay as they
// are, and a file changed by anyone else is written again.
TEST_F(BookmarkTest, StoringTheRecordsOnDiskAgainLeavesTheFilesAlone)
{
    const QString folder = makeFolder("app");
    QString id;
    const QByteArray archive = archiveFor(folder, &id);
    const auto primaryBefore = identity(primary), backupBefore = identity(backup);

    // As a start does: the folder's bookmark made again under its identifier.
    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));
    EXPECT_EQ(store.createBookmark(QUrl::fromLocalFile(folder), id), id);
    // With or without the trailing slash it is the same folder, so this call has nothing new to
    // write either.
    EXPECT_EQ(store.createBookmark(QUrl::fromLocalFile(folder + "/"), id), id);
    EXPECT_EQ(identity(primary), primaryBefore);
    EXPECT_EQ(identity(backup), backupBefore);

    // A new record is written to both.
    ASSERT_TRUE(store.createBookmark(QUrl::fromLocalFile(makeFolder("other"))).has_value());
    EXPECT_NE(identity(primary), primaryBefore);
    EXPECT_EQ(read(primary), read(backup));
    EXPECT_EQ(readJson(backup).value("bookmarks").toArray().size(), 2);

    struct Case {
        const char *name;
        // Each change is made to the files behind the store's back. The rows build on one another:
        // the createBookmark() call of one row restores both files before the next row damages
        // them.
        std::function<void()> change;
    };
    // The two-record archive that each repair must bring back byte for byte.
    const QByteArray stored = read(primary);
    // The first row puts the older one-record archive into the backup. It is valid JSON, so
    // checking that the file can be read is not enough to notice it. The last row keeps the bytes
    // and changes only the mode, from 0600 to 0604.
    const Case cases[] = {
        {"backup replaced by other bytes", [&] { write(backup, archive); }},
        {"primary removed", [&] { QFile::remove(primary); }},
        {"primary readable by others", [&] { QFile::setPermissions(primary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // The store is not loaded again and its records do not change, so the state of the files
        // alone must cause this write.
        EXPECT_EQ(store.createBookmark(QUrl::fromLocalFile(folder), id), id);
        EXPECT_EQ(read(primary), stored);
        EXPECT_EQ(read(backup), stored);
        EXPECT_EQ(mode(primary), 0600u);
        EXPECT_EQ(mode(backup), 0600u);
    }

    // A relaunch finds both files as they were left and writes neither.
    const auto primaryLeft = identity(primary), backupLeft = identity(backup);
    QuelboFolderBookmarks relaunched;
    relaunched.loadArchive(QUrl::fromLocalFile(archiveDir));
    EXPECT_EQ(relaunched.createBookmark(QUrl::fromLocalFile(folder), id), id);
    EXPECT_EQ(identity(primary), primaryLeft);
    EXPECT_EQ(identity(backup), backupLeft);
}

TEST_F(BookmarkTest, MissingTargetAndMissingArchiveStoreNothing)
{
    // No archive was loaded, so there is nowhere to write. The folder exists, which leaves the
    // missing location as the reason for the failure.
    QuelboFolderBookmarks unloaded;
    EXPECT_FALSE(unloaded.createBookmark(QUrl::fromLocalFile(makeFolder("x"))).has_value());
    EXPECT_EQ(log.count("[BOOKMARK] Failed to persist bookmark for " + home.path() + "/x: The bookmark archive location is unavailable."), 1);
    EXPECT_TRUE(unloaded.bookmarks().isEmpty());
    EXPECT_TRUE(unloaded.activeScopePaths().isEmpty()) << "no access is started when the write fails";

    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));
    const QByteArray before = read(primary);
    EXPECT_FALSE(store.createBookmark(QUrl::fromLocalFile(home.path() + "/gone")).has_value());
    EXPECT_EQ(log.count("[BOOKMARK] The bookmark target does not exist: " + home.path() + "/gone"), 1);
    // A missing target is refused without touching the archive.
    EXPECT_EQ(read(primary), before);
}

TEST_F(BookmarkTest, FailedWriteRollsBack)
{
    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));
    // One bookmark is stored while writing still works, so the rollback has a record that it must
    // not lose.
    const auto kept = store.createBookmark(QUrl::fromLocalFile(makeFolder("kept")));
    ASSERT_TRUE(kept.has_value());
    // A folder in the archive's place makes every write fail.
    ASSERT_TRUE(QFile::remove(primary));
    ASSERT_TRUE(QDir().mkpath(primary));
    const auto lost = store.createBookmark(QUrl::fromLocalFile(makeFolder("lost")));
    EXPECT_FALSE(lost.has_value());
    // The new record must leave memory too when its write fails; otherwise the store would offer a
    // bookmark that a relaunch does not have.
    EXPECT_EQ(store.bookmarks().size(), 1);
    EXPECT_FALSE(store.bookmarkID(QUrl::fromLocalFile(home.path() + "/lost")).has_value());
    EXPECT_EQ(log.count("[BOOKMARK] Failed to persist bookmark for " + home.path() + "/lost"), 1);
    EXPECT_FALSE(store.projectInstanceID("missing").has_value());
}

// Follows the owners of a folder's access, where an owner is a bookmark identifier, while
// bookmarks are added and pointed elsewhere.
TEST_F(BookmarkTest, AccessIsSharedPerFolderAndMovesWithItsBookmark)
{
    const QString real = makeFolder("real");
    const QString link = home.path() + "/link";
    ASSERT_TRUE(QFile::link(real, link));
    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));

    const auto viaReal = store.createBookmark(QUrl::fromLocalFile(real));
    // Both spellings of the folder find its one bookmark.
    EXPECT_EQ(store.bookmarkID(QUrl::fromLocalFile(link)), viaReal);
    const auto viaLink = store.createBookmark(QUrl::fromLocalFile(link));
    ASSERT_TRUE(viaReal && viaLink);
    // Without a given identifier each spelling gets its own bookmark, although both paths lead to
    // one folder.
    EXPECT_NE(*viaReal, *viaLink);
    // Two bookmarks own the access, but it was started once, for the real folder behind the link.
    EXPECT_EQ(store.accessStartCount(), 1);
    EXPECT_EQ(store.scopeOwners(real), (QSet<QString>{*viaReal, *viaLink}));

    // Re-pointing one owner leaves the shared access to the other.
    const QString elsewhere = makeFolder("elsewhere");
    // The identifier stays the same while its target changes, so ownership has to move from the
    // old folder to the new one.
    EXPECT_EQ(store.createBookmark(QUrl::fromLocalFile(elsewhere), viaLink), viaLink);
    EXPECT_EQ(store.scopeOwners(real), QSet<QString>{*viaReal});
    EXPECT_EQ(store.scopeOwners(elsewhere), QSet<QString>{*viaLink});
    // Its last owner moving away ends the old folder's access.
    EXPECT_EQ(store.createBookmark(QUrl::fromLocalFile(elsewhere), viaReal), viaReal);
    // Both bookmarks now point at the new folder, which is listed once and without a trailing
    // slash.
    EXPECT_EQ(store.activeScopePaths(), QStringList{elsewhere});

    store.stopAllSecurityScopes();
    EXPECT_TRUE(store.activeScopePaths().isEmpty());
}

TEST_F(BookmarkTest, StaleDataIsRenewedAtLoad)
{
    const QString folder = makeFolder("moving");
    QString id;
    archiveFor(folder, &id);
    // Read before the folder is swapped, to compare with what the load writes afterwards.
    const QString oldData = readJson(primary).value("bookmarks").toArray()[0].toObject().value("data").toString();
    // Same path, new folder: a new inode makes the stored data stale. The old
    // folder is kept until the new one exists, so its inode cannot be reused.
    ASSERT_TRUE(QDir().rename(folder, folder + "-old"));
    makeFolder("moving");
    ASSERT_TRUE(QDir(folder + "-old").removeRecursively());

    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));
    const QString newData = readJson(primary).value("bookmarks").toArray()[0].toObject().value("data").toString();
    EXPECT_NE(newData, oldData);
    EXPECT_EQ(log.count("[BOOKMARK] Persisted renewed bookmark data"), 1);
    // The record keeps its identifier through the renewal, so callers that remember it still reach
    // the folder.
    EXPECT_TRUE(store.bookmarkModel(id)->resolvedUrl.has_value());
}

TEST_F(BookmarkTest, ConcurrentCallersSeeOneConsistentArchive)
{
    QuelboFolderBookmarks store;
    store.loadArchive(QUrl::fromLocalFile(archiveDir));
    QStringList folders;
    for (int i = 0; i < 16; ++i)
        folders << makeFolder(QString("f%1").arg(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // The step of four gives each thread its own folders: thread 1 takes 1, 5, 9 and 13.
            // The sixteen folders are thus bookmarked once each, and a lost update would show as a
            // lower count.
            for (int i = t; i < folders.size(); i += 4) {
                const auto id = store.createBookmark(QUrl::fromLocalFile(folders[i]));
                if (id)
                    store.projectInstanceID(*id);
                // Looks up a folder that belongs to another thread, with 15 wrapping round to 0.
                // It may or may not be stored yet, so the result is ignored; the call is there to
                // read while others write.
                store.bookmarkID(QUrl::fromLocalFile(folders[(i + 1) % folders.size()]));
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    // Read only after all threads have joined. Memory, primary and backup must then agree on all
    // sixteen records.
    EXPECT_EQ(store.bookmarks().size(), folders.size());
    EXPECT_EQ(readJson(primary).value("bookmarks").toArray().size(), folders.size());
    EXPECT_EQ(read(primary), read(backup));
}

} // namespace
