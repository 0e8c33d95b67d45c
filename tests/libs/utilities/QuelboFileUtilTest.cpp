#include "libs/utilities/QuelboFileUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QuelboFileUtilTest : public ::testing::Test {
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

TEST_F(QuelboFileUtilTest, UniqueNameCountsUpBeforeTheLastExtension)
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
        EXPECT_EQ(QuelboFileUtil::uniqueFileUrl(url(name)), url(expected)) << name.toStdString();
}

TEST_F(QuelboFileUtilTest, UniqueNameIsTheFirstFreeOne)
{
    for (const char *taken : {"notes.txt", "notes_1.txt", "notes_2.txt", "run_1", "archive.tar.gz", ".env"})
        touch(taken);
    const struct {
        const char *wanted;
        const char *result;
    } cases[] = {
        {"free.txt", "free.txt"},
        {"notes.txt", "notes_3.txt"},
        {"notes_1.txt", "notes_1_1.txt"}, // the number goes after the whole base name
        {"run_1", "run_1_1"},
        {"archive.tar.gz", "archive.tar_1.gz"},
        {".env", ".env_1"},
    };
    for (const auto &c : cases) {
        const auto url = QuelboFileUtil::uniqueFileUrl(QUrl::fromLocalFile(dir.path() + "/" + c.wanted));
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toLocalFile(), dir.path() + "/" + c.result) << c.wanted;
    }
}

TEST_F(QuelboFileUtilTest, DuplicateCopiesFilesAndFoldersBesideThem)
{
    touch("notes.md", "hello");
    touch("pkg/a.py", "a");
    touch("pkg/sub/b.py", "b");

    const auto file = QuelboFileUtil::duplicateItem(url("notes.md"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file, url("notes_1.md"));
    EXPECT_EQ(read(*file), "hello");

    const auto folder = QuelboFileUtil::duplicateItem(url("pkg"));
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, url("pkg_1"));
    EXPECT_EQ(read(url("pkg_1/sub/b.py")), "b");
    EXPECT_EQ(read(url("pkg_1/a.py")), "a");
}

TEST_F(QuelboFileUtilTest, DuplicateFailures)
{
    const auto noUrl = QuelboFileUtil::duplicateItem(std::nullopt);
    ASSERT_FALSE(noUrl.has_value());
    const auto *generic = std::get_if<QuelboGenericError>(&noUrl.error());
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->message, "missing url");

    const auto missing = QuelboFileUtil::duplicateItem(url("ghost.txt"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(std::holds_alternative<QuelboPlatformError>(missing.error()));
    EXPECT_FALSE(QFile::exists(dir.filePath("ghost.txt")));
}

TEST_F(QuelboFileUtilTest, DeleteAndRename)
{
    EXPECT_TRUE(QuelboFileUtil::deleteItem(url("ghost.txt")).has_value());
    touch("tree/leaf.txt");
    EXPECT_TRUE(QuelboFileUtil::deleteItem(url("tree")).has_value());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));

    touch("old.txt", "content");
    touch("taken.txt", "keep");
    EXPECT_TRUE(QuelboFileUtil::renameItem(url("old.txt"), "new.txt").has_value());
    EXPECT_EQ(read(url("new.txt")), "content");
    EXPECT_FALSE(QFile::exists(dir.filePath("old.txt")));

    // Never over an existing item, never out of the folder.
    EXPECT_FALSE(QuelboFileUtil::renameItem(url("new.txt"), "taken.txt").has_value());
    EXPECT_EQ(read(url("taken.txt")), "keep");
    EXPECT_FALSE(QuelboFileUtil::renameItem(url("new.txt"), "../escaped.txt").has_value());
    EXPECT_FALSE(QuelboFileUtil::renameItem(url("ghost.txt"), "x.txt").has_value());
}

} // namespace
