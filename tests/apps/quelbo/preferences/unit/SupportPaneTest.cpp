/*
 * Checks the support pane's removal of usage data and its feedback and support links. The pane
 * gets its effects as callbacks, and the removal callback returns a future whose promise the test
 * keeps. A click therefore leaves the pane in its removing state until the test finishes the
 * promise, and the result then reaches the pane through the event loop.
 */
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/preferences/QuelboSupportSettingsPane.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using State = QuelboSupportSettingsPane::RemovalState;

// The erasure is held open by the test, so the pane can be seen while it runs.
struct Erasure {
    int requests = 0;
    bool confirm = false;
    // Set by a confirmed click on the remove button; finish() needs that to have happened first.
    std::shared_ptr<QPromise<bool>> pending;

    // The callbacks capture this object, so it must outlive the pane; the tests declare it first.
    QuelboSupportSettingsPane::Services services(std::optional<QUrl> website = QUrl("https://forms.example/1"))
    {
        QuelboSupportSettingsPane::Services s;
        s.removeUsageData = [this] {
            ++requests;
            // Each request gets a new promise, since a finished one cannot take another result.
            pending = std::make_shared<QPromise<bool>>();
            pending->start();
            return pending->future();
        };
        s.confirmRemoval = [this](QWidget *) { return confirm; };
        s.supportWebsite = [website] { return website; };
        s.openURL = [](const QUrl &) {};
        return s;
    }
    void finish(bool removed)
    {
        // The result goes in before finish(), because a finished future accepts no more.
        pending->addResult(removed);
        pending->finish();
    }
};

TEST(SupportPane, RemovalStatesFromConfirmationToResult)
{
    Erasure erasure;
    QuelboSupportSettingsPane pane(erasure.services());
    pane.show();
    EXPECT_EQ(pane.removalState(), State::idle);
    EXPECT_FALSE(pane.removalMessageLabel()->isVisibleTo(&pane));

    // Cancel sends nothing.
    pane.removeButton()->click();
    EXPECT_EQ(erasure.requests, 0);
    EXPECT_EQ(pane.removalState(), State::idle);

    // Failure comes first, so the second round starts with an old message on screen and can show
    // that it is hidden at once.
    const struct {
        bool removed;
        State state;
        QString text;
        QuelboColourRole colour;
    } cases[] = {
        {false, State::failed, "We couldn't remove your data. Please try again.", QuelboColourRole::error},
        {true, State::succeeded, "Analytics and feedback data removed. Analytics is now off.", QuelboColourRole::success},
    };
    for (const auto &c : cases) {
        erasure.confirm = true;
        pane.removeButton()->click();
        EXPECT_EQ(pane.removalState(), State::removing);
        EXPECT_TRUE(pane.removalProgress()->isVisibleTo(&pane));
        EXPECT_FALSE(pane.removeButton()->isVisibleTo(&pane)) << "no second request while one runs";
        EXPECT_FALSE(pane.removalMessageLabel()->isVisibleTo(&pane)) << "an earlier result goes at once";
        erasure.finish(c.removed);
        // The pane learns of the result only when events are processed, so the state cannot be
        // checked straight away.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.removalState() != State::removing; }));
        EXPECT_EQ(pane.removalState(), c.state);
        EXPECT_EQ(pane.removalMessageLabel()->text(), c.text);
        EXPECT_TRUE(pane.removalMessageLabel()->isVisibleTo(&pane));
        EXPECT_EQ(pane.removalMessageLabel()->palette().color(QPalette::WindowText), QuelboStyle::colour(c.colour, &pane))
            << c.text.toStdString();
        EXPECT_TRUE(pane.removeButton()->isVisibleTo(&pane));
    }
    // Cancel keeps the earlier result.
    erasure.confirm = false;
    pane.removeButton()->click();
    EXPECT_EQ(pane.removalState(), State::succeeded);
    // One failed and one successful removal make 2; neither cancelled click adds to it.
    EXPECT_EQ(erasure.requests, 2);
}

TEST(SupportPane, FeedbackAndSupportLinks)
{
    Erasure erasure;
    int feedbackShown = 0;
    QList<QUrl> opened;
    auto services = erasure.services();
    services.openFeedback = [&] { ++feedbackShown; };
    // Replaced before the pane is made, as the pane takes its services at construction.
    services.openURL = [&](const QUrl &url) { opened.append(url); };
    QuelboSupportSettingsPane pane(services);
    pane.feedbackButton()->click();
    pane.feedbackButton()->click();
    EXPECT_EQ(feedbackShown, 2);
    ASSERT_NE(pane.supportLink(), nullptr);
    pane.supportLink()->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://forms.example/1")});

    // Without a website there is no link at all, so callers have to expect null.
    QuelboSupportSettingsPane noForm(erasure.services(std::nullopt));
    EXPECT_EQ(noForm.supportLink(), nullptr);
}

} // namespace
