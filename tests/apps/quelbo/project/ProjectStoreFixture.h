/*
 * Gives project store tests a home of their own and small helpers for folders and files. Setup
 * reloads the settings, resets the folder state and builds the folders again before it loads the
 * bookmark archive from the temporary home; teardown resets the folder state once more, so nothing
 * of it carries over to the next test.
 */
#pragma once

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// A temporary home with the Application Support layout, a fresh bookmark
// archive and empty user defaults, as a first launch sees them.
class ProjectStoreTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        QuelboSettingsStore::standard().reload();
        QuelboAppFolders::resetState();
        ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
        QDir().mkpath(home.path() + "/Bookmark");
        QuelboFolderBookmarks::shared().loadArchive(QUrl::fromLocalFile(home.path() + "/Bookmark"));
    }
    void TearDown() override { QuelboAppFolders::resetState(); }

    QString makeFolder(const QString &relative)
    {
        const QString path = home.path() + "/" + relative;
        QDir().mkpath(path);
        return QDir::cleanPath(path);
    }
public:
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
