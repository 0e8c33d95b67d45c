/*
 * Exercises the list of recently opened projects, which lives both in a catalog over the Projects
 * folder and in an array in the settings. Each test builds a catalog, hands it to a store, opens
 * or removes folders, and then compares the visible paths, the stored ids or the number of change
 * signals. Building a second catalog and store within a test plays the part of a restart. Some
 * tests create bookmarks directly, to get a state that the store did not make itself.
 */
#include "ProjectStoreFixture.h"

#include "apps/quelbo/foundation/QuelboOutlineItem.h"
#include "apps/quelbo/project/QuelboProjectCatalogStore.h"
#include "apps/quelbo/project/QuelboProjectStorage.h"
#include "apps/quelbo/project/QuelboRecentProjectStore.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

class RecentProjectsTest : public ProjectStoreTest {
protected:
    // A fresh catalog over this test's Projects folder, as a new process sees it.
    std::unique_ptr<QuelboProjectCatalogStore> newCatalog()
    {
        return std::make_unique<QuelboProjectCatalogStore>(QuelboProjectStorage::projectsFolder(),
                                                           QuelboProjectStorage::bookmarkAccess());
    }
    static QStringList paths(const QList<QuelboRecentProject> &projects)
    {
        QStringList list;
        for (const auto &p : projects)
            list << p.url;
        return list;
    }
    static QStringList storedIDs()
    {
        QStringList list;
        // Reads the settings without going through the store, so comparing this with bookmarkIDs()
        // shows that the saved list and the one in memory agree.
        for (const QJsonValue v : QuelboSettingsStore::standard().value(QuelboRecentProjectStore::defaultsKey).toArray())
            list << v.toString();
        return list;
    }
};

int countPosts(QSignalSpy &spy) { return int(spy.count()); }

} // namespace

TEST_F(RecentProjectsTest, OrderAfterReopeningSurvivesARestart)
{
    const QString a = makeFolder("code/A");
    const QString b = makeFolder("code/B");
    {
        // The inner scope destroys this store and catalog before the second pair is built, so the
        // order checked at the end has to outlive both.
        auto catalog = newCatalog();
        QuelboRecentProjectStore store(*catalog);
        QSignalSpy posted(&store, &QuelboRecentProjectStore::changed);
        const QString idA = store.noteOpened(a);
        store.noteOpened(b);
        // A trailing slash names the same folder: the id is reused and A moves ahead of B instead
        // of being listed twice.
        EXPECT_EQ(store.noteOpened(a + "/"), idA);
        EXPECT_EQ(paths(store.recentProjects()), (QStringList{a, b}));
        EXPECT_EQ(storedIDs(), store.bookmarkIDs());
        // Reopening a known project also posts, so three calls give three signals.
        EXPECT_EQ(countPosts(posted), 3);
    }
    auto catalog = newCatalog();
    QuelboRecentProjectStore restarted(*catalog);
    EXPECT_EQ(paths(restarted.recentProjects()), (QStringList{a, b}));
}

TEST_F(RecentProjectsTest, CatalogWinsOverADifferentDefaultsList)
{
    const QString a = makeFolder("code/A");
    const QString b = makeFolder("code/B");
    {
        auto catalog = newCatalog();
        QuelboRecentProjectStore store(*catalog);
        store.noteOpened(a);
    }
    // Bookmarked directly and not through noteOpened, so the catalog has no record of B when the
    // next store is built.
    const QString idB = QuelboFolderBookmarks::shared().createBookmark(QUrl::fromLocalFile(b)).value();
    // The defaults list now names only B; the catalog imports it as older than A.
    QuelboSettingsStore::standard().setValue(QuelboRecentProjectStore::defaultsKey, QJsonArray{idB, idB});
    auto catalog = newCatalog();
    QuelboRecentProjectStore store(*catalog);
    // A is not in the settings array and B was not in the catalog, so finding both shows that the
    // two sources are merged. The doubled idB gives one entry.
    EXPECT_EQ(paths(store.recentProjects()), (QStringList{b, a}));

    // Without a usable catalog the defaults list is used alone, de-duplicated.
    QuelboAppFolders::projectsFolderURL.reset();
    QuelboProjectCatalogStore noCatalog(std::nullopt, QuelboProjectStorage::bookmarkAccess());
    QuelboRecentProjectStore alone(noCatalog);
    // A is absent here, which shows that its entry above came from the catalog.
    EXPECT_EQ(alone.bookmarkIDs(), QStringList{idB});
}

TEST_F(RecentProjectsTest, MissingFoldersHideAndRemovalForgets)
{
    const QString a = makeFolder("code/A");
    const QString b = makeFolder("code/B");
    auto catalog = newCatalog();
    QuelboRecentProjectStore store(*catalog);
    const QString idA = store.noteOpened(a);
    const QString idB = store.noteOpened(b);
    // Deleting the folder hides A from recentProjects() but leaves its id in the list; forgetting
    // a project takes a call to remove().
    QDir(a).removeRecursively();
    EXPECT_EQ(paths(store.recentProjects()), QStringList{b});
    EXPECT_EQ(store.bookmarkIDs(), (QStringList{idB, idA}));
    store.remove(idB);
    EXPECT_EQ(store.bookmarkIDs(), QStringList{idA});
    EXPECT_EQ(storedIDs(), QStringList{idA});
    // Removal has to reach the catalog too, or a restart could bring B back from there. The one
    // record left is A's.
    EXPECT_TRUE(catalog->bookmarkedRecords().size() == 1);
}

