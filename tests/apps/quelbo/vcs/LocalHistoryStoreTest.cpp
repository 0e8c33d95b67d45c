/*
 * Drives the local history store against temporary root folders and checks both what its futures
 * return and what lies on disk. A save becomes a file named by the SHA-256 digest of its UTF-8
 * bytes, listed newest first in a manifest.json beside it, in a folder made of the digests of the
 * project path and the relative file path. The store works through its saves and listings in the
 * background; the fixture's helpers wait for each future, so the steps of a test follow one
 * another. Pruning is queued behind a save, which is why several tests list once before they look
 * at the disk.
 */
#include "apps/quelbo/vcs/QuelboDigest.h"
#include "apps/quelbo/vcs/QuelboLocalHistorySnapshotsModel.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "libs/utilities/QuelboFuture.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QThread>
#include <QTimer>

#include <thread>

namespace {

template <class T>
T await(QFuture<T> future)
{
    // Blocks without running an event loop, so it fits only futures that a worker finishes without
    // help from this thread.
    future.waitForFinished();
    return future.result();
}

// Computed with Qt directly and not with the project's own digest functions, so that the expected
// names are independent of them.
QString hashOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

void setModified(const QString &path, const QDateTime &date)
{
    QFile file(path);
    // Opened for reading, which leaves the content alone. A failed ASSERT ends only this helper,
    // and the test goes on.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes are flushed when file goes out of scope, so a setModified for the same path has to
    // come after this call.
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList snapshotFiles(const QString &folder)
{
    // Sorted by digest, so the order says nothing about age.
    return QDir(folder).entryList({QStringLiteral("*.snapshot")}, QDir::Files, QDir::Name);
}

// GoogleTest makes a new fixture for each test, so each one starts with an empty root. The project
// and file URLs are names only: the store is handed the text, and no test creates anything under
// /work/app.
class LocalHistoryStoreTest : public ::testing::Test {
protected:
    // Stores are locals of the test body and are gone before the fixture removes this folder.
    QTemporaryDir root;
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/work/app"));
    const QUrl mainFile = QUrl::fromLocalFile(QStringLiteral("/work/app/src/main.py"));

    QuelboLocalHistoryStore makeStore() { return QuelboLocalHistoryStore(QUrl::fromLocalFile(root.path())); }

    void record(QuelboLocalHistoryStore &store, const QString &text, const QUrl &fileURL = {})
    {
        const auto result = await(store.record(text, fileURL.isEmpty() ? mainFile : fileURL, project));
        // The streamed error text is evaluated only when the check fails, so error() is not called
        // on a result that holds a value.
        ASSERT_TRUE(result.has_value()) << result.error().errorDescription().toStdString();
    }

    QList<QuelboLocalHistorySnapshot> list(QuelboLocalHistoryStore &store, const QUrl &fileURL = {})
    {
        auto result = await(store.snapshots(fileURL.isEmpty() ? mainFile : fileURL, project));
        EXPECT_TRUE(result.has_value()) << result.error().errorDescription().toStdString();
        // A failed listing has been reported by now and goes on as an empty list.
        return result.value_or(QList<QuelboLocalHistorySnapshot>{});
    }

    QStringList hashes(QuelboLocalHistoryStore &store, const QUrl &fileURL = {})
    {
        QStringList out;
        for (const auto &snapshot : list(store, fileURL))
            out << snapshot.contentHash;
        return out;
    }

    QString folder(QuelboLocalHistoryStore &store, const QUrl &fileURL = {})
    {
        // Ends with a slash, so callers append a file name directly.
        return store.historyDirectory(fileURL.isEmpty() ? mainFile : fileURL, project).toLocalFile();
    }
};

TEST_F(LocalHistoryStoreTest, FirstSaveCreatesTheFoldersAManifestAndTheSnapshot)
{
    auto store = makeStore();
    // The accented letter and the \r\n tell characters and bytes apart: the file must hold the
    // UTF-8 form with its line end untouched.
    const QString text = QStringLiteral("print('h\u00e9llo')\r\n");
    record(store, text);

    const QString dir = folder(store);
    // Both levels are digests, the project path first and then the path relative to it, so a deep
    // source folder adds no depth on disk.
    EXPECT_EQ(dir, root.path() + "/" + hashOf("/work/app") + "/" + hashOf("src/main.py") + "/");
    EXPECT_EQ(snapshotFiles(dir), QStringList{hashOf(text.toUtf8()) + ".snapshot"});
    EXPECT_EQ(readFile(dir + hashOf(text.toUtf8()) + ".snapshot"), text.toUtf8());

    const QByteArray manifestText = readFile(dir + "manifest.json");
    const QJsonObject manifest = QJsonDocument::fromJson(manifestText).object();
    EXPECT_EQ(manifest.value("relativePath").toString(), "src/main.py");
    const QJsonArray entries = manifest.value("snapshots").toArray();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toObject().value("contentHash").toString(), hashOf(text.toUtf8()));
    // Stamps are in UTC with whole seconds, so quick saves can share one; their order cannot be
    // recovered from the stamps alone.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                    .match(entries[0].toObject().value("savedAt").toString())
                    .hasMatch());
    // Pretty-printed, one member per line, keys sorted.
    EXPECT_LT(manifestText.indexOf("\"contentHash\""), manifestText.indexOf("\"savedAt\""));
    EXPECT_LT(manifestText.indexOf("\"relativePath\""), manifestText.indexOf("\"snapshots\""));
    EXPECT_GT(manifestText.count('\n'), 5);

