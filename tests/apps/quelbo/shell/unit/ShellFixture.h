#pragma once

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/project/QuelboProjectCatalogStore.h"
#include "apps/quelbo/project/QuelboProjectStorage.h"
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"
#include "../../project/ProjectStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

// A temporary home laid out as at a first launch, with a recent-projects
// store of its own over a fresh catalog.
class ShellTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        QuelboSettingsStore::standard().reload();
        QuelboAppFolders::resetState();
        // Only the folders the project stores use; the whole layout copies
        // every shipped example and takes seconds.
        const QString support = home.path() + "/support";
        QDir().mkpath(support + "/Bookmark");
        QDir().mkpath(support + "/Projects");
        QuelboAppFolders::appSupportFolderURL = QUrl::fromLocalFile(support + "/");
        QuelboAppFolders::bookmarkFolderURL = QUrl::fromLocalFile(support + "/Bookmark/");
        QuelboAppFolders::projectsFolderURL = QUrl::fromLocalFile(support + "/Projects/");
        QuelboFolderBookmarks::shared().loadArchive(*QuelboAppFolders::bookmarkFolderURL);
        catalog = std::make_unique<QuelboProjectCatalogStore>(QuelboProjectStorage::projectsFolder(),
                                                              QuelboProjectStorage::bookmarkAccess());
        recent = std::make_unique<QuelboRecentProjectStore>(*catalog);
    }
    void TearDown() override
    {
        recent.reset();
        catalog.reset();
        QuelboAppFolders::resetState();
    }

    QString makeFolder(const QString &relative)
    {
        const QString path = QDir::cleanPath(home.path() + "/" + relative);
        QDir().mkpath(path);
        return path;
    }
    static constexpr auto writeFile = &ProjectStoreTest::writeFile;
    static constexpr auto readFile = &ProjectStoreTest::readFile;

    std::unique_ptr<QuelboProjectCatalogStore> catalog;
    std::unique_ptr<QuelboRecentProjectStore> recent;
};
