#include "libs/utilities/QuelboFileUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ZoFSUtilityTest : public ::testing::Test {
protected:
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(dir.filePath(name)); }
    void touch(const QString &name, const QByteArray &content = "x")
    {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray read(const QUrl &url)
    {
        QFile file(url.toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ZoFSUtilityTest, UniqueNameCountsUpBeforeTheLastExtension)
{
    touch("report.txt");
    touch("report_1.txt");
    touch("archive.tar.gz");
    touch("Makefile");
    touch(".env");
    QDir().mkdir(dir.filePath("folder"));
    const std::pair<QString, QString> cases[] = {
        {"free.txt", "free.txt"},
        {"report.txt", "report_2.txt"},
        {"archive.tar.gz", "archive.tar_1.gz"},
        {"Makefile", "Makefile_1"},
        {".env", ".env_1"},
        {"folder", "folder_1"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(ZoFSUtility::zo_unique_file_url(url(name)), url(expected)) << name.toStdString();
}

TEST_F(ZoFSUtilityTest, DuplicateCopiesFilesAndFoldersBesideThem)
{
    touch("notes.md", "hello");
    touch("pkg/a.py", "a");
    touch("pkg/sub/b.py", "b");

    const auto file = ZoFSUtility::zo_duplicate(url("notes.md"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file, url("notes_1.md"));
    EXPECT_EQ(read(*file), "hello");

    const auto folder = ZoFSUtility::zo_duplicate(url("pkg"));
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, url("pkg_1"));
    EXPECT_EQ(read(url("pkg_1/sub/b.py")), "b");
    EXPECT_EQ(read(url("pkg_1/a.py")), "a");
}

TEST_F(ZoFSUtilityTest, DuplicateFailures)
{
    const auto noUrl = ZoFSUtility::zo_duplicate(std::nullopt);
    ASSERT_FALSE(noUrl.has_value());
    const auto *generic = std::get_if<ZoGenericError>(&noUrl.error());
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->message, "missing url");

    const auto missing = ZoFSUtility::zo_duplicate(url("ghost.txt"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(std::holds_alternative<ZoPlatformError>(missing.error()));
    EXPECT_FALSE(QFile::exists(dir.filePath("ghost.txt")));
}

TEST_F(ZoFSUtilityTest, DeleteAndRename)
{
    EXPECT_TRUE(ZoFSUtility::zo_delete_file_url(url("ghost.txt")).has_value());
    touch("tree/leaf.txt");
    EXPECT_TRUE(ZoFSUtility::zo_delete_file_url(url("tree")).has_value());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));

    touch("old.txt", "content");
    touch("taken.txt", "keep");
    EXPECT_TRUE(ZoFSUtility::zo_rename_file_url(url("old.txt"), "new.txt").has_value());
    EXPECT_EQ(read(url("new.txt")), "content");
    EXPECT_FALSE(QFile::exists(dir.filePath("old.txt")));

    // Never over an existing item, never out of the folder.
    EXPECT_FALSE(ZoFSUtility::zo_rename_file_url(url("new.txt"), "taken.txt").has_value());
    EXPECT_EQ(read(url("taken.txt")), "keep");
    EXPECT_FALSE(ZoFSUtility::zo_rename_file_url(url("new.txt"), "../escaped.txt").has_value());
    EXPECT_FALSE(ZoFSUtility::zo_rename_file_url(url("ghost.txt"), "x.txt").has_value());
}

} // namespace
