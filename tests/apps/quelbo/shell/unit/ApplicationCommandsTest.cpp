/*
 * Checks how the update and feedback commands reach the menus. An updater's readiness passes to
 * QuelboUpdaterController through the event loop and from there to QuelboApplicationController, so
 * tests read the old state first and then wait with QTRY_VERIFY. ScriptedUpdater lets a test set
 * that readiness from any thread and count the checks. The feedback tests work on real top-level
 * windows and follow one through showing, closing and showing again, and its frame through the
 * settings store.
 */
#include "ShellFixture.h"
#include "tests/support/OfflineHelperClient.h"

#include "apps/quelbo/feedback/QuelboFeedbackView.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/shell/QuelboUpdaterController.h"
#include "apps/quelbo/shell/QuelboFeedbackWindow.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "libs/analytics/QuelboAnalytics.h"
#include "libs/platform/QuelboSoftwareUpdater.h"

#include <QApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// An updater whose readiness the test sets, reporting from any thread.
class ScriptedUpdater : public QuelboSoftwareUpdater {
public:
    bool canCheckForUpdates() const override { return ready; }
    void checkForUpdates() override { ++checks; }
    // The value is stored before the signal goes out, so a receiver that asks canCheckForUpdates()
    // gets the new one. The signal is emitted on the thread that calls this.
    void report(bool canCheck)
    {
        ready = canCheck;
        Q_EMIT canCheckForUpdatesChanged(canCheck);
    }
    // Atomic because report() may write it on another thread while the main thread reads it.
    std::atomic<bool> ready = true;
    int checks = 0;
};

using ApplicationCommandsTest = ShellTest;

// The list of top-level widgets includes hidden ones, so a window that was closed but kept is
// still counted.
QList<QuelboFeedbackWindow *> feedbackWindows()
{
    QList<QuelboFeedbackWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<QuelboFeedbackWindow *>(widget))
            windows.append(window);
    return windows;
}

} // namespace

TEST_F(ApplicationCommandsTest, TheStandardUpdaterNeverOffersACheck)
{
    QuelboUpdaterController controller(std::make_unique<QuelboSoftwareUpdater>());
    // Gives a report that travels through the event loop the chance to arrive before the answer is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.canCheckForUpdates());
    // A check asked for anyway does nothing and fails nothing.
    controller.checkForUpdates();
}

