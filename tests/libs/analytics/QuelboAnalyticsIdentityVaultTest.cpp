/*
 * Tests how user and installation identifiers are kept in the desktop's Secret Service through the
 * vault. The fixture tests talk to a real service under a name unique to each test and clean up
 * their entries afterwards. Identities resolve through preferences, the vault and, for
 * installations, a file, so tests swap in fresh preferences to see what the other places supply.
 * The last test starts this same program again without a session bus to cover the case where no
 * service answers.
 */
#include "AnalyticsTestSupport.h"

#include "libs/analytics/QuelboAnalyticsIdentity.h"
#include "libs/platform/QuelboSecretStore.h"
#include "support/AwaitFuture.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

namespace {
class QuelboAnalyticsIdentityVaultTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Just the unavailable error counts as a missing service; an absent probe entry is fine. A
        // fatal failure in SetUp makes GoogleTest skip the test body.
        if (awaitFuture(QuelboSecretStore::read(service, QStringLiteral("probe"))).error() == QuelboSecretStoreError::unavailable)
            FAIL() << "needs a Secret Service: run under make test (D-Bus session with gnome-keyring)";
    }
    void TearDown() override
    {
        // The keyring outlives the process, so both entries would otherwise pile up under a new
        // service name on every run.
        for (const auto &account : {QuelboAnalyticsUserIdentity::key, QuelboAnalyticsInstallationIdentity::key})
            awaitFuture(QuelboSecretStore::remove(service, account));
    }
    // The identities continue on this object's thread (the main thread).
    QObject context;
    // Tests run in parallel against one keyring: a service of this test's own.
    const QString service = QStringLiteral("com.mivra.analytics.test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};
}

TEST_F(QuelboAnalyticsIdentityVaultTest, IdentifiersLiveInTheSecretServiceUnderTheConfiguredService)
{
    SecretStoreAnalyticsIdentityVault vault(QStringLiteral("com.mivra.analytics"));
    // Replaces the service name given to the constructor. Reading the store directly under the new
    // name below proves that the vault really uses it.
    vault.setSecretService(service);
    MemoryAnalyticsStore preferences;
    QuelboAnalyticsUserIdentity user(preferences, vault, [] { return QUuid::createUuid(); });
    auto resolved = awaitFuture(user.resolve(std::nullopt, &context));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(awaitFuture(vault.keychainString(QuelboAnalyticsUserIdentity::key)), *resolved);
    EXPECT_EQ(awaitFuture(QuelboSecretStore::read(service, QuelboAnalyticsUserIdentity::key)), resolved->toUtf8());

    // With the preferences gone the Secret Service still gives the same user.
    MemoryAnalyticsStore freshPreferences;
    // The generator returns a random UUID, so getting the earlier identifier back means it was
    // found and not made again.
    QuelboAnalyticsUserIdentity fresh(freshPreferences, vault, [] { return QUuid::createUuid(); });
    EXPECT_EQ(awaitFuture(fresh.resolve(std::nullopt, &context)), *resolved);

    // Rotation must reach the Secret Service; resolution then prefers it over the file.
    auto storage = *FileAnalyticsIdentityStorage::make(QStringLiteral("com.quelbo.macOS"));
    QuelboAnalyticsInstallationIdentity installation(preferences, storage, vault, [] { return QUuid::createUuid(); });
    auto first = awaitFuture(installation.resolve(&context));
    ASSERT_TRUE(first);
    // rotate() must give a new identifier and store it in the vault before its future finishes, as
    // the next read expects it there.
    auto rotated = awaitFuture(installation.rotate(&context));
    ASSERT_TRUE(rotated);
    EXPECT_NE(*rotated, *first);
    EXPECT_EQ(awaitFuture(vault.keychainString(QuelboAnalyticsInstallationIdentity::key)), *rotated);
    QuelboAnalyticsInstallationIdentity freshInstallation(freshPreferences, storage, vault, [] { return QUuid::createUuid(); });
    EXPECT_EQ(awaitFuture(freshInstallation.resolve(&context)), *rotated);
}

