#include "libs/platform/QuelboProjectTrust.h"
#include "libs/platform/QuelboStateFile.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using ProjectTrustTest = TempHomeTest;

// The store is read once and then only looked at: every way it can change
// under a running process must still be seen by the next question.
TEST_F(ProjectTrustTest, EachAnswerFollowsTheStoreAsItStandsNow)
{
    const QString project = home.path() + QStringLiteral("/project");
    ASSERT_TRUE(QDir().mkpath(project));
    const QString store = QuelboProjectTrust::storePath();
    const auto listing = [](const QStringList &folders) {
        QByteArray json = "{\"trustedFolders\": [";
        for (qsizetype i = 0; i < folders.size(); ++i)
            json += (i ? ", \"" : "\"") + folders[i].toUtf8() + '"';
        return json + "]}";
    };

    EXPECT_FALSE(QuelboProjectTrust::isTrusted(project));
    ASSERT_TRUE(QuelboProjectTrust::trust(project).has_value());
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(project));

    // Replaced by a file that no longer lists the folder (as another
    // process would write it).
    ASSERT_TRUE(QuelboStateFile::write(store, listing({home.path() + QStringLiteral("/other")})).has_value());
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(project));

    // Written in place, the same file, listing it again.
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(listing({QuelboProjectTrust::canonicalFolder(project)}));
    }
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(project));

    // Made writable by others: no longer believed, whatever it lists; and
    // believed again once it is the owner's alone.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(store, ownerOnly | QFileDevice::WriteGroup));
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(project));
    ASSERT_TRUE(QFile::setPermissions(store, ownerOnly));
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(project));

    ASSERT_TRUE(QFile::remove(store));
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(project));
}
