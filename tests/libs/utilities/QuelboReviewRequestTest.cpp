/*
 * Drives the review request through a replaced install-date source and a caught link scheme, then
 * counts prompts, opened links and logged errors. Settings, log, link handlers and prompt counter
 * are shared by the whole process, so the fixture reloads or resets what it touches and measures
 * prompts against a baseline. A second, smaller fixture checks how a stored value decides whether
 * the app counts as managed.
 */
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboManagedSettings.h"
#include "libs/utilities/QuelboReviewRequest.h"
#include "libs/utilities/QuelboReviewPrompt.h"

#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonObject>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

// Receives the links the review opens through the desktop services.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Desktop services call this by the name given to setUrlHandler, so it has to stay a slot
    // called "open".
    void open(const QUrl &url) { opened.append(url); }
};

class ZoReviewTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        QuelboUserDefaults::standard().reload();
        QDesktopServices::setUrlHandler("itms-apps", &links, "open");
        // An empty purchaseDate stands for a store that knows no date. The lambda holds this
        // fixture's address, so TearDown must clear the source before the fixture goes away.
        ZoReview::setInstallDateSource([this]() -> std::expected<std::optional<QDateTime>, ZoError> {
            ++storeAsked;
            return purchaseDate;
        });
        // Runs events still queued from earlier work before the baseline is taken, so a late
        // prompt is not counted in this test.
        QCoreApplication::processEvents();
        promptsBefore = ZoReviewPrompt::shared().requestCount();
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("itms-apps");
        ZoReview::setInstallDateSource({});
        ALog().setObserver(std::nullopt);
        QuelboUserDefaults::standard().reload();
    }
    int prompts() const { return ZoReviewPrompt::shared().requestCount() - promptsBefore; }
    static void setFirstLaunch(const QDateTime &date)
    {
        QuelboUserDefaults::standard().setValue("FirstLaunchDate", ZoReview::defaultsValue(date));
    }
    static std::optional<QDateTime> firstLaunch()
    {
        return ZoReview::defaultsDate(QuelboUserDefaults::standard().value("FirstLaunchDate"));
    }

    LinkCatcher links;
    std::optional<QDateTime> purchaseDate;
    int storeAsked = 0;
    int promptsBefore = 0;
};

TEST_F(ZoReviewTest, FirstRunRecordsTheDateAndWaitsTheDays)
{
    const auto config = std::make_shared<ZoReviewConfig>();
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(ZoReview::askForReviewIfNeeded(config).has_value());
    ASSERT_TRUE(firstLaunch().has_value());
    // One millisecond of slack allows for precision lost when the date is stored and read back.
    EXPECT_GE(*firstLaunch(), before.addMSecs(-1));
    EXPECT_LE(*firstLaunch(), QDateTime::currentDateTime());
    EXPECT_EQ(prompts(), 0);
    // The source is asked even on the first run; its empty answer leads to the recorded first
    // launch date.
    EXPECT_EQ(storeAsked, 1);

    // A later run does not move the recorded date.
    const QDateTime recorded = *firstLaunch();
    ASSERT_TRUE(ZoReview::askForReviewIfNeeded(config).has_value());
    EXPECT_EQ(*firstLaunch(), recorded);
}

TEST_F(ZoReviewTest, DueAfterTheDaysAndOnEveryLaterRun)
{
    struct Case {
        int daysAgo;
        int daysToAsk;
        int expectedPrompts;
    };
    // Seven days and one second ago meets a wait of 7, six days does not. The last case stores no
    // date, so the run records one itself and a wait of 0 is due at once.
    const Case cases[] = {{7, 7, 1}, {30, 7, 1}, {6, 7, 0}, {0, 0, 1}};
    for (const Case &c : cases) {
        QuelboUserDefaults::standard().remove("FirstLaunchDate");
        if (c.daysAgo > 0)
            setFirstLaunch(QDateTime::currentDateTime().addDays(-c.daysAgo).addSecs(-1));
        // The counter keeps growing over the cases, so each case measures from its own start.
        const int start = prompts();
        ASSERT_TRUE(ZoReview::askForReviewIfNeeded(std::make_shared<ZoReviewConfig>(c.daysToAsk)).has_value());
        EXPECT_EQ(prompts() - start, c.expectedPrompts) << c.daysAgo << " days ago, asking after " << c.daysToAsk;
        ASSERT_TRUE(ZoReview::askForReviewIfNeeded(std::make_shared<ZoReviewConfig>(c.daysToAsk)).has_value());
        // Having asked once does not silence the next run, so a due case prompts twice and one
        // that is not due stays at zero.
        EXPECT_EQ(prompts() - start, 2 * c.expectedPrompts);
    }
}

TEST_F(ZoReviewTest, AKnownPurchaseDatePromptsAtOnce)
{
    // A purchase one minute old prompts although the config waits 100 days: the purchase date is
    // compared with now, without the wait added.
    purchaseDate = QDateTime::currentDateTime().addSecs(-60);
    ASSERT_TRUE(ZoReview::askForReviewIfNeeded(std::make_shared<ZoReviewConfig>(100)).has_value());
    EXPECT_EQ(prompts(), 1);
    EXPECT_FALSE(QuelboUserDefaults::standard().contains("FirstLaunchDate"));

    // A date in the future holds the prompt back even with a wait of 0.
    purchaseDate = QDateTime::currentDateTime().addDays(1);
    ASSERT_TRUE(ZoReview::askForReviewIfNeeded(std::make_shared<ZoReviewConfig>(0)).has_value());
    EXPECT_EQ(prompts(), 1); // not reached yet
}