TEST_F(QuelboAnalyticsIdentityVaultTest, UnreadableSecretsCountAsAbsent)
{
    SecretStoreAnalyticsIdentityVault vault(service);
    // Nothing has been written yet, so this covers the plain missing entry before the unreadable
    // one.
    EXPECT_FALSE(awaitFuture(vault.keychainString(QuelboAnalyticsUserIdentity::key)));
    // Written past the vault, whose own setter takes text. The bytes ff and fe can never occur in
    // valid UTF-8, so decoding must fail and the entry reads as absent.
    ASSERT_TRUE(awaitFuture(QuelboSecretStore::write(service, QuelboAnalyticsUserIdentity::key, QByteArray("\xff\xfe not utf-8"))));
    EXPECT_FALSE(awaitFuture(vault.keychainString(QuelboAnalyticsUserIdentity::key)));
    // A stored value that is not a version-4 UUID is skipped and a new one made.
    ASSERT_TRUE(awaitFuture(QuelboSecretStore::write(service, QuelboAnalyticsUserIdentity::key, "00000000-0000-0000-0000-000000000000")));
    MemoryAnalyticsStore preferences;
    QuelboAnalyticsUserIdentity user(preferences, vault, [] { return QUuid::createUuid(); });
    auto resolved = awaitFuture(user.resolve(std::nullopt, &context));
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(isVersion4UUID(*resolved));
    // The replacement is also written back, so the unusable value does not stay in the store.
    EXPECT_EQ(awaitFuture(vault.keychainString(QuelboAnalyticsUserIdentity::key)), *resolved);
}

// Run in a child process whose session bus does not exist, since a process
// keeps the bus connection it made first.
TEST(QuelboAnalyticsIdentityVaultNoServiceTest, WritesAreQuietNoOpsSoRotationSucceeds)
{
    // This branch is the child's half. It returns before the launch code below, without which each
    // child would start another.
    if (qEnvironmentVariableIsSet("QUELBO_TEST_NO_SECRET_SERVICE")) {
        TempHome home;
        SecretStoreAnalyticsIdentityVault vault(QStringLiteral("com.mivra.analytics.test"));
        QObject context;
        // The write reports success although nothing is kept, as the empty read after it shows.
        // Rotation relies on that, since a reported failure would stop it.
        EXPECT_TRUE(awaitFuture(vault.setSecretString(QStringLiteral("value"), QuelboAnalyticsUserIdentity::key)));
        EXPECT_FALSE(awaitFuture(vault.keychainString(QuelboAnalyticsUserIdentity::key)));
        MemoryAnalyticsStore preferences;
        QuelboAnalyticsInstallationIdentity installation(preferences, *FileAnalyticsIdentityStorage::make(QStringLiteral("com.quelbo.macOS")),
                                               vault, [] { return QUuid::createUuid(); });
        ASSERT_TRUE(awaitFuture(installation.resolve(&context)));
        EXPECT_TRUE(awaitFuture(installation.rotate(&context)));
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child looks at whether this variable is set, not at its value.
    env.insert(QStringLiteral("QUELBO_TEST_NO_SECRET_SERVICE"), QStringLiteral("1"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/quelbo-test-bus"));
    // Removes the X11 display through which D-Bus libraries could otherwise autolaunch a session
    // bus.
    env.remove(QStringLiteral("DISPLAY"));
    child.setProcessEnvironment(env);
    // Merges stderr into stdout, so the failure messages below show all that the child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter repeats this test's suite and name as text, so renaming the test means changing
    // it here too.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=QuelboAnalyticsIdentityVaultNoServiceTest.WritesAreQuietNoOpsSoRotationSucceeds")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // GoogleTest also exits with 0 when a filter matches nothing, so the output must show that one
    // test really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