    const auto snapshots = list(store);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots[0].contentHash, hashOf(text.toUtf8()));
    // A listing carries no texts; snapshotContent loads one version by its digest.
    EXPECT_FALSE(snapshots[0].content.has_value());
    EXPECT_LE(qAbs(snapshots[0].savedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);

    const auto content = await(store.snapshotContent(snapshots[0].contentHash, mainFile, project));
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(*content, text);
}

TEST_F(LocalHistoryStoreTest, ASaveOnTheMainThreadResumesThereWhenTheRecordIsDone)
{
    auto store = makeStore();
    // The continuations are to run in the thread this object lives in, through that thread's event
    // loop. For this reason the test runs loop.exec() and does not block in await.
    QObject window;
    QEventLoop loop;
    bool resumedOnMainThread = false;
    QStringList listed;
    QuelboFuture::then(store.record("A", mainFile, project), &window,
                       [&](const QuelboLocalHistoryStore::Result<void> &recorded) {
                           EXPECT_TRUE(recorded.has_value());
                           resumedOnMainThread = QThread::currentThread() == window.thread();
                           QuelboFuture::then(store.snapshots(mainFile, project), &window,
                                              [&](const QuelboLocalHistoryStore::Result<QList<QuelboLocalHistorySnapshot>> &snapshots) {
                                                  for (const auto &snapshot : snapshots.value_or(QList<QuelboLocalHistorySnapshot>{}))
                                                      listed << snapshot.contentHash;
                                                  loop.quit();
                                              });
                       });
    // A time limit of 60 seconds: a continuation that never comes ends the loop, and the checks
    // below fail where the test would otherwise hang.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(resumedOnMainThread);
    EXPECT_EQ(listed, QStringList{hashOf("A")});
}

