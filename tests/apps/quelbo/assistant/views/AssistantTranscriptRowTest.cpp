// A transcript row as its entry and the model's state change.
#include "apps/quelbo/assistant/views/QuelboAssistantMarkdownView.h"
#include "apps/quelbo/assistant/views/QuelboAssistantTranscriptRow.h"

#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include "support/LogCapture.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Row = QuelboAssistantTranscriptRow;
using Role = Row::Role;

QuelboChromeColors dark() { return QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight)); }

} // namespace

TEST(AssistantTranscriptRowTest, AReplyWaitsThenStreamsAsMarkdownAndOffersCopy)
{
    int copies = 0;
    // The callback writes to copies by reference, so copies is declared first and outlives the
    // row.
    Row row(dark(), [&copies] { ++copies; });
    row.resize(320, 200);
    row.show();
    // isVisible() is true for a child only while its window is shown, so the copy button checks
    // below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    // The flags go by position: the third marks a stopped reply, the fourth one still arriving,
    // the last one just copied. Empty text that is still arriving shows an ellipsis and offers
    // nothing to copy.
    row.setContent({Role::assistant, QString(), false, true, false, false});
    EXPECT_EQ(row.roleLabel()->text(), QStringLiteral("Assistant"));
    ASSERT_NE(row.plainText(), nullptr);
    EXPECT_EQ(row.plainText()->text(), QStringLiteral("\u2026"));
    EXPECT_FALSE(row.copyButton()->isVisible());

    row.setContent({Role::assistant, QStringLiteral("Use `pathlib`"), false, true, false, false});
    // The first text replaces the plain label with a Markdown view, so a plainText() pointer must
    // not be kept across setContent().
    EXPECT_EQ(row.plainText(), nullptr);
    ASSERT_NE(row.markdownView(), nullptr);
    QuelboAssistantMarkdownView *markdown = row.markdownView();
    EXPECT_TRUE(row.copyButton()->isVisible());
    row.setContent({Role::assistant, QStringLiteral("Use `pathlib`.\n\n- one"), false, true, false, false});
    EXPECT_EQ(row.markdownView(), markdown); // the same view, set again
    // The paragraph and the list make two blocks.
    EXPECT_EQ(markdown->blocks().size(), 2);

    QTest::mouseClick(row.copyButton(), Qt::LeftButton);
    EXPECT_EQ(copies, 1);
    // The click only has to run the callback; the checkmark is asked for here through the last
    // flag.
    row.setContent({Role::assistant, QStringLiteral("Use `pathlib`.\n\n- one"), false, false, false, true});
    EXPECT_EQ(row.copyButton()->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(row.copyButton()->toolTip(), QStringLiteral("Response copied"));
}

TEST(AssistantTranscriptRowTest, StoppedRepliesAreTaggedAndRequestsArePlainText)
{
    // These rows are never shown, so isVisible() would be false for every child. The checks use
    // isHidden(), which goes by the widget's own state.
    Row stoppedEarly(dark(), {});
    stoppedEarly.setContent({Role::assistant, QString(), true, false, false, false});
    EXPECT_FALSE(stoppedEarly.stoppedTag()->isHidden());
    EXPECT_EQ(stoppedEarly.stoppedTag()->toolTip(), QStringLiteral("Generation was stopped; the answer may be incomplete"));
    ASSERT_NE(stoppedEarly.plainText(), nullptr);
    EXPECT_EQ(stoppedEarly.plainText()->text(), QStringLiteral("Stopped before any response arrived."));
    EXPECT_TRUE(stoppedEarly.copyButton()->isHidden());

    Row stoppedLate(dark(), {});
    // With some text before the stop, the reply keeps its Markdown view and copy button and gains
    // the tag.
    stoppedLate.setContent({Role::assistant, QStringLiteral("Partial"), true, false, false, false});
    EXPECT_FALSE(stoppedLate.stoppedTag()->isHidden());
    EXPECT_NE(stoppedLate.markdownView(), nullptr);
    EXPECT_FALSE(stoppedLate.copyButton()->isHidden());

    Row request(dark(), {});
    // A request keeps its # as typed, and unlike a reply with text it has no copy button.
    request.setContent({Role::user, QStringLiteral("# not a heading"), false, false, false, false});
    EXPECT_EQ(request.roleLabel()->text(), QStringLiteral("You"));
    ASSERT_NE(request.plainText(), nullptr);
    EXPECT_EQ(request.plainText()->text(), QStringLiteral("# not a heading"));
    EXPECT_TRUE(request.stoppedTag()->isHidden());
    EXPECT_TRUE(request.copyButton()->isHidden());
}
