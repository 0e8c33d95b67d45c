/*
 * Drives a real QuelboHelperUpdateCoordinator through replaced services, so that no Helper,
 * network or clock is needed. The fixture holds the answers, and the coordinator reads them when
 * it asks, so a test can change them between two checks. Waits land in a list instead of a timer
 * and are run by hand, which makes a day's pause take no time. Replies are futures, so tests run
 * the event loop after starting a check before they look at its outcome.
 */
#include "HelperSetupTestSupport.h"
#include "apps/quelbo/helper_client/QuelboHelperFeatureGate.h"
#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using HelperStatus = QuelboHelperWire::HelperStatus;
using HelperRelease = QuelboHelperWire::HelperRelease;

namespace {

// The Helper and the feed answer what the test says; waits are recorded and
// run when the test lets them.
class UpdateCoordinatorTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture, so a coordinator made from them must not outlive it; one
    // local to a test body is gone before the fixture is. Since status and release are read at the
    // time of the call, assigning them later changes what the next check finds.
    QuelboHelperUpdateCoordinator::Services services()
    {
        QuelboHelperUpdateCoordinator::Services s;
        s.requestStatus = [this] {
            ++statusRequests;
            // With holdReplies set the future stays unfinished until the test completes held
            // itself, which keeps a check running for as long as the test needs. A further request
            // would replace held with a new promise.
            if (holdReplies) {
                held = std::make_shared<QPromise<std::optional<HelperStatus>>>();
                held->start();
                return held->future();
            }
            return ready(status);
        };
        s.requestLatestRelease = [this] {
            ++releaseRequests;
            return ready(release);
        };
        s.installerDownload = &download;
        // Nothing is started here: the length and the continuation are stored until runNextWait()
        // takes them.
        s.wait = [this](int ms, std::function<void()> then) { waits.append({ms, std::move(then)}); };
        return s;
    }

    // Runs the next recorded wait and lets its check finish; its length.
    int runNextWait()
    {
        // No real wait has this length, so a check that failed to schedule its successor shows up
        // as -1 in a timeline.
        if (waits.isEmpty())
            return -1;
        // The entry leaves the list before it runs, because the check it starts appends the next
        // wait to the same list.
        auto [ms, then] = waits.takeFirst();
        then();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return ms;
    }

    QuelboHelperInstallerDownload download{QuelboHelperInstallerDownload::Services{}};
    // Empty means that no Helper answers; an empty release likewise means that the feed has
    // nothing to give.
    std::optional<HelperStatus> status;
    std::optional<HelperRelease> release;
    QList<std::pair<int, std::function<void()>>> waits;
    int statusRequests = 0;
    int releaseRequests = 0;
    bool holdReplies = false;
    // Null until a status request arrives while holdReplies is set, so a test may use it only
    // after starting a check.
    std::shared_ptr<QPromise<std::optional<HelperStatus>>> held;
};

} // namespace

TEST_F(UpdateCoordinatorTest, AutomaticChecksComeQuicklyWhileNothingAnswersThenDaily)
{
    QuelboHelperUpdateCoordinator coordinator(services());
    coordinator.startAutomaticChecks();
    coordinator.startAutomaticChecks();
    // Two starts leave one wait; a second chain of checks would double the requests from here on.
    ASSERT_EQ(waits.size(), 1) << "started once";
    QList<int> timeline;
    for (int i = 0; i < 6; ++i)
        timeline.append(runNextWait());
    // Neither the Helper nor the feed answers in this test. The first check comes after 4 seconds
    // and three more follow at 5 second intervals; after that the pause is 86,400,000 ms, which is
    // 24 hours.
    EXPECT_EQ(timeline, (QList<int>{4000, 5000, 5000, 5000, 86'400'000, 86'400'000}));
    // One request per run, so the feed is asked even while no Helper answers.
    EXPECT_EQ(releaseRequests, 6);
}

TEST_F(UpdateCoordinatorTest, AHelperAndAFeedThatAnswerGoStraightToDaily)
{
    status = running(QStringLiteral("1.0.0"));
    release = releaseOf(QStringLiteral("1.0.0"));
    QuelboHelperUpdateCoordinator coordinator(services());
    coordinator.startAutomaticChecks();
    // The same first wait as without answers; the difference shows in the second one, which is
    // already a day long.
    EXPECT_EQ(runNextWait(), 4000);
    EXPECT_EQ(runNextWait(), 86'400'000);
}