TEST_F(ApplicationCommandsTest, CheckingFollowsTheUpdaterThroughTheEventLoop)
{
    auto owned = std::make_unique<ScriptedUpdater>();
    // Kept because the controller takes ownership. It is valid as long as the controller lives.
    ScriptedUpdater *updater = owned.get();
    QuelboUpdaterController controller(std::move(owned));
    // Set up before the event loop has run, so the first change is counted too.
    QSignalSpy changes(&controller, &QuelboUpdaterController::canCheckForUpdatesChanged);
    // Right after creation the command is off, even though the updater is ready.
    EXPECT_FALSE(controller.canCheckForUpdates());
    // While the command is off, a request isn't passed on to the updater.
    controller.checkForUpdates();
    EXPECT_EQ(updater->checks, 0);
    QTRY_VERIFY(controller.canCheckForUpdates());
    controller.checkForUpdates();
    EXPECT_EQ(updater->checks, 1);

    // A report from another thread arrives on the main thread.
    QThread *reporter = QThread::create([updater] { updater->report(false); });
    reporter->start();
    // The main thread runs no events while it blocks here, so the report is still waiting when the
    // thread ends. The thread must have ended before it is deleted.
    reporter->wait();
    delete reporter;
    QTRY_VERIFY(!controller.canCheckForUpdates());
    updater->report(true);
    QTRY_VERIFY(controller.canCheckForUpdates());
    // On after the start, off through the other thread, and on again.
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(ApplicationCommandsTest, TheDelegateOffersTheUpdaterAndTheFeedbackWindowToTheMenus)
{
    auto owned = std::make_unique<ScriptedUpdater>();
    ScriptedUpdater *updater = owned.get();
    QuelboUpdaterController controller(std::move(owned));
    QuelboWindowRouter router;
    QuelboWorkspaceRegistry registry;
    int feedbackShown = 0;
    QuelboApplicationServices services;
    services.helperClient = &offlineHelperClient();
    services.recentProjects = recent.get();
    services.router = &router;
    services.registry = &registry;
    services.updater = &controller;
    // With this callback set, the delegate calls it for feedback; the next test leaves it out and
    // gets the real window.
    services.showProductFeedback = [&feedbackShown] { ++feedbackShown; };
    QuelboApplicationController delegate(services);
    QSignalSpy changes(&delegate, &QuelboApplicationController::canCheckForUpdatesChanged);

    EXPECT_FALSE(delegate.canCheckForUpdates());
    QTRY_VERIFY(delegate.canCheckForUpdates());
    // The delegate passes on the controller's single change from off to on.
    EXPECT_EQ(changes.count(), 1);
    delegate.checkForUpdates();
    EXPECT_EQ(updater->checks, 1);
    delegate.showProductFeedback();
    EXPECT_EQ(feedbackShown, 1);
}

TEST_F(ApplicationCommandsTest, SendProductFeedbackTwiceShowsOneWindowWithOneComposer)
{
    QuelboWindowRouter router;
    QuelboWorkspaceRegistry registry;
    QuelboApplicationServices services;
    services.helperClient = &offlineHelperClient();
    services.recentProjects = recent.get();
    services.router = &router;
    services.registry = &registry;
    QuelboApplicationController delegate(services);

    delegate.showProductFeedback();
    ASSERT_EQ(feedbackWindows().size(), 1);
    QuelboFeedbackWindow *window = feedbackWindows().constFirst();
    QuelboFeedbackView *composer = &window->feedbackView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), "Product Feedback");
    EXPECT_EQ(window->minimumSize(), QSize(680, 500));
    // The composer is bound to the process-wide facade, which no test configures.
    EXPECT_FALSE(QuelboAnalytics::shared().isConfigured());
    EXPECT_TRUE(composer->notConfiguredNotice()->isVisibleTo(window));

    delegate.showProductFeedback();
    EXPECT_EQ(feedbackWindows().size(), 1);

    // Closing only hides; the next show brings back the same window and composer.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    delegate.showProductFeedback();
    // Comparing the pointers shows that the old window came back, which a count of one alone
    // wouldn't tell.
    EXPECT_EQ(feedbackWindows(), QList<QuelboFeedbackWindow *>{window});
    EXPECT_EQ(&window->feedbackView(), composer);
    EXPECT_TRUE(window->isVisible());
    window->hide();
}

TEST_F(ApplicationCommandsTest, TheFeedbackWindowKeepsItsFrameAndItsMinimumSize)
{
    {
        QuelboFeedbackWindow first(QuelboAnalytics::shared());
        // Without a saved frame it opens at its first size.
        EXPECT_EQ(first.size(), QSize(780, 620));
        first.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        first.resize(900, 700);
        // Qt holds a resize to the minimum size, so 300 by 200 becomes 680 by 500.
        first.resize(300, 200); // below the minimum
        EXPECT_EQ(first.size(), QSize(680, 500));
        // The size to be saved differs from both the first size, 780 by 620, and the minimum, so
        // finding it again can't be chance.
        first.resize(900, 700);
        EXPECT_TRUE(first.close());
    }
    // Read after the first window is gone. The frame is stored as four numbers, with the width at
    // index 2 and the height at index 3.
    const QJsonArray frame = QuelboSettingsStore::standard()
                                 .value(QuelboFeedbackWindow::frameKey())
                                 .toArray();
    ASSERT_EQ(frame.size(), 4);
    EXPECT_EQ(frame[2].toInt(), 900);
    EXPECT_EQ(frame[3].toInt(), 700);
    // The saved size is taken up on construction, before the window is shown.
    QuelboFeedbackWindow second(QuelboAnalytics::shared());
    EXPECT_EQ(second.size(), QSize(900, 700));
}
