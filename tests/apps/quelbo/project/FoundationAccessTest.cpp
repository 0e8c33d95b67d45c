/*
 * Runs the catalog store end to end against the real bookmark store and projects folder, with its
 * files under the test's home path. Folder setup has to come first, because the catalog is built
 * on the projects folder it provides. A folder is then bookmarked and recorded as opened, and its
 * instance identifier leads back to a workspace directory.
 */
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/project/QuelboProjectStorage.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using FoundationAccessTest = TempHomeTest;

TEST_F(FoundationAccessTest, CatalogUsesTheRealBookmarkStoreAndProjectsFolder)
{
    // The folder URL is static and outlives a test, so it is cleared here and again at the end.
    // While it is unset, workspaceDirectory has no folder to build on and gives no value.
    QuelboAppFolders::projectsFolderURL.reset();
    EXPECT_FALSE(QuelboProjectStorage::workspaceDirectory("x").has_value());
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    const auto projects = QuelboProjectStorage::projectsFolder();
    ASSERT_TRUE(projects.has_value());

    QDir().mkpath(home.path() + "/Bookmark");
    QuelboFolderBookmarks::shared().loadArchive(QUrl::fromLocalFile(home.path() + "/Bookmark"));
    const QString folder = home.path() + "/code/demo";
    QDir().mkpath(folder);
    const auto bookmarkID = QuelboFolderBookmarks::shared().createBookmark(QUrl::fromLocalFile(folder));
    ASSERT_TRUE(bookmarkID.has_value());

    QuelboProjectCatalogStore catalog(projects, QuelboProjectStorage::bookmarkAccess());
    catalog.recordOpenedProject(*bookmarkID, folder, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(catalog.document().projects.size(), 1);
    const auto instanceID = QuelboFolderBookmarks::shared().projectInstanceID(*bookmarkID);
    ASSERT_TRUE(instanceID.has_value());
    EXPECT_EQ(catalog.document().projects[0].projectInstanceID, *instanceID);
    EXPECT_EQ(catalog.document().projects[0].displayName, "demo");
    EXPECT_TRUE(QFile::exists(*projects + "/catalog.json"));

    const auto directory = QuelboProjectStorage::workspaceDirectory(*instanceID);
    ASSERT_TRUE(directory.has_value());
    // Both sides are cleaned so that a doubled or trailing slash can't fail the comparison.
    EXPECT_EQ(QDir::cleanPath(*directory), QDir::cleanPath(*projects + "/" + *instanceID));
    QuelboAppFolders::projectsFolderURL.reset();
}