TEST_F(LocalHistoryStoreTest, TextsUpToTwoMebibytesOfUtf8AreRecordedAndLargerOnesAreNot)
{
    // Plant a snapshot file old enough to be pruned: a skipped save must not
    // prune (the countdown does not move), a recorded one does.
    const QString stale = root.path() + "/other/file/" + hashOf("stale") + ".snapshot";
    writeFile(stale, "stale");
    setModified(stale, QDateTime::currentDateTimeUtc().addDays(-100));

    auto store = makeStore();
    const QUrl big = QUrl::fromLocalFile("/work/app/big.txt");
    const QString exact = QString(1'048'576, QChar(0xE9)); // two UTF-8 bytes each
    ASSERT_EQ(exact.toUtf8().size(), QuelboLocalHistoryStore::maximumSnapshotBytes);

    // One byte over the limit: 2 * 1'048'576 + 1 = 2'097'153. The future still holds a value, as
    // the helper asserts; the save just writes nothing, not even the folder.
    record(store, exact + "x", big);
    EXPECT_FALSE(QFileInfo::exists(folder(store, big)));
    EXPECT_TRUE(list(store, big).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(stale));

    record(store, exact, big);
    // The listing also waits for the pruning queued behind the save, which the check of the stale
    // file below depends on.
    EXPECT_EQ(hashes(store, big), QStringList{hashOf(exact.toUtf8())});
    EXPECT_EQ(readFile(folder(store, big) + hashOf(exact.toUtf8()) + ".snapshot").size(), 2'097'152);
    EXPECT_FALSE(QFileInfo::exists(stale));
}

TEST_F(LocalHistoryStoreTest, RepeatedContentMovesToTheFrontAndKeepsOneFile)
{
    auto store = makeStore();
    record(store, "A");
    record(store, "B");
    const QString fileA = folder(store) + hashOf("A") + ".snapshot";
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    setModified(fileA, old);

    record(store, "A");
    EXPECT_EQ(hashes(store), (QStringList{hashOf("A"), hashOf("B")}));
    EXPECT_EQ(snapshotFiles(folder(store)).size(), 2);
    // Saving the same text renews the file's time. Pruning and the rebuilding of a manifest both
    // go by that time, so a version saved again must not look three days old.
    EXPECT_GT(QFileInfo(fileA).lastModified().toUTC(), old.addDays(2));
}

// A version written by someone other than a save keeps its label through
// the manifest; saving the same text again makes it a plain save.
TEST_F(LocalHistoryStoreTest, ALabelledVersionKeepsItsLabelUntilTheTextIsSavedAgain)
{
    auto store = makeStore();
    ASSERT_TRUE(await(store.record("A", mainFile, project, QStringLiteral("Before assistant edit"))).has_value());
    ASSERT_TRUE(await(store.record("B", mainFile, project, QStringLiteral("Assistant edit"))).has_value());
    auto labels = [&] {
        QStringList out;
        // Read by a store made afresh: the label lives in the manifest.
        auto fresh = makeStore();
        for (const auto &snapshot : list(fresh))
            out << snapshot.label;
        return out;
    };
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("Assistant edit"), QStringLiteral("Before assistant edit")}));
    record(store, "A");
    // A moved to the front and lost its label, while B keeps its own.
    EXPECT_EQ(labels(), (QStringList{QString(), QStringLiteral("Assistant edit")}));
}

TEST_F(LocalHistoryStoreTest, TheFiftyFirstVersionDropsTheOldest)
{
    auto store = makeStore();
    for (int version = 1; version <= 51; ++version)
        record(store, QStringLiteral("version %1").arg(version));

    const QStringList listed = hashes(store);
    ASSERT_EQ(listed.size(), 50);
    EXPECT_EQ(listed.first(), hashOf("version 51"));
    // Fifty-one saves with room for fifty push out version 1 only, and its file must go along with
    // its entry.
    EXPECT_EQ(listed.last(), hashOf("version 2"));
    EXPECT_FALSE(listed.contains(hashOf("version 1")));
    EXPECT_EQ(snapshotFiles(folder(store)).size(), 50);
    EXPECT_FALSE(QFileInfo::exists(folder(store) + hashOf("version 1") + ".snapshot"));
    EXPECT_EQ(QJsonDocument::fromJson(readFile(folder(store) + "manifest.json")).object().value("snapshots").toArray().size(), 50);
}

