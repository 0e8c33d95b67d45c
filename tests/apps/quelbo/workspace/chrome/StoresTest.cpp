/*
 * Checks two stores that keep workspace state between launches: the set of hidden panels, and the
 * sizes, flags and strings of a project window. Both are built over a settings store in a
 * temporary home, filled through it or through their own setters, and then compared with the raw
 * JSON they leave behind. The window store also has a file of its own when the project folder is
 * bookmarked, so its tests create the bookmark before they build the store. Reloading is tested by
 * building a second store over the same settings.
 */
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "libs/platform/QuelboSettingsStore.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using P = QuelboWorkspacePanelID;
using Key = QuelboWorkspaceWindowStateStore::Key;

// ---- panel visibility

class VisibilityStoreTest : public TempHomeTest {
protected:
    // The home belongs to the base class, which is constructed first, so its path is ready when
    // this initializer runs.
    QuelboSettingsStore defaults{home.path() + "/defaults.json"};
    const QString key = QuelboWorkspacePanelVisibilityStore::defaultsKey();
};

// The constructor does the migration: after building a store, both the set in memory and the value
// in the settings are already in their new form, with no call to save.
TEST_F(VisibilityStoreTest, LoadingMigratesRetiredSurfacesAndUnhidesTheProject)
{
    struct Case {
        QJsonValue stored;
        QSet<P> hidden;
        QJsonValue storedAfter; // Undefined: never written
    };
    const QJsonValue untouched(QJsonValue::Undefined);
    // Together "run", "debug" and "console" become "execution", in whatever order and with
    // duplicates merged; if one of the three is still visible, the others are dropped, so {"run",
    // "tests"} leaves {"tests"}. "project" is dropped, so that panel comes back. An unknown name
    // such as "tset" stays in the stored array but not in the hidden set. A value that is not an
    // array, or an array holding a non-string, hides nothing and is left as it was.
    const Case cases[] = {
        {untouched, {}, untouched},
        {QJsonArray{"run", "debug", "console", "tests"}, {P::execution, P::tests}, QJsonArray{"execution", "tests"}},
        {QJsonArray{"run", "tests"}, {P::tests}, QJsonArray{"tests"}},
        {QJsonArray{"project", "gitLog"}, {P::gitLog}, QJsonArray{"gitLog"}},
        {QJsonArray{"tests", "tset"}, {P::tests}, QJsonArray{"tests", "tset"}},
        {QJsonArray{"run", "debug", "console", "execution"}, {P::execution}, QJsonArray{"execution"}},
        {QJsonArray{"console", "run", "debug", "console"}, {P::execution}, QJsonArray{"execution"}},
        {QJsonValue("tests"), {}, QJsonValue("tests")},
        {QJsonArray{"tests", 3}, {}, QJsonArray{"tests", 3}},
    };
    for (const Case &c : cases) {
        // The undefined case comes first, while no other case has put a value under the key.
        defaults.setValue(key, c.stored);
        QuelboWorkspacePanelVisibilityStore store(defaults);
        // QJsonDocument takes an array or an object, so the stored value is wrapped in an array to
        // print it.
        EXPECT_EQ(store.hiddenPanels(), c.hidden) << QJsonDocument(QJsonArray{c.stored}).toJson().toStdString();
        EXPECT_EQ(defaults.value(key), c.storedAfter) << QJsonDocument(QJsonArray{c.stored}).toJson().toStdString();
    }
}

TEST_F(VisibilityStoreTest, SaveWritesSortedRawValuesAndObserversFollow)
{
    QuelboWorkspacePanelVisibilityStore store(defaults);
    QSignalSpy changed(&store, &QuelboWorkspacePanelVisibilityStore::changed);
    store.setHiddenPanels({P::tests, P::gitLog, P::coverage});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(defaults.contains(key)) << "assigning alone does not write";
    store.save();
    // A QSet has no fixed order; sorting the names before writing makes the stored array the same
    // for equal sets.
    EXPECT_EQ(defaults.value(key), QJsonArray({"coverage", "gitLog", "tests"}));
    store.setHiddenPanels({P::tests, P::gitLog, P::coverage});
    EXPECT_EQ(changed.count(), 1) << "an unchanged set announces nothing";
    // Built over the same settings object, so it sees what save left there and nothing of the
    // first store's memory.
    QuelboWorkspacePanelVisibilityStore reloaded(defaults);
    EXPECT_TRUE(reloaded.isHidden(P::gitLog));
}