// Version parts compare as numbers: 0.10.0 is newer than 0.9.4 because 10 exceeds 9, although as
// text it would sort first. A connected Helper with a missing or blank version counts as older
// than the release, while one that is absent or not authenticated gets no offer at all.
TEST_F(UpdateCoordinatorTest, UpdatesAreOfferedOnlyToAConnectedOlderHelper)
{
    const struct {
        const char *name;
        std::optional<HelperStatus> status;
        std::optional<HelperRelease> release;
        bool available;
        bool required;
    } cases[] = {
        {"newer release", running(QStringLiteral("0.9.4")), releaseOf(QStringLiteral("0.10.0")), true, false},
        {"numeric, not textual", running(QStringLiteral("1.10.0")), releaseOf(QStringLiteral("1.9.0")), false, false},
        {"same version", running(QStringLiteral("1.0.0")), releaseOf(QStringLiteral("1.0.0")), false, false},
        {"mandatory", running(QStringLiteral("1.0.0")), releaseOf(QStringLiteral("1.1.0"), true), true, true},
        {"no version reported", running(std::nullopt), releaseOf(QStringLiteral("1.0.0")), true, false},
        {"blank version", running(QStringLiteral("  ")), releaseOf(QStringLiteral("1.0.0")), true, false},
        {"not authenticated", HelperStatus{true, QStringLiteral("0.1"), std::nullopt, {}, {}, {}, {}},
         releaseOf(QStringLiteral("1.0.0")), false, false},
        {"no Helper", std::nullopt, releaseOf(QStringLiteral("1.0.0")), false, false},
        {"no release", running(QStringLiteral("1.0.0")), std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        status = c.status;
        release = c.release;
        // A new coordinator for each row keeps the findings of one row out of the next. The
        // answers are set first because the check reads them from the fixture.
        QuelboHelperUpdateCoordinator coordinator(services());
        coordinator.checkForUpdates(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(coordinator.isUpdateAvailable(), c.available) << c.name;
        EXPECT_EQ(coordinator.isUpdateRequired(), c.required) << c.name;
        // This flag depends on the feed alone: with a release but no Helper it stays false,
        // although no update is offered.
        EXPECT_EQ(coordinator.state().releaseInformationUnavailable, !c.release) << c.name;
        EXPECT_FALSE(coordinator.state().isUpdatePanelPresented) << c.name << ": not asked to present";
    }
}

// A second caller of a running check waits for that check's end instead of
// going on before anything is known.
TEST_F(UpdateCoordinatorTest, ASecondCheckWaitsForTheRunningOne)
{
    holdReplies = true;
    status = running(QStringLiteral("1.0.0"));
    release = releaseOf(QStringLiteral("2.0.0"));
    QuelboHelperUpdateCoordinator coordinator(services());
    const QFuture<void> first = coordinator.checkForUpdates(false);
    const QFuture<void> second = coordinator.checkForUpdates(false);
    // The second call shares the running check, so the Helper has been asked once and both futures
    // are still open.
    EXPECT_EQ(statusRequests, 1);
    EXPECT_TRUE(coordinator.state().isChecking);
    EXPECT_FALSE(second.isFinished());
    // Completing the held promise lets the check go on to the feed, whose answer is ready at once;
    // both callers then finish together.
    held->addResult(status);
    held->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isFinished(); }, 5000));
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(coordinator.isUpdateAvailable());
    EXPECT_FALSE(coordinator.state().isChecking);
}

TEST_F(UpdateCoordinatorTest, AVersionChangeIsAnnouncedOnceEachTime)
{
    release = releaseOf(QStringLiteral("1.0.0"));
    QuelboHelperUpdateCoordinator coordinator(services());
    // One coordinator serves all the steps, because an announcement depends on what the previous
    // refresh found. The expected counts are therefore running totals: 1, 1, 2, 3, 3.
    QSignalSpy announced(&coordinator, &QuelboHelperUpdateCoordinator::helperStatusDidChange);
    const struct {
        std::optional<HelperStatus> status;
        int announcements;
    } steps[] = {
        {running(QStringLiteral("1.0.0")), 1}, // came
        {running(QStringLiteral("1.0.0")), 1}, // same
        {running(QStringLiteral("1.1.0")), 2}, // changed
        {std::nullopt, 3},                       // went
        {std::nullopt, 3},
    };
    for (const auto &step : steps) {
        status = step.status;
        coordinator.refreshStatus();
        QCoreApplication::processEvents();
        EXPECT_EQ(announced.count(), step.announcements);
    }
}