TEST_F(LocalHistoryStoreTest, EmptyTextIsRecordedUnderTheDigestOfNoBytes)
{
    auto store = makeStore();
    record(store, QString());
    EXPECT_EQ(hashes(store), QStringList{"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"});
    const auto content = await(store.snapshotContent(hashOf(""), mainFile, project));
    ASSERT_TRUE(content.has_value());
    EXPECT_TRUE(content->isEmpty());
}

TEST_F(LocalHistoryStoreTest, ADamagedManifestIsRebuiltFromTheSnapshotFiles)
{
    // Each manifest breaks one rule: no JSON, a date without T and Z, a name that leaves the
    // folder, a digest in capitals, no relativePath. One bad entry discards the whole manifest:
    // the second text lists A alone, yet A and B both come back, from the files.
    const QByteArray damaged[] = {
        "{ not json",
        R"({"relativePath": "src/main.py", "snapshots": [{"contentHash": ")" + hashOf("A").toLatin1()
            + R"(", "savedAt": "2024-01-02 10:00:00"}]})",
        R"({"relativePath": "src/main.py", "snapshots": [{"contentHash": "../../../escape", "savedAt": "2024-01-02T10:00:00Z"}]})",
        R"({"relativePath": "src/main.py", "snapshots": [{"contentHash": ")" + hashOf("A").toUpper().toLatin1()
            + R"(", "savedAt": "2024-01-02T10:00:00Z"}]})",
        R"({"snapshots": []})",
    };
    for (const QByteArray &manifest : damaged) {
        SCOPED_TRACE(manifest.toStdString());
        // A new folder per round, declared before the store so that it is removed after the store
        // is gone.
        QTemporaryDir fresh;
        QuelboLocalHistoryStore store(QUrl::fromLocalFile(fresh.path()));
        ASSERT_TRUE(await(store.record("A", mainFile, project)).has_value());
        ASSERT_TRUE(await(store.record("B", mainFile, project)).has_value());
        const QString dir = store.historyDirectory(mainFile, project).toLocalFile();
        // B older than A on disk, so the rebuilt order is A, B.
        setModified(dir + hashOf("A") + ".snapshot", QDateTime::currentDateTimeUtc().addSecs(-60));
        // The saves left B in front, so the order A, B can come only from the file times.
        setModified(dir + hashOf("B") + ".snapshot", QDateTime::currentDateTimeUtc().addSecs(-120));
        // A file that is not named by a digest is never listed.
        writeFile(dir + "notes.snapshot", "x");
        writeFile(dir + "manifest.json", manifest);

        auto listed = await(store.snapshots(mainFile, project));
        ASSERT_TRUE(listed.has_value());
        ASSERT_EQ(listed->size(), 2);
        EXPECT_EQ((*listed)[0].contentHash, hashOf("A"));
        EXPECT_EQ((*listed)[1].contentHash, hashOf("B"));
        // The listing itself writes the repaired manifest back.
        const QJsonObject rewritten = QJsonDocument::fromJson(readFile(dir + "manifest.json")).object();
        EXPECT_EQ(rewritten.value("relativePath").toString(), "src/main.py");
        EXPECT_EQ(rewritten.value("snapshots").toArray().size(), 2);

        // A record over a damaged manifest rebuilds it and goes on as usual.
        writeFile(dir + "manifest.json", manifest);
        ASSERT_TRUE(await(store.record("C", mainFile, project)).has_value());
        listed = await(store.snapshots(mainFile, project));
        ASSERT_TRUE(listed.has_value());
        ASSERT_EQ(listed->size(), 3);
        EXPECT_EQ((*listed)[0].contentHash, hashOf("C"));
        EXPECT_EQ((*listed)[1].contentHash, hashOf("A"));
    }
}

