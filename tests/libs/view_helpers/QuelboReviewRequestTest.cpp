#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboManagedSettings.h"
#include "libs/view_helpers/QuelboReviewRequest.h"
#include "libs/view_helpers/QuelboReviewPrompt.h"

#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonObject>
#include <QWidget>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

// Receives the links the review opens through the desktop services.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class QuelboReviewRequestTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        QuelboSettingsStore::standard().reload();
        QDesktopServices::setUrlHandler("itms-apps", &links, "open");
        QuelboReviewRequest::setInstallDateSource([this]() -> std::expected<std::optional<QDateTime>, QuelboError> {
            ++storeAsked;
            return purchaseDate;
        });
        QCoreApplication::processEvents();
        promptsBefore = QuelboReviewPrompt::shared().requestCount();
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("itms-apps");
        QuelboReviewRequest::setInstallDateSource({});
        ALog().setObserver(std::nullopt);
        QuelboSettingsStore::standard().reload();
    }
    int prompts() const { return QuelboReviewPrompt::shared().requestCount() - promptsBefore; }
    static void setFirstLaunch(const QDateTime &date)
    {
        QuelboSettingsStore::standard().setValue("FirstLaunchDate", QuelboReviewRequest::defaultsValue(date));
    }
    static std::optional<QDateTime> firstLaunch()
    {
        return QuelboReviewRequest::defaultsDate(QuelboSettingsStore::standard().value("FirstLaunchDate"));
    }

    LinkCatcher links;
    std::optional<QDateTime> purchaseDate;
    int storeAsked = 0;
    int promptsBefore = 0;
};

TEST_F(QuelboReviewRequestTest, FirstRunRecordsTheDateAndWaitsTheDays)
{
    const auto config = std::make_shared<QuelboReviewRequestConfig>();
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(config).has_value());
    ASSERT_TRUE(firstLaunch().has_value());
    EXPECT_GE(*firstLaunch(), before.addMSecs(-1));
    EXPECT_LE(*firstLaunch(), QDateTime::currentDateTime());
    EXPECT_EQ(prompts(), 0);
    EXPECT_EQ(storeAsked, 1);

    // A later run does not move the recorded date.
    const QDateTime recorded = *firstLaunch();
    ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(config).has_value());
    EXPECT_EQ(*firstLaunch(), recorded);
}

TEST_F(QuelboReviewRequestTest, DueAfterTheDaysAndOnEveryLaterRun)
{
    struct Case {
        int daysAgo;
        int daysToAsk;
        int expectedPrompts;
    };
    const Case cases[] = {{7, 7, 1}, {30, 7, 1}, {6, 7, 0}, {0, 0, 1}};
    for (const Case &c : cases) {
        QuelboSettingsStore::standard().remove("FirstLaunchDate");
        if (c.daysAgo > 0)
            setFirstLaunch(QDateTime::currentDateTime().addDays(-c.daysAgo).addSecs(-1));
        const int start = prompts();
        ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(std::make_shared<QuelboReviewRequestConfig>(c.daysToAsk)).has_value());
        EXPECT_EQ(prompts() - start, c.expectedPrompts) << c.daysAgo << " days ago, asking after " << c.daysToAsk;
        ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(std::make_shared<QuelboReviewRequestConfig>(c.daysToAsk)).has_value());
        EXPECT_EQ(prompts() - start, 2 * c.expectedPrompts);
    }
}

TEST_F(QuelboReviewRequestTest, AKnownPurchaseDatePromptsAtOnce)
{
    purchaseDate = QDateTime::currentDateTime().addSecs(-60);
    ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(std::make_shared<QuelboReviewRequestConfig>(100)).has_value());
    EXPECT_EQ(prompts(), 1);
    EXPECT_FALSE(QuelboSettingsStore::standard().contains("FirstLaunchDate"));

    purchaseDate = QDateTime::currentDateTime().addDays(1);
    ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(std::make_shared<QuelboReviewRequestConfig>(0)).has_value());
    EXPECT_EQ(prompts(), 1); // not reached yet
}

