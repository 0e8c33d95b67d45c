/*
 * Runs the start-up step that configures the analytics library against a loopback fixture and
 * checks what reaches the application's log. Each configuration test installs a LogCapture before
 * it calls configureAnalytics(), because the lines of interest are written during or soon after
 * that call. The cases cover a blank key, a full configuration followed by a refused second one,
 * and a key read from the settings store.
 */
#include "tests/libs/analytics/AnalyticsTestSupport.h"

#include "apps/quelbo/feedback/QuelboAnalyticsStartup.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"
#include "support/TempHome.h"

#include <QMutex>

#include <gtest/gtest.h>

namespace {
// The application's log lines, with their levels, while the test runs.
class LogCapture {
public:
    // The observer holds this object's address, so the destructor has to clear it before the list
    // goes. The prefix filter keeps unrelated application lines out, which lets a test compare the
    // whole list exactly.
    LogCapture()
    {
        ALog().setObserver([this](const QuelboLogEntry &entry) {
            QMutexLocker l(&lock_);
            if (entry.message.startsWith(QLatin1String("[MivraLite]")))
                lines_.append({entry.level, entry.message});
        });
    }
    ~LogCapture() { ALog().setObserver(std::nullopt); }
    QList<QPair<QuelboLogLevel, QString>> lines() const
    {
        QMutexLocker l(&lock_);
        return lines_;
    }

private:
    // Mutable so that the const lines() can lock it; a line may be appended while a test reads.
    mutable QMutex lock_;
    QList<QPair<QuelboLogLevel, QString>> lines_;
};

class QuelboAnalyticsStartupTest : public TempHomeTest, public LoopbackAnalytics {};
} // namespace

TEST_F(QuelboAnalyticsStartupTest, WithoutAKeyTheLibraryStaysUnconfiguredAndSaysWhy)
{
    LogCapture log;
    auto library = make();
    // The key is two spaces, not an empty string: a blank key has to count as none.
    configureAnalytics(*library, {QUrl(QStringLiteral("https://analytics.example.com")), QStringLiteral("  ")});
    EXPECT_FALSE(library->isConfigured());
    // A build without a key says once, plainly, that analytics is off: no
    // error from the library or the application.
    const QList<QPair<QuelboLogLevel, QString>> expected{
        {QuelboLogLevel::info, QStringLiteral("[MivraLite] Analytics is off: this build names no analytics key")}};
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(logger->lines().isEmpty());
    // Nothing is recorded and the feedback operations refuse.
    EXPECT_EQ(awaitFuture(library->track(QuelboAnalyticsEventName::screenView(), {})).error(), QuelboAnalyticsFailure(QuelboAnalyticsError::notConfigured()));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(QuelboAnalyticsStartupTest, ConfiguredLibraryLogsThroughTheApplication)
{
    LogCapture log;
    auto library = make();
    const QuelboAnalyticsService service{QUrl(QStringLiteral("https://analytics.example.com")),
                                         QStringLiteral("Zm9vYmFyYmF6cXV4Zm9vYmFyYmF6cXV4Zm9vYmFyYmF6")};
    EXPECT_EQ(quelboAnalyticsConfiguration(service).keychainService, QStringLiteral("com.mivra.analytics.developer-id"));
    configureAnalytics(*library, service);
    ASSERT_TRUE(library->isConfigured());
    // Polled, since the line need not be there when configureAnalytics() returns. The checks after
    // it look once, so they rely on those lines being logged before this one.
    EXPECT_TRUE(eventually([&] {
        return log.lines().contains({QuelboLogLevel::base, QStringLiteral("[MivraLite] SDK configured; analytics=enabled")});
    }));
    EXPECT_TRUE(log.lines().contains({QuelboLogLevel::base, QStringLiteral("[MivraLite] configured distribution_channel=developer_id")}));
    EXPECT_TRUE(log.lines().contains({QuelboLogLevel::debug, QStringLiteral("[MivraLite] Installation identity ready")}));
    for (const auto &line : log.lines())
        EXPECT_FALSE(line.second.contains(service.apiKey));

    // A second configuration is refused with one error line.
    configureAnalytics(*library, service);
    // Counted directly after the call, so the refusal must already be logged when it returns.
    int refusals = 0;
    for (const auto &line : log.lines())
        refusals += line.second.startsWith(QLatin1String("[MivraLite] configuration failed: ")) ? 1 : 0;
    EXPECT_EQ(refusals, 1);
}

TEST_F(QuelboAnalyticsStartupTest, ServiceComesFromTheSettingsStore)
{
    QuelboSettingsStore::standard().setValue(QuelboAnalyticsService::apiKeyKey, QStringLiteral("write-key"));
    EXPECT_EQ(QuelboAnalyticsService::current().apiKey, QStringLiteral("write-key"));
    // With the stored value gone, current() falls back to the key the build carries, here an empty
    // one.
    QuelboSettingsStore::standard().remove(QuelboAnalyticsService::apiKeyKey);
    EXPECT_EQ(QuelboAnalyticsService::current().apiKey, QString()); // this build names none
}