TEST_F(LocalHistoryStoreTest, NamesThatAreNotDigestsAreRefused)
{
    auto store = makeStore();
    record(store, "A");
    writeFile(root.path() + "/x", "outside");
    // A name must be exactly 64 lowercase hex digits. The list breaks this by path parts,
    // capitals, an added tail, 63 digits and no text at all.
    for (const QString &name : {QStringLiteral("../x"), QStringLiteral("../../../x"), hashOf("A").toUpper(),
                                hashOf("A") + "/..", hashOf("A").left(63), QString()}) {
        SCOPED_TRACE(name.toStdString());
        const auto content = await(store.snapshotContent(name, mainFile, project));
        ASSERT_FALSE(content.has_value());
        // The name is judged by its form: a well-formed digest without a file gives
        // snapshotMissing instead.
        EXPECT_EQ(content.error().kind, QuelboLocalHistoryError::Kind::invalidContentHash);
        EXPECT_FALSE(store.snapshotFileURL(name, mainFile, project).has_value());
    }
    EXPECT_TRUE(store.snapshotFileURL(hashOf("A"), mainFile, project).has_value());
}

TEST_F(LocalHistoryStoreTest, ListingDropsEntriesWhoseFilesAreGoneAndRewritesOnlyThen)
{
    auto store = makeStore();
    record(store, "A");
    record(store, "B");
    const QString manifest = folder(store) + "manifest.json";
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    setModified(manifest, old);
    EXPECT_EQ(list(store).size(), 2);
    // Compared in whole seconds, as a file system may keep file times more coarsely than
    // QDateTime.
    EXPECT_EQ(QFileInfo(manifest).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    ASSERT_TRUE(QFile::remove(folder(store) + hashOf("B") + ".snapshot"));
    // Asked before the next listing, while the manifest still names B.
    const auto missing = await(store.snapshotContent(hashOf("B"), mainFile, project));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, QuelboLocalHistoryError::Kind::snapshotMissing);

    EXPECT_EQ(hashes(store), QStringList{hashOf("A")});
    // The hashes call above has rewritten the manifest; checked before it, the array would still
    // have two entries.
    EXPECT_EQ(QJsonDocument::fromJson(readFile(manifest)).object().value("snapshots").toArray().size(), 1);
}

TEST_F(LocalHistoryStoreTest, ListingANeverRecordedFileCreatesNothing)
{
    auto store = makeStore();
    EXPECT_TRUE(list(store).isEmpty());
    EXPECT_TRUE(QDir(root.path()).isEmpty());
}

TEST_F(LocalHistoryStoreTest, SnapshotTextComesBackExactly)
{
    auto store = makeStore();
    // Holds a leading byte order mark, both kinds of line end and a character outside the basic
    // plane. A decoder that drops the mark or a read that turns \r\n into \n would change the
    // text.
    const QString text = QStringLiteral("\uFEFFline one\r\nzwei \u00fc\n\U0001F40D\n");
    record(store, text);
    const auto content = await(store.snapshotContent(hashOf(text.toUtf8()), mainFile, project));
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(*content, text);
}

TEST_F(LocalHistoryStoreTest, ASnapshotWhoseBytesNoLongerMatchItsNameIsNotShown)
{
    auto store = makeStore();
    record(store, "def f():\n    return 1\n");
    const QString hash = hashOf("def f():\n    return 1\n");
    writeFile(folder(store) + hash + ".snapshot", "def f():\n"); // cut short
    // The file exists, so this is not snapshotMissing: its bytes no longer give the digest in its
    // name.
    const auto content = await(store.snapshotContent(hash, mainFile, project));
    ASSERT_FALSE(content.has_value());
    EXPECT_EQ(content.error().kind, QuelboLocalHistoryError::Kind::snapshotUnreadable);
}

TEST_F(LocalHistoryStoreTest, WritesLeaveNoTemporaryFilesBehind)
{
    auto store = makeStore();
    record(store, "A");
    record(store, "B");
    // QDir::Hidden is included so that a leftover with a leading dot would show up as well.
    EXPECT_EQ(QDir(folder(store)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{hashOf("A") + ".snapshot", hashOf("B") + ".snapshot", "manifest.json"}));
}