TEST_F(ZoReviewTest, WriteReviewPageNeedsTheStoreIdentifierAndSkipsTheStore)
{
    // This date would prompt at once on the normal path, so zero prompts and an unasked source
    // show that the page setting is decided first.
    purchaseDate = QDateTime::currentDateTime().addDays(-400);
    auto config = std::make_shared<ZoReviewConfig>(0, true, true);
    const auto missing = ZoReview::askForReviewIfNeeded(config);
    ASSERT_FALSE(missing.has_value());
    // std::get throws if the error holds another alternative, so this line checks the kind of
    // error as well as its text.
    EXPECT_EQ(std::get<ZoGenericError>(missing.error()).message, "missing app_store_id in config");
    EXPECT_EQ(storeAsked, 0);

    config->app_store_id = "1234567890";
    ASSERT_TRUE(ZoReview::askForReviewIfNeeded(config).has_value());
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened[0].toString(), "itms-apps://apps.apple.com/app/id1234567890?action=write-review");
    EXPECT_EQ(prompts(), 0);

    config->app_store_id = "12 34"; // forms no valid link: nothing opens, nothing fails
    EXPECT_TRUE(ZoReview::askForReviewIfNeeded(config).has_value());
    EXPECT_EQ(links.opened.size(), 1);
}

TEST_F(ZoReviewTest, ATextFirstLaunchDateIsKeptAndNeverPrompts)
{
    // The key exists but holds no date. A wait of 0 would make any recorded date due, so the
    // missing prompt comes from the value's type, and the text is not overwritten.
    QuelboUserDefaults::standard().setValue("FirstLaunchDate", QStringLiteral("2001-01-01"));
    ASSERT_TRUE(ZoReview::askForReviewIfNeeded(std::make_shared<ZoReviewConfig>(0)).has_value());
    EXPECT_EQ(QuelboUserDefaults::standard().value("FirstLaunchDate").toString(), "2001-01-01");
    EXPECT_EQ(prompts(), 0);
}

TEST_F(ZoReviewTest, HostBlockIsQueuedInsteadOfThePrompt)
{
    auto config = std::make_shared<ZoReviewConfig>(0);
    int blockRuns = 0;
    config->swuiftui_ask_block = [&] { ++blockRuns; };
    ASSERT_TRUE(ZoReview::askForReviewIfNeeded(config).has_value());
    // The block is posted to the event loop, not called inside the request. It refers to a local,
    // so the events must run before the test ends.
    EXPECT_EQ(blockRuns, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(blockRuns, 1);
    EXPECT_EQ(prompts(), 0);
}

TEST_F(ZoReviewTest, WorksFromAnotherThread)
{
    auto config = std::make_shared<ZoReviewConfig>(0);
    QFuture<bool> done = QtConcurrent::run([config] { return ZoReview::askForReviewIfNeeded(config).has_value(); });
    // The main thread keeps handling events while it waits; blocking here would leave whatever the
    // worker posts to it unrun.
    while (!done.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done.result());
    EXPECT_EQ(prompts(), 1);
}

TEST_F(ZoReviewTest, AttachedViewAsksEachTimeItAppearsAndLogsFailures)
{
    QWidget view;
    auto config = std::make_shared<ZoReviewConfig>(0);
    EXPECT_EQ(zo_requestReviewIfNeeded(&view, config), &view);
    view.show();
    // Two rounds, so that work queued during the first one also gets to run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The test never set this block: attaching the view did, and here a prompt still follows.
    EXPECT_TRUE(static_cast<bool>(config->swuiftui_ask_block));
    EXPECT_EQ(prompts(), 1);
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts(), 2);

    QStringList errors;
    ALog().setObserver([&](const ZoLogEntry &entry) {
        if (entry.level == zolog_level::error)
            errors.append(entry.message);
    });
    // The view shares this config, so a change made after attaching takes effect the next time the
    // view appears.
    config->use_write_review_web = true;
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList{R"(Error in asking for review: errorWithMessage("missing app_store_id in config"))"});
}

class ZoMDMUtilityTest : public TempHomeTest {
protected:
    void SetUp() override { QuelboUserDefaults::standard().reload(); }
    void TearDown() override { QuelboUserDefaults::standard().reload(); }
};

TEST_F(ZoMDMUtilityTest, ManagedOnlyWithANonEmptyConfigurationHoldingServerURL)
{
    EXPECT_FALSE(ZoMDMUtility::managedConfiguration().has_value());
    EXPECT_FALSE(ZoMDMUtility::isMDMManaged());

    // The key's presence decides, not its value: an empty serverURL is managed. An empty object
    // still comes back as a configuration although it is not managed, while a plain string yields
    // none.
    const std::pair<QJsonValue, bool> cases[] = {
        {QJsonObject{{"serverURL", ""}}, true},
        {QJsonObject{{"serverURL", "https://mdm.example"}, {"x", 1}}, true},
        {QJsonObject{}, false},
        {QJsonObject{{"other", 1}}, false},
        {QStringLiteral("serverURL"), false},
    };
    for (const auto &[value, managed] : cases) {
        QuelboUserDefaults::standard().setValue("com.apple.configuration.managed", value);
        EXPECT_EQ(ZoMDMUtility::isMDMManaged(), managed);
        EXPECT_EQ(ZoMDMUtility::managedConfiguration().has_value(), value.isObject());
    }
}

} // namespace

#include "QuelboReviewRequestTest.moc"
