/*
 * Checks that user defaults reach their file and come back unchanged through a second instance,
 * and that the shared instance writes under the current config folder once it is reloaded.
 */
#include "libs/platform/QuelboUserDefaults.h"
#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

using UserDefaultsTest = TempHomeTest;

TEST_F(UserDefaultsTest, KeysWithDotsAndSlashesSurviveAReload)
{
    const QString file = home.configHome() + "/Quelbo/defaults.json";
    {
        QuelboUserDefaults defaults(file);
        defaults.setValue("Quelbo.AppTheme", "midnight");
        defaults.setValue("Quelbo.Bookmark.ab/c+d==", true);
        defaults.setValue("Quelbo.Gone", 3);
        defaults.remove("Quelbo.Gone");
    }
    // The first instance is gone by now, so these values can only come from the file.
    QuelboUserDefaults reread(file);
    EXPECT_EQ(reread.string("Quelbo.AppTheme"), "midnight");
    EXPECT_TRUE(reread.boolean("Quelbo.Bookmark.ab/c+d=="));
    EXPECT_FALSE(reread.contains("Quelbo.Gone"));
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(UserDefaultsTest, StandardFollowsTheConfigFolderAfterReload)
{
    QuelboUserDefaults::standard().reload();
    // No flush follows: the file has to exist by the time setValue() returns.
    QuelboUserDefaults::standard().setValue("Quelbo.X", "y");
    EXPECT_TRUE(QFile::exists(home.configHome() + "/Quelbo/defaults.json"));
}