// A required update holds its check and its panel until the panel is closed
// by force: a refresh that finds the Helper current, or the download.
TEST_F(UpdateCoordinatorTest, ARequiredUpdatesPanelStaysUntilTheHelperIsCurrent)
{
    status = running(QStringLiteral("1.0.0"));
    release = releaseOf(QStringLiteral("1.1.0"), true);
    QuelboHelperUpdateCoordinator coordinator(services());
    QList<bool> shown;
    int hidden = 0;
    // The first callback shows the panel and is told whether it blocks; the second hides it.
    // Recording both lets the test follow the panel without a window.
    coordinator.setPanelHost({[&](bool blocks) { shown.append(blocks); }, [&] { ++hidden; }});
    const QFuture<void> check = coordinator.checkForUpdates(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QList<bool>{true});
    EXPECT_TRUE(coordinator.state().isUpdatePanelPresented);
    EXPECT_TRUE(coordinator.state().isChecking) << "the check waits for the panel";
    EXPECT_FALSE(check.isFinished());
    const QFuture<void> manual = coordinator.checkForUpdates(false);
    EXPECT_EQ(statusRequests, 1) << "a manual check meanwhile joins it";
    EXPECT_FALSE(manual.isFinished());

    // False asks for an ordinary close, which a required update refuses.
    coordinator.closeUpdatePanel(false);
    EXPECT_TRUE(coordinator.state().isUpdatePanelPresented) << "a required update cannot be dismissed";
    coordinator.presentUpdatePanel();
    EXPECT_EQ(shown, (QList<bool>{true, true})) << "brought forward, no second panel state";

    // The Helper now reports the mandatory version, so the refresh closes the panel, and that in
    // turn finishes the check and the manual one that joined it.
    status = running(QStringLiteral("1.1.0"));
    coordinator.refreshStatus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(coordinator.state().isUpdatePanelPresented);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(check.isFinished());
    EXPECT_TRUE(manual.isFinished());
    EXPECT_FALSE(coordinator.state().isChecking);
}

// A required update whose download failed can be set aside: the panel goes
// and says so in the state until the Helper is current.
TEST_F(UpdateCoordinatorTest, ARequiredUpdateCanBeSetAsideAfterItsDownloadFailed)
{
    status = running(QStringLiteral("1.0.0"));
    release = releaseOf(QStringLiteral("1.1.0"), true);
    // Declared before the coordinator, which keeps a pointer to it, so that it is destroyed
    // afterwards.
    QuelboHelperFeatureGate gate;
    auto withGate = services();
    withGate.featureGate = &gate;
    QuelboHelperUpdateCoordinator coordinator(withGate);
    const QFuture<void> check = coordinator.checkForUpdates(true);
    QCoreApplication::processEvents();
    // Called directly, with no download run. Setting aside closes the panel and so ends the check,
    // and it leaves a mark in the state that later checks have to clear.
    coordinator.setRequiredUpdateAside();
    EXPECT_FALSE(coordinator.state().isUpdatePanelPresented);
    EXPECT_TRUE(coordinator.state().requiredUpdateSetAside);
    EXPECT_TRUE(check.isFinished());
    // The Helper's features are held off, saying why.
    EXPECT_EQ(gate.heldOffReason(), QuelboHelperUpdateCoordinator::setAsideReason());
    // A check that still finds the old Helper keeps them off.
    coordinator.checkForUpdates(false);
    // The Helper is still at 1.0.0 against a mandatory 1.1.0, so finishing another check is not
    // enough to lift the hold.
    QCoreApplication::processEvents();
    EXPECT_TRUE(gate.heldOffReason());
    status = running(QStringLiteral("1.1.0"));
    coordinator.checkForUpdates(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(coordinator.state().requiredUpdateSetAside);
    EXPECT_FALSE(gate.heldOffReason()) << "the update is installed";
}

TEST_F(UpdateCoordinatorTest, DownloadAndOpenAsksTheFeedOnlyWhenNoReleaseIsKnown)
{
    QuelboHelperUpdateCoordinator coordinator(services());
    // No release anywhere: nothing happens.
    coordinator.downloadAndOpenInstaller();
    QCoreApplication::processEvents();
    // No check came before, so no release is known and the feed is asked once. Its empty answer
    // ends the attempt quietly, with no download and no error text.
    EXPECT_EQ(releaseRequests, 1);
    EXPECT_FALSE(download.isBusy());
    EXPECT_EQ(download.state().errorMessage, std::nullopt);
}