TEST_F(QuelboReviewRequestTest, WriteReviewPageNeedsTheStoreIdentifierAndSkipsTheStore)
{
    purchaseDate = QDateTime::currentDateTime().addDays(-400);
    auto config = std::make_shared<QuelboReviewRequestConfig>(0, true, true);
    const auto missing = QuelboReviewRequest::askForReviewIfNeeded(config);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(std::get<QuelboGenericError>(missing.error()).message, "missing app_store_id in config");
    EXPECT_EQ(storeAsked, 0);

    config->appStoreId = "1234567890";
    ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(config).has_value());
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened[0].toString(), "itms-apps://apps.apple.com/app/id1234567890?action=write-review");
    EXPECT_EQ(prompts(), 0);

    config->appStoreId = "12 34"; // forms no valid link: nothing opens, nothing fails
    EXPECT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(config).has_value());
    EXPECT_EQ(links.opened.size(), 1);
}

TEST_F(QuelboReviewRequestTest, ATextFirstLaunchDateIsKeptAndNeverPrompts)
{
    QuelboSettingsStore::standard().setValue("FirstLaunchDate", QStringLiteral("2001-01-01"));
    ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(std::make_shared<QuelboReviewRequestConfig>(0)).has_value());
    EXPECT_EQ(QuelboSettingsStore::standard().value("FirstLaunchDate").toString(), "2001-01-01");
    EXPECT_EQ(prompts(), 0);
}

TEST_F(QuelboReviewRequestTest, HostBlockIsQueuedInsteadOfThePrompt)
{
    auto config = std::make_shared<QuelboReviewRequestConfig>(0);
    int blockRuns = 0;
    config->askHandler = [&] { ++blockRuns; };
    ASSERT_TRUE(QuelboReviewRequest::askForReviewIfNeeded(config).has_value());
    EXPECT_EQ(blockRuns, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(blockRuns, 1);
    EXPECT_EQ(prompts(), 0);
}

TEST_F(QuelboReviewRequestTest, WorksFromAnotherThread)
{
    auto config = std::make_shared<QuelboReviewRequestConfig>(0);
    QFuture<bool> done = QtConcurrent::run([config] { return QuelboReviewRequest::askForReviewIfNeeded(config).has_value(); });
    while (!done.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done.result());
    // The prompt is queued to the main thread; the worker does not wait for it.
    (void)QTest::qWaitFor([&] { return prompts() == 1; }, 5000);
    EXPECT_EQ(prompts(), 1);
}

TEST_F(QuelboReviewRequestTest, AttachedViewAsksEachTimeItAppearsAndLogsFailures)
{
    QWidget view;
    auto config = std::make_shared<QuelboReviewRequestConfig>(0);
    EXPECT_EQ(requestReviewIfNeeded(&view, config), &view);
    view.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(static_cast<bool>(config->askHandler));
    EXPECT_EQ(prompts(), 1);
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts(), 2);

    QStringList errors;
    ALog().setObserver([&](const QuelboLogEntry &entry) {
        if (entry.level == QuelboLogLevel::error)
            errors.append(entry.message);
    });
    config->useWriteReviewWeb = true;
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList{R"(Error in asking for review: errorWithMessage("missing app_store_id in config"))"});
}

class QuelboManagedSettingsTest : public TempHomeTest {
protected:
    void SetUp() override { QuelboSettingsStore::standard().reload(); }
    void TearDown() override { QuelboSettingsStore::standard().reload(); }
};

TEST_F(QuelboManagedSettingsTest, ManagedOnlyWithANonEmptyConfigurationHoldingServerURL)
{
    EXPECT_FALSE(QuelboManagedSettings::managedConfiguration().has_value());
    EXPECT_FALSE(QuelboManagedSettings::isManaged());

    const std::pair<QJsonValue, bool> cases[] = {
        {QJsonObject{{"serverURL", ""}}, true},
        {QJsonObject{{"serverURL", "https://mdm.example"}, {"x", 1}}, true},
        {QJsonObject{}, false},
        {QJsonObject{{"other", 1}}, false},
        {QStringLiteral("serverURL"), false},
    };
    for (const auto &[value, managed] : cases) {
        QuelboSettingsStore::standard().setValue("com.apple.configuration.managed", value);
        EXPECT_EQ(QuelboManagedSettings::isManaged(), managed);
        EXPECT_EQ(QuelboManagedSettings::managedConfiguration().has_value(), value.isObject());
    }
}

} // namespace

#include "QuelboReviewRequestTest.moc"
