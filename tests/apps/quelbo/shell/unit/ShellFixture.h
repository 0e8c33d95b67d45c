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
        QuelboUserDefaults::standard().reload();
        KelUrlUtility::resetState();
        // Only the folders the project stores use; the whole layout copies
        // every shipped example and takes seconds.
        const QString support = home.path() + "/support";
        QDir().mkpath(support + "/Bookmark");
        QDir().mkpath(support + "/Projects");
        KelUrlUtility::appSupportFolderURL = QUrl::fromLocalFile(support + "/");
        KelUrlUtility::bookmarkFolderURL = QUrl::fromLocalFile(support + "/Bookmark/");
        KelUrlUtility::projectsFolderURL = QUrl::fromLocalFile(support + "/Projects/");
        KelBookmark::shared().loadArchive(*KelUrlUtility::bookmarkFolderURL);
        catalog = std::make_unique<QuelboProjectCatalogStore>(QuelboProjectFoundationAccess::projectsFolder(),
                                                              QuelboProjectFoundationAccess::bookmarkAccess());
        recent = std::make_unique<QuelboRecentProjectStore>(*catalog);
    }
    void TearDown() override
    {
        recent.reset();
        catalog.reset();
        KelUrlUtility::resetState();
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