TEST_F(LocalHistoryStoreTest, AFailedRecordReportsWhatCouldNotBeWritten)
{
    // A plain file at the root path makes creating the folder fail without relying on permissions,
    // which do not stop an administrator account.
    writeFile(root.path() + "/blocked", "a file where the root folder should be");
    QuelboLocalHistoryStore store(QUrl::fromLocalFile(root.path() + "/blocked"));
    const auto result = await(store.record("A", mainFile, project));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, QuelboLocalHistoryError::Kind::folderCreationFailed);
    EXPECT_TRUE(result.error().errorDescription().startsWith("The folder \u201c")) << result.error().errorDescription().toStdString();
}

TEST(LocalHistoryPaths, RelativePaths)
{
    // Paths are cleaned before they are compared, so /work/app/x/.. is /work/app. The comparison
    // goes by whole folders: /work/app2 starts with the same letters but lies outside, and a file
    // outside keeps its absolute path.
    struct Row {
        const char *file;
        const char *project;
        const char *relative;
    } rows[] = {
        {"/work/app/src/app/main.py", "/work/app", "src/app/main.py"},
        {"/work/app/src/app/main.py", "/work/app/", "src/app/main.py"},
        {"/work/app/./src/../main.py", "/work/app/x/..", "main.py"},
        {"/work/app2/main.py", "/work/app", "/work/app2/main.py"},
        {"/tmp/scratch.py", "/work/app", "/tmp/scratch.py"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(QuelboLocalHistoryStore::relativePath(QUrl::fromLocalFile(row.file), QUrl::fromLocalFile(row.project)),
                  row.relative)
            << row.file;
}

TEST(LocalHistoryPaths, FoldersAreTheSameWithOrWithoutATrailingSlashAndOutsideFilesStayUnderTheProject)
{
    QTemporaryDir root;
    QuelboLocalHistoryStore store(QUrl::fromLocalFile(root.path()));
    const QUrl file = QUrl::fromLocalFile("/work/app/main.py");
    EXPECT_EQ(store.historyDirectory(file, QUrl::fromLocalFile("/work/app")),
              store.historyDirectory(file, QUrl("file:///work/app/")));
    // For an outside file it is the absolute path that gets hashed for the second level.
    const QUrl outside = QUrl::fromLocalFile("/work/app2/main.py");
    EXPECT_EQ(store.historyDirectory(outside, QUrl::fromLocalFile("/work/app")).toLocalFile(),
              root.path() + "/" + hashOf("/work/app") + "/" + hashOf("/work/app2/main.py") + "/");
}

TEST(LocalHistoryPaths, DefaultRootIsUnderApplicationSupport)
{
    TempHome home;
    QuelboLocalHistoryStore store;
    // With no root given, rootURL stays empty and rootDirectory works out the default place, here
    // in the temporary home.
    EXPECT_FALSE(store.rootURL().has_value());
    EXPECT_EQ(store.rootDirectory().toLocalFile(), home.appSupport() + "/ZeveroRode/LocalHistory/");
}

TEST_F(LocalHistoryStoreTest, FirstRecordPrunesSnapshotsOlderThanNinetyDaysAcrossProjects)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The test's store never records for this project: pruning has to walk the whole root to find
    // it.
    const QString other = root.path() + "/" + hashOf("/work/other") + "/" + hashOf("a.py") + "/";
    const QString old = other + hashOf("old") + ".snapshot";
    const QString recent = other + hashOf("recent") + ".snapshot";
    const QString manifest = other + "manifest.json";
    const QString hidden = other + ".hidden.snapshot";
    const QString inHiddenFolder = root.path() + "/.cache/" + hashOf("x") + ".snapshot";
    for (const QString &path : {old, recent, manifest, hidden, inHiddenFolder})
        writeFile(path, "x");
    // All four are past ninety days, and only the first may go. The manifest, the hidden file and
    // the file in a hidden folder are spared although they are just as old.
    for (const QString &path : {old, manifest, hidden, inHiddenFolder})
        setModified(path, now.addDays(-91));
    setModified(recent, now.addDays(-89));

    auto store = makeStore();
    record(store, "A");
    list(store); // queued behind the pruning
    EXPECT_FALSE(QFileInfo::exists(old));
    for (const QString &path : {recent, manifest, hidden, inHiddenFolder})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(LocalHistoryStoreTest, PruningRunsOnTheFirstRecordedSaveAndThenEveryTwentieth)
{
    auto store = makeStore();
    record(store, "version 1");
    // The first save's pruning is queued behind it: a listing waits for it, so
    // the old file planted next is left for the twentieth save after.
    list(store);
    const QString stale = root.path() + "/other/file/" + hashOf("stale") + ".snapshot";
    writeFile(stale, "stale");
    setModified(stale, QDateTime::currentDateTimeUtc().addDays(-100));
    // These are 19 saves, so with the first one the count stands at 20. Pruning is due on save 1
    // and then on save 21, the twentieth after it.
    for (int version = 2; version <= 20; ++version)
        record(store, QStringLiteral("version %1").arg(version));
    list(store);
    EXPECT_TRUE(QFileInfo::exists(stale));
    record(store, "version 21");
    list(store);
    EXPECT_FALSE(QFileInfo::exists(stale));
}

TEST_F(LocalHistoryStoreTest, PruningDeletesTheOldestSnapshotsWhileTheRootHoldsOverOneHundredMebibytes)
{
    // Sparse files: their sizes count, no disk is used.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString dir = root.path() + "/" + hashOf("/work/other") + "/" + hashOf("a.py") + "/";
    QStringList files;
    for (int k = 0; k < 3; ++k) {
        files << dir + hashOf(QByteArray::number(k)) + ".snapshot";
        writeFile(files.last(), {});
        QFile file(files.last());
        ASSERT_TRUE(file.resize(40LL * 1024 * 1024));
        // The files are 30, 29 and 28 days old, too young for the ninety-day rule, so only the
        // size limit can remove one. The time is set after resize, which would change it.
        setModified(files.last(), now.addDays(-30 + k));
    }
    // 120 MiB plus a manifest that counts but is never deleted.
    writeFile(dir + "manifest.json", QByteArray(1000, ' '));
    // The manifest is older than the three snapshots and must be passed over when the oldest goes.
    setModified(dir + "manifest.json", now.addDays(-60));

    auto store = makeStore();
    record(store, "A");
    list(store);
    // 120 MiB is over the limit; removing the oldest 40 leaves 80 and a little, and the pruning
    // stops there.
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_TRUE(QFileInfo::exists(files[1]));
    EXPECT_TRUE(QFileInfo::exists(files[2]));
    EXPECT_TRUE(QFileInfo::exists(dir + "manifest.json"));
    EXPECT_EQ(hashes(store), QStringList{hashOf("A")});
}

// A store on its own worker lets go only once its queued saves are written.
TEST_F(LocalHistoryStoreTest, AStoreReleasedWithSavesQueuedWritesThemFirst)
{
    const QUrl file = QUrl::fromLocalFile("/work/app/queued.py");
    {
        // The block ends the store's life with its futures dropped, so the ten files counted below
        // depend on its destructor waiting for the queue.
        auto store = makeStore();
        for (int k = 0; k < 10; ++k)
            (void)store.record(QStringLiteral("version %1").arg(k), file, project);
    }
    // On disk the moment the store is gone, before anything else runs.
    const QString dir = root.path() + "/" + hashOf("/work/app") + "/" + hashOf("queued.py") + "/";
    EXPECT_EQ(snapshotFiles(dir).size(), 10);
    auto store = makeStore();
    const QStringList listed = hashes(store, file);
    ASSERT_EQ(listed.size(), 10);
    EXPECT_EQ(listed.first(), hashOf("version 9"));
}

TEST_F(LocalHistoryStoreTest, TwoStoresOfOneRootInTwoThreadsLoseNothing)
{
    const QUrl shared = QUrl::fromLocalFile("/work/app/shared.py");
    // The stores of one process share one serial worker, as the windows do.
    QThreadPool worker;
    // One thread runs the tasks one after another, so one save's work on the shared manifest
    // cannot overlap another's. The pool is declared ahead of the threads and outlives the stores
    // they make.
    worker.setMaxThreadCount(1);
    auto recordMany = [&](const QString &prefix) {
        QuelboLocalHistoryStore store(QUrl::fromLocalFile(root.path()), &worker);
        QList<QFuture<QuelboLocalHistoryStore::Result<void>>> pending;
        // All twenty are queued before the first wait, which lets the saves of the two threads
        // mix.
        for (int k = 0; k < 20; ++k)
            pending << store.record(QStringLiteral("%1 %2").arg(prefix).arg(k), shared, project);
        for (auto &future : pending)
            EXPECT_TRUE(await(future).has_value());
    };
    std::thread first(recordMany, QStringLiteral("first"));
    std::thread second(recordMany, QStringLiteral("second"));
    first.join();
    second.join();

    auto store = makeStore();
    QStringList listed = hashes(store, shared);
    // Forty versions stay below the limit of fifty, so each one must still be listed.
    ASSERT_EQ(listed.size(), 40);
    for (const QString &prefix : {QStringLiteral("first"), QStringLiteral("second")}) {
        QStringList own;
        for (int k = 0; k < 20; ++k) {
            const QString hash = hashOf(QStringLiteral("%1 %2").arg(prefix).arg(k).toUtf8());
            EXPECT_TRUE(listed.contains(hash));
            own << hash;
        }
        // Each store's saves keep their own order, newest first.
        QStringList seen;
        // How the two threads interleave is left open; only the order within one prefix is
        // compared.
        for (const QString &hash : listed)
            if (own.contains(hash))
                seen << hash;
        std::reverse(own.begin(), own.end());
        EXPECT_EQ(seen, own);
    }
    EXPECT_EQ(snapshotFiles(folder(store, shared)).size(), 40);
}

TEST(LocalHistoryDigest, DigestTexts)
{
    // Each byte becomes two lowercase digits, and leading zeros are kept.
    EXPECT_EQ(sha256DigestString(QByteArray::fromHex("00ff10ab")), "00ff10ab");
    EXPECT_EQ(sha256HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(isSha256DigestString(sha256HexOf("abc")));
    EXPECT_FALSE(isSha256DigestString(sha256HexOf("abc").toUpper()));
    EXPECT_FALSE(isSha256DigestString(sha256HexOf("abc") + "0"));
    // The length is right here, and only the letter is wrong.
    EXPECT_FALSE(isSha256DigestString(QStringLiteral("g").repeated(64)));
}

} // namespace

// The history list says who wrote a version that was not a save, beside its
// time, for the eye and for assistive technology alike.
TEST(LocalHistorySnapshotsModelTest, ALabelledVersionNamesItsWriterBesideItsTime)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(10, 20, 30), Qt::UTC);
    QuelboLocalHistorySnapshotsModel model;
    model.setRows({QuelboLocalHistorySnapshot{QString(64, u'a'), at, std::nullopt, QStringLiteral("Assistant edit")},
                   QuelboLocalHistorySnapshot{QString(64, u'b'), at, std::nullopt, QString()}});
    // Taken from the model's own formatter, so that the test does not spell out a format or time
    // zone.
    const QString time = QuelboLocalHistorySnapshotsModel::savedAtText(at);
    EXPECT_EQ(model.index(0).data().toString(), time + QStringLiteral(" \u00b7 Assistant edit"));
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), time + QStringLiteral(" \u00b7 Assistant edit"));
    // An empty label leaves out the separator too.
    EXPECT_EQ(model.index(1).data().toString(), time);
}