// ---- window state

class WindowStateStoreTest : public TempHomeTest {
protected:
    // Points the shared bookmarks and the projects folder at the temporary home. The fixture's
    // members are initialized before this runs, so the project path can be used here.
    void SetUp() override
    {
        QDir().mkpath(home.path() + "/Bookmark");
        QDir().mkpath(home.path() + "/Projects");
        QuelboFolderBookmarks::shared().loadArchive(QUrl::fromLocalFile(home.path() + "/Bookmark"));
        QuelboAppFolders::projectsFolderURL = QUrl::fromLocalFile(home.path() + "/Projects");
        QDir().mkpath(project);
    }
    // The folder is a static member and would outlive the fixture, carrying a deleted home into
    // the tests that follow.
    void TearDown() override { QuelboAppFolders::projectsFolderURL.reset(); }

    // Bookmarks the project folder and returns the path its state file is expected at, which is
    // Projects/, then the bookmark's project instance ID, then window-state.json. A store for a
    // folder without a bookmark has no state file, so tests that need one call this first.
    QString bookmarkProject()
    {
        QuelboFolderBookmarks::shared().createBookmark(QUrl::fromLocalFile(project));
        const auto id = QuelboFolderBookmarks::shared().bookmarkID(QUrl::fromLocalFile(project));
        return home.path() + "/Projects/" + QuelboFolderBookmarks::shared().projectInstanceID(*id).value() + "/window-state.json";
    }
    // The parent folder is made first because opening a file for writing does not create it.
    // ASSERT_TRUE needs a void function and returns from this helper alone; the calling test goes
    // on.
    void writeState(const QString &path, const QByteArray &json)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    // Returns an empty object when the content is not a JSON object, which the schema test relies
    // on. EXPECT_TRUE is used because a function with a return value cannot hold an ASSERT.
    QJsonObject readState(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QuelboSettingsStore defaults{home.path() + "/defaults.json"};
    QString project = home.path() + "/code/demo";
};

// The prefix holds the FNV-1a hash of the folder's cleaned path, so a trailing slash, "." and ".."
// do not give the same folder a second key. A missing URL hashes the text "No Project". The hash
// is printed without padding: /tmp/demo1900 gives 15 hex digits, not 16. Changing any of this
// would orphan values already stored.
TEST(WindowStateKeyTest, Fnv1aPrefixes)
{
    struct Case {
        std::optional<QUrl> url;
        const char *hash;
    };
    const Case cases[] = {
        {std::nullopt, "6578b674c8c810cf"},
        {QUrl::fromLocalFile("/tmp/hello"), "de81f836a740b7bc"},
        {QUrl::fromLocalFile("/tmp/hello/"), "de81f836a740b7bc"},
        {QUrl::fromLocalFile("/tmp/x/../hello"), "de81f836a740b7bc"},
        {QUrl::fromLocalFile("/tmp/./hello"), "de81f836a740b7bc"},
        {QUrl::fromLocalFile("/tmp/demo1900"), "86631129a3d72d5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboWorkspaceWindowStateStore::keyPrefix(c.url), QString("Quelbo.Workspace.Window.") + c.hash + ".");
    // Checks the hash function by itself, apart from how a path is turned into text.
    EXPECT_EQ(QuelboWorkspaceWindowStateStore::fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(QuelboWorkspaceWindowStateStore::fnv1a64("No Project"), 0x6578b674c8c810cfULL);
    EXPECT_EQ(QuelboWorkspaceWindowStateStore::rawValue(Key::leftContentWidth), "leftContentWidth");
    EXPECT_EQ(QuelboWorkspaceWindowStateStore::rawValue(Key::navigationForward), "navigationForward");
}

TEST_F(WindowStateStoreTest, WithoutAProjectOrBookmarkValuesLiveInTheDefaults)
{
    QuelboWorkspaceWindowStateStore noProject(std::nullopt, defaults);
    EXPECT_FALSE(noProject.stateFilePath().has_value());
    noProject.setDouble(300, Key::aiWidth);
    EXPECT_EQ(defaults.value("Quelbo.Workspace.Window.6578b674c8c810cf.aiWidth"), 300);
    // The count covers writes of the state file, not of the settings, so it stays at zero here.
    EXPECT_EQ(noProject.writeCount(), 0);

    const QUrl url = QUrl::fromLocalFile(project);
    {
        QuelboWorkspaceWindowStateStore first(url, defaults);
        EXPECT_FALSE(first.stateFilePath().has_value()) << "no bookmark record for the folder";
        // Stored as false and read back below with a default of true, so a store that took false
        // for missing would fail.
        first.setBool(false, Key::leftContentVisible);
        first.setString("tests", Key::resultsSurface);
    }
    QuelboWorkspaceWindowStateStore next(url, defaults);
    EXPECT_FALSE(next.boolValue(Key::leftContentVisible, true));
    EXPECT_EQ(next.string(Key::resultsSurface), "tests");
    // Never set, so the caller's 216 comes back.
    EXPECT_EQ(next.doubleValue(Key::leftContentWidth, 216), 216);
}

TEST_F(WindowStateStoreTest, WritesTheFileOncePerSetterAndMirrorsTheDefaults)
{
    const QString path = bookmarkProject();
    QuelboWorkspaceWindowStateStore store(QUrl::fromLocalFile(project + "/"), defaults);
    ASSERT_EQ(store.stateFilePath(), path);
    // The folder "sub" does not exist, so the path has to be cleaned as text and not by looking at
    // the disk.
    QuelboWorkspaceWindowStateStore sameFolder(QUrl::fromLocalFile(project + "/sub/.."), defaults);
    EXPECT_EQ(sameFolder.stateFilePath(), path);
    EXPECT_EQ(sameFolder.keyPrefix(), store.keyPrefix());

    store.setDouble(250.5, Key::leftContentWidth);
    store.setBool(true, Key::resultsCollapsed);
    EXPECT_EQ(store.writeCount(), 2);
    // A missing value in the batch means no entry: navigationForward does not appear among the
    // strings of the file below.
    store.setStrings({{Key::recentFiles, "[\"a.py\"]"}, {Key::navigationBack, "[]"}, {Key::navigationForward, std::nullopt}});
    EXPECT_EQ(store.writeCount(), 3) << "a batch of strings is written once";

    const QJsonObject file = readState(path);
    EXPECT_EQ(file.value("schemaVersion"), 1);
    EXPECT_EQ(file.value("numbers").toObject().value("leftContentWidth"), 250.5);
    EXPECT_EQ(file.value("booleans").toObject().value("resultsCollapsed"), true);
    EXPECT_EQ(file.value("strings").toObject(), QJsonObject({{"navigationBack", "[]"}, {"recentFiles", "[\"a.py\"]"}}));
    EXPECT_EQ(defaults.value(store.keyPrefix() + "leftContentWidth"), 250.5);
    EXPECT_EQ(defaults.value(store.keyPrefix() + "recentFiles"), "[\"a.py\"]");

    // Setting no value removes the string from the store, the settings and the file alike;
    // otherwise the settings copy would bring it back at the next read.
    store.setString(std::nullopt, Key::recentFiles);
    EXPECT_FALSE(store.string(Key::recentFiles).has_value());
    EXPECT_FALSE(defaults.contains(store.keyPrefix() + "recentFiles"));
    EXPECT_FALSE(readState(path).value("strings").toObject().contains("recentFiles"));
}

TEST_F(WindowStateStoreTest, ReadPrecedenceIsFileThenDefaultsThenCallersDefault)
{
    const QString path = bookmarkProject();
    const QString prefix = QuelboWorkspaceWindowStateStore::keyPrefix(QUrl::fromLocalFile(project));
    // The first two settings below contradict this file on purpose, and the others name keys it
    // lacks, so each expectation shows which source answered.
    writeState(path, R"({"schemaVersion": 1, "booleans": {"aiCollapsed": true, "someday": false},
                         "numbers": {"aiWidth": 240}, "strings": {"leftTopTool": "search"}, "extra": 1})");
    defaults.setValue(prefix + "aiCollapsed", false);
    defaults.setValue(prefix + "aiWidth", 999);
    defaults.setValue(prefix + "bottomHeight", 150);
    defaults.setValue(prefix + "leftBottomVisible", false);
    defaults.setValue(prefix + "resultsCollapsed", 1);
    defaults.setValue(prefix + "leftBottomTool", "bookmarks");

    QuelboWorkspaceWindowStateStore store(QUrl::fromLocalFile(project), defaults);
    EXPECT_TRUE(store.boolValue(Key::aiCollapsed, false)) << "the file wins over the defaults";
    EXPECT_EQ(store.doubleValue(Key::aiWidth, 206), 240);
    EXPECT_EQ(store.string(Key::leftTopTool), "search");
    EXPECT_EQ(store.doubleValue(Key::bottomHeight, 190), 150) << "the defaults fill what the file lacks";
    EXPECT_FALSE(store.boolValue(Key::leftBottomVisible, true)) << "a stored false is not the default";
    EXPECT_TRUE(store.boolValue(Key::resultsCollapsed, false)) << "a stored number reads as a boolean";
    EXPECT_EQ(store.string(Key::leftBottomTool), "bookmarks");
    EXPECT_TRUE(store.boolValue(Key::leftContentVisible, true)) << "neither place: the caller's default";
    EXPECT_EQ(store.doubleValue(Key::leftSlotSplit, 240), 240);
    EXPECT_FALSE(store.string(Key::selectedRightTool).has_value());

    // A setter rewrites the whole file from the parsed document, so what the store did not keep
    // while reading is gone afterwards.
    store.setDouble(230, Key::aiWidth);
    const QJsonObject saved = readState(path);
    EXPECT_EQ(saved.value("booleans").toObject().value("someday"), false) << "unknown names are written back";
    EXPECT_FALSE(saved.contains("extra")) << "only the four members are the document";
}

// A file is taken as a whole or not at all. Versions 0 and 1 are accepted, while 2 and 1.5 are
// refused; a missing section or one value of the wrong type also discards the valid aiCollapsed
// beside it.
TEST_F(WindowStateStoreTest, SchemaAndShapeDecideWhetherTheFileIsUsed)
{
    struct Case {
        const char *json;
        bool used;
        // An accepted file keeps its own version, so 0 stays 0; a refused one is replaced by a new
        // document with version 1.
        int versionAfterSave;
    };
    const Case cases[] = {
        {R"({"schemaVersion": 0, "booleans": {"aiCollapsed": true}, "numbers": {}, "strings": {}})", true, 0},
        {R"({"schemaVersion": 1, "booleans": {"aiCollapsed": true}, "numbers": {}, "strings": {}})", true, 1},
        {R"({"schemaVersion": 2, "booleans": {"aiCollapsed": true}, "numbers": {}, "strings": {}})", false, 1},
        {R"({"schemaVersion": 1, "booleans": {"aiCollapsed": true}, "strings": {}})", false, 1},
        {R"({"schemaVersion": 1.5, "booleans": {"aiCollapsed": true}, "numbers": {}, "strings": {}})", false, 1},
        {R"({"schemaVersion": 1, "booleans": {"aiCollapsed": "yes"}, "numbers": {}, "strings": {}})", false, 1},
        {R"({"schemaVersion": 1, "booleans": {"aiCollapsed": true}, "numbers": {}, "strings": [])", false, 1},
        {R"({"schemaVersion": 1, "booleans": {"aiCollapsed": true}, "numbers": {"aiWidth": "wide"}, "strings": {}})", false, 1},
        {"not json", false, 1},
        {R"([1, 2])", false, 1},
    };
    const QString path = bookmarkProject();
    for (const Case &c : cases) {
        writeState(path, c.json);
        QuelboWorkspaceWindowStateStore store(QUrl::fromLocalFile(project), defaults);
        EXPECT_EQ(store.boolValue(Key::aiCollapsed, false), c.used) << c.json;
        // Reading alone must not rewrite the file. For "not json" both sides are true, since
        // nothing parses to an object; for the version 2 file both are false, since its object is
        // still there.
        EXPECT_EQ(readState(path).isEmpty(), !QJsonDocument::fromJson(c.json).isObject()) << "untouched before a save";
        store.setDouble(200, Key::aiWidth);
        const QJsonObject saved = readState(path);
        EXPECT_EQ(saved.value("schemaVersion"), c.versionAfterSave) << c.json;
        // Saving after a refusal writes a fresh document, so the old flag must not turn up in it.
        EXPECT_EQ(saved.value("booleans").toObject().contains("aiCollapsed"), c.used) << c.json;
    }
}
