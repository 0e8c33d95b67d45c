#include "libs/platform/QuelboSetAsideNotices.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>

#include <gtest/gtest.h>

using SettingsStoreTest = TempHomeTest;

TEST_F(SettingsStoreTest, KeysWithDotsAndSlashesSurviveAReload)
{
    const QString file = home.configHome() + "/Quelbo/defaults.json";
    {
        QuelboSettingsStore defaults(file);
        defaults.setValue("Quelbo.AppTheme", "midnight");
        defaults.setValue("Quelbo.Bookmark.ab/c+d==", true);
        defaults.setValue("Quelbo.Gone", 3);
        defaults.remove("Quelbo.Gone");
    }
    QuelboSettingsStore reread(file);
    EXPECT_EQ(reread.string("Quelbo.AppTheme"), "midnight");
    EXPECT_TRUE(reread.boolean("Quelbo.Bookmark.ab/c+d=="));
    EXPECT_FALSE(reread.contains("Quelbo.Gone"));
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(SettingsStoreTest, StandardFollowsTheConfigFolderAfterReload)
{
    QuelboSettingsStore::standard().reload();
    QuelboSettingsStore::standard().setValue("Quelbo.X", "y");
    // Writes are coalesced: flush() writes now.
    EXPECT_TRUE(QuelboSettingsStore::standard().flush());
    EXPECT_TRUE(QFile::exists(home.configHome() + "/Quelbo/defaults.json"));
}

TEST_F(SettingsStoreTest, AFileThatDoesNotDecodeIsKeptAsideBeforeItIsReplaced)
{
    const QString file = home.configHome() + "/Quelbo/defaults.json";
    QDir().mkpath(home.configHome() + "/Quelbo");
    for (const QByteArray &earlier : {QByteArray("{\"Quelbo.A\": tru"), QByteArray("[1, 2]")}) {
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(earlier);
        }
        QuelboSettingsStore defaults(file);
        EXPECT_TRUE(defaults.all().isEmpty());
        defaults.setValue("Quelbo.B", 1);
        ASSERT_TRUE(defaults.flush());
    }
    // Each unreadable version has its own copy; none overwrote the other.
    QFile first(file + ".bak"), second(file + ".bak.2");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "{\"Quelbo.A\": tru");
    EXPECT_EQ(second.readAll(), "[1, 2]");
    EXPECT_EQ(QuelboSettingsStore(file).number("Quelbo.B"), 1);
}

// The user learns once that the defaults were unreadable and where the copy
// is: a copy made before anything can show it waits, and a readable file
// read again says nothing more.
TEST_F(SettingsStoreTest, ACopyKeptAsideIsToldToTheUserOnce)
{
    QuelboSetAsideNotices::setPresenter([](const QString &) {}); // notices of earlier tests
    QuelboSetAsideNotices::setPresenter({});
    const QString file = home.configHome() + "/Quelbo/defaults.json";
    QDir().mkpath(home.configHome() + "/Quelbo");
    const auto writeRaw = [&file](const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    writeRaw("{\"Quelbo.RecentProjects\": [");
    QStringList told;
    // The presenter holds this test's list: it goes with the test, however that ends.
    const auto restore = qScopeGuard([] { QuelboSetAsideNotices::setPresenter({}); });
    {
        QuelboSettingsStore defaults(file);
        QuelboSetAsideNotices::setPresenter([&told](const QString &text) { told.append(text); });
        EXPECT_EQ(told, QStringList{QStringLiteral("Quelbo couldn\u2019t read \u201cdefaults.json\u201d and started it over. "
                                                  "The unreadable file was kept as \u201c%1\u201d.")
                                       .arg(file + ".bak")});
        defaults.setValue("Quelbo.B", 1);
        ASSERT_TRUE(defaults.flush());
        defaults.reload();
        EXPECT_EQ(told.size(), 1) << "a readable file is not told about";
    }
    writeRaw("not json");
    QuelboSettingsStore again(file);
    ASSERT_EQ(told.size(), 2) << "a later copy is told as it happens";
    EXPECT_TRUE(told[1].contains(file + ".bak.2"));
}

TEST_F(SettingsStoreTest, ABurstOfChangesIsWrittenWholeAndAFailedWriteIsReported)
{
    const QString file = home.configHome() + "/Quelbo/defaults.json";
    {
        QuelboSettingsStore defaults(file);
        for (int i = 0; i < 200; ++i)
            defaults.setValue(QStringLiteral("Quelbo.Key%1").arg(i), i);
        // Nothing is lost when the instance goes before its writer ran.
    }
    QuelboSettingsStore reread(file);
    EXPECT_EQ(reread.all().size(), 200);
    EXPECT_EQ(reread.number("Quelbo.Key199"), 199);

    // A folder that cannot exist (its parent is a file) cannot take the file.
    QFile blocker(home.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QuelboSettingsStore unwritable(home.path() + "/not-a-folder/defaults.json");
    unwritable.setValue("Quelbo.X", true);
    EXPECT_FALSE(unwritable.flush());
    ASSERT_TRUE(unwritable.lastWriteError().has_value());
    EXPECT_TRUE(unwritable.lastWriteError()->contains("not-a-folder"));
    EXPECT_TRUE(unwritable.boolean("Quelbo.X"));
}
