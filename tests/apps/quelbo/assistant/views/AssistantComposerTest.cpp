// The composer's keys and buttons, its growing field, and the review strip.
#include "apps/quelbo/assistant/views/QuelboAssistantComposer.h"
#include "apps/quelbo/assistant/views/QuelboAssistantReviewStrip.h"

#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

#include "support/LogCapture.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QuelboChromeColors dark() { return QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight)); }

// A composer on screen with the focus in its field, ready for keys. Each test makes its own, so
// text and button state never carry over.
struct Shown {
    QuelboAssistantComposer composer{dark()};
    Shown()
    {
        composer.resize(320, 90);
        composer.show();
        // ASSERT_TRUE returns from the function, which does not compile in a constructor, so a
        // failed wait is only reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&composer));
        composer.field()->setFocus();
    }
};

} // namespace

TEST(AssistantComposerTest, ReturnSendsAndShiftReturnBreaksTheLine)
{
    Shown shown;
    QuelboAssistantComposer &composer = shown.composer;
    QSignalSpy sends(&composer, &QuelboAssistantComposer::sendRequested);
    QSignalSpy edits(&composer, &QuelboAssistantComposer::promptEdited);
    EXPECT_EQ(composer.field()->placeholderText(), QStringLiteral("Ask about Python or this project"));

    QTest::keyClicks(composer.field(), QStringLiteral("Why"));
    QTest::keyClick(composer.field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(composer.field(), QStringLiteral("this?"));
    // However the field stores the Shift+Return break, the prompt must give it as a plain newline.
    EXPECT_EQ(composer.prompt(), QStringLiteral("Why\nthis?"));
    // The signal carries the whole text so far, not just the last key.
    EXPECT_EQ(edits.last().first().toString(), QStringLiteral("Why\nthis?"));
    EXPECT_EQ(sends.count(), 0);

    // Return goes to the model whether or not Send is enabled: the model decides.
    composer.setState(false, false);
    QTest::keyClick(composer.field(), Qt::Key_Return);
    EXPECT_EQ(sends.count(), 1);
    // Sending does not clear the field; the text stays until setPrompt replaces it.
    EXPECT_EQ(composer.prompt(), QStringLiteral("Why\nthis?"));

    // Ctrl+Return presses Send, so only while it is enabled.
    QTest::keyClick(composer.field(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sends.count(), 1);
    composer.setState(true, false);
    QTest::keyClick(composer.field(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sends.count(), 2);

    // The model's text replaces the field's without counting as an edit.
    const qsizetype editsBefore = edits.count();
    // If this did emit promptEdited, the model's own text would come back to it as a user's edit.
    composer.setPrompt(QString());
    EXPECT_EQ(composer.prompt(), QString());
    EXPECT_EQ(edits.count(), editsBefore);
}

TEST(AssistantComposerTest, StopTakesSendsPlaceWhileAReplyIsGenerated)
{
    Shown shown;
    QuelboAssistantComposer &composer = shown.composer;
    QSignalSpy sends(&composer, &QuelboAssistantComposer::sendRequested);
    QSignalSpy stops(&composer, &QuelboAssistantComposer::stopRequested);

    // The first flag enables Send, the second says a reply is being generated and swaps Send for
    // Stop.
    composer.setState(false, false);
    EXPECT_TRUE(composer.sendButton()->isVisible());
    EXPECT_FALSE(composer.sendButton()->isEnabled());
    QTest::mouseClick(composer.sendButton(), Qt::LeftButton);
    EXPECT_EQ(sends.count(), 0);

    composer.setState(true, false);
    QTest::mouseClick(composer.sendButton(), Qt::LeftButton);
    EXPECT_EQ(sends.count(), 1);

    composer.setState(false, true);
    EXPECT_FALSE(composer.sendButton()->isVisible());
    // Fatal, because clicking a hidden button would prove nothing about Stop.
    ASSERT_TRUE(composer.stopButton()->isVisible());
    EXPECT_EQ(composer.stopButton()->toolTip(), QStringLiteral("Stop generating the response"));
    QTest::mouseClick(composer.stopButton(), Qt::LeftButton);
    EXPECT_EQ(stops.count(), 1);
}

TEST(AssistantComposerTest, TheFieldGrowsFromOneToFiveLinesThenScrolls)
{
    const qreal line = 15;
    // With 15 a line the heights follow lines × 15 + 10, held between two limits: 2 lines give 40
    // and 5 give 85. One line would come to 25 but is raised to 27, as is an empty field, and 9
    // lines count as 5.
    const struct {
        int lines;
        int height;
    } cases[] = {{0, 27}, {1, 27}, {2, 40}, {5, 85}, {9, 85}};
    for (const auto &c : cases)
        EXPECT_EQ(QuelboAssistantComposer::fieldHeight(c.lines, line), c.height) << c.lines;

    // The real line height depends on the font, so from here heights are only compared with each
    // other.
    Shown shown;
    QuelboAssistantComposer &composer = shown.composer;
    const int one = composer.field()->height();
    composer.setPrompt(QStringLiteral("a\nb\nc"));
    // Lets the event loop run, so a resize still pending is done before the height is read.
    QTest::qWait(10);
    const int three = composer.field()->height();
    composer.setPrompt(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
    QTest::qWait(10);
    const int eight = composer.field()->height();
    // Going from eight lines down to five must leave the height as it was, which shows that growth
    // has stopped by the fifth line; three lines must still be lower.
    composer.setPrompt(QStringLiteral("1\n2\n3\n4\n5"));
    QTest::qWait(10);
    EXPECT_GT(three, one);
    EXPECT_EQ(composer.field()->height(), eight);
    EXPECT_GT(eight, three);
}

TEST(AssistantComposerTest, TheReviewStripCountsItsChangesAndOpensTheReview)
{
    int reviews = 0;
    // The callback holds `reviews` by reference; the counter is declared first and so outlives the
    // strip.
    QuelboAssistantReviewStrip strip(dark(), [&reviews] { ++reviews; });
    // One change takes the singular, three the plural.
    strip.setCount(1);
    EXPECT_EQ(strip.title(), QStringLiteral("Review 1 change"));
    strip.setCount(3);
    EXPECT_EQ(strip.title(), QStringLiteral("Review 3 changes"));
    EXPECT_EQ(strip.toolTip(), QStringLiteral("Review the complete local diff before applying any project file"));
    strip.resize(300, strip.sizeHint().height());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // The strip itself is the click target, and the callback must have run by the time the click
    // returns.
    QTest::mouseClick(&strip, Qt::LeftButton);
    EXPECT_EQ(reviews, 1);
}