TEST_F(RecentProjectsTest, ContainingProjectIsTheInnermost)
{
    const QString outer = makeFolder("u/p");
    const QString inner = makeFolder("u/p/sub");
    // "u/p2" begins with the text "u/p" without lying inside it, so a match on the bare string
    // prefix would fail the check below.
    const QString sibling = makeFolder("u/p2");
    auto catalog = newCatalog();
    QuelboRecentProjectStore store(*catalog);
    // The inner project is opened first, which makes the outer one more recent. Taking the first
    // match in recency order would then return outer for a file in inner.
    store.noteOpened(inner);
    store.noteOpened(outer);
    EXPECT_EQ(store.project(inner + "/a.py")->url, inner);
    EXPECT_EQ(store.project(outer + "/a.py")->url, outer);
    EXPECT_FALSE(store.project(sibling + "/a.py").has_value());
    // Unknown ids are skipped and the order asked for is kept: index 1 is inner, the older one, so
    // it comes out first although outer is more recent.
    const auto restored = store.projects({"unknown", store.bookmarkIDs()[1], store.bookmarkIDs()[0]});
    EXPECT_EQ(paths(restored), (QStringList{inner, outer}));
}

TEST_F(RecentProjectsTest, UnbookmarkableFolderResolvesFromItsIdentifier)
{
    const QString folder = makeFolder("code/plain");
    // The folder is never opened or bookmarked here, so the path has to be recovered from the
    // identifier alone.
    const QString id = QuelboFolderBookmarks::derivedIdentifier(QUrl::fromLocalFile(folder));
    auto catalog = newCatalog();
    QuelboRecentProjectStore store(*catalog);
    EXPECT_EQ(store.resolvedURL(id), folder);
    EXPECT_FALSE(store.resolvedURL("not base64 ***").has_value());
}

TEST_F(RecentProjectsTest, StarterProjectsRegisterOnceAndRetiredOnesGo)
{
    const QString retired = makeFolder("Documents/Quelbo Projects/03_Quiz_Python");
    // Same folder name in another place: it must stay, so the name alone does not mark a project
    // as retired.
    const QString keptSameName = makeFolder("elsewhere/03_Quiz_Python");
    const QString first = makeFolder("Documents/Quelbo Projects/Hello");
    const QString second = makeFolder("Documents/Quelbo Projects/Games");
    auto catalog = newCatalog();
    QuelboRecentProjectStore store(*catalog);
    store.noteOpened(retired);
    store.noteOpened(keptSameName);
    // The newest comes first, so index 1 is the folder opened before keptSameName.
    const QString idRetired = store.bookmarkIDs()[1];
    store.registerStarterProjects({first, second});
    // Starter projects go in front of what was there, in the order they were passed.
    EXPECT_EQ(paths(store.recentProjects()), (QStringList{first, second, keptSameName}));
    EXPECT_FALSE(store.bookmarkIDs().contains(idRetired));
    EXPECT_EQ(QuelboSettingsStore::standard().number(QuelboRecentProjectStore::starterProjectsVersionKey), 5);

    // This removes first. The second registration must not add it again, so a starter project that
    // was taken off the list stays off.
    store.remove(store.bookmarkIDs()[0]);
    store.registerStarterProjects({first, second});
    EXPECT_EQ(paths(store.recentProjects()), (QStringList{second, keptSameName}));
}

TEST_F(RecentProjectsTest, LegacyImportRunsOnlyOnAnEmptyList)
{
    const QString a = makeFolder("code/A");
    // The bookmark is known but the store's list is still empty, which is the state the import
    // needs.
    const QString idA = QuelboFolderBookmarks::shared().createBookmark(QUrl::fromLocalFile(a)).value();
    const QString sidebar = makeFolder("Sidebar");
    QuelboOutlineItem item;
    item.id = idA;
    item.name = "A";
    item.type = QuelboOutlineItemType::mtFolder;
    item.url = QUrl::fromLocalFile(a);
    // An item whose bookmark the store does not know is skipped.
    QuelboOutlineItem stranger;
    stranger.id = "unknown-id";
    stranger.name = "gone";
    stranger.type = QuelboOutlineItemType::mtFolder;
    writeFile(sidebar + "/folders3.json", QJsonDocument(QJsonArray{item.toJson(), stranger.toJson()}).toJson());
    auto catalog = newCatalog();
    QuelboRecentProjectStore store(*catalog);
    QSignalSpy posted(&store, &QuelboRecentProjectStore::changed);
    store.importLegacyFolders(sidebar);
    EXPECT_EQ(store.bookmarkIDs(), QStringList{idA});
    // The whole import posts once.
    EXPECT_EQ(countPosts(posted), 1);
    EXPECT_EQ(storedIDs(), store.bookmarkIDs());

    store.noteOpened(makeFolder("code/B"));
    const QStringList before = store.bookmarkIDs();
    // noteOpened has posted as well; without clearing, its signal would be counted against the
    // second import.
    posted.clear();
    store.importLegacyFolders(sidebar);
    EXPECT_EQ(store.bookmarkIDs(), before);
    EXPECT_EQ(countPosts(posted), 0);
}
