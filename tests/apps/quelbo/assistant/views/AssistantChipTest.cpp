// The header's pop-up chips: their look in each state, their menu, and a
// narrowed title.
#include "apps/quelbo/assistant/views/QuelboAssistantChip.h"

#include "apps/quelbo/foundation/widgets/QuelboTheme.h"

#include "support/LogCapture.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QuelboChromeColors dark() { return QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight)); }

} // namespace

// Both colour functions are static, so the table runs without making a widget. A disabled chip
// ignores the pointer: hovering but disabled gives the plain hover fill and the faint title, just
// as when the pointer is away.
TEST(AssistantChipTest, TheAccentShowsOnlyUnderThePointerOfAnEnabledChip)
{
    const QuelboChromeColors ink = dark();
    const QColor accent = QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::accent), 0.2);
    const struct {
        bool hovering;
        bool enabled;
        QColor background;
        QColor title;
    } cases[] = {
        {false, true, ink.colour(QuelboColourRole::hover), ink.colour(QuelboColourRole::text)},
        {true, true, accent, ink.colour(QuelboColourRole::text)},
        {false, false, ink.colour(QuelboColourRole::hover), ink.colour(QuelboColourRole::faint)},
        {true, false, ink.colour(QuelboColourRole::hover), ink.colour(QuelboColourRole::faint)},
    };
    for (const auto &c : cases) {
        // A failure prints both flags run together, so a hovered, disabled chip reads "truefalse".
        EXPECT_EQ(QuelboAssistantChip::background(ink, c.hovering, c.enabled), c.background) << c.hovering << c.enabled;
        EXPECT_EQ(QuelboAssistantChip::titleColour(ink, c.enabled), c.title) << c.enabled;
    }
}

TEST(AssistantChipTest, OpensItsMenuOnlyWhileEnabled)
{
    QWidget window;
    // The window is the chip's parent and deletes it, so the raw pointer needs no delete.
    auto *chip = new QuelboAssistantChip(QStringLiteral("llama3.2"), dark(), QStringLiteral("Assistant model"), false, &window);
    int chosen = 0;
    chip->menu()->addAction(QStringLiteral("llama3.2"), [&chosen] { ++chosen; });
    window.resize(300, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Assistant model"));
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Assistant model"));

    chip->setEnabled(false);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_FALSE(chip->menu()->isVisible());

    chip->setEnabled(true);
    QTest::mouseClick(chip, Qt::LeftButton);
    // The menu need not be open when the click returns, so wait for it; a timeout ends the test
    // here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chip->menu()->isVisible(); }, 2000));
    chip->menu()->actions().first()->trigger();
    EXPECT_EQ(chosen, 1);
    // Triggering the action directly does not close the pop-up, so it is hidden by hand before the
    // window goes.
    chip->menu()->hide();
}

TEST(AssistantChipTest, AChipThatKeepsItsTextWidthIsNeverNarrowedAndTheOtherLosesItsMiddle)
{
    const QString title = QStringLiteral("qwen2.5-coder-32b-instruct-q4_K_M");
    // The last argument picks the behaviour: true pins the chip to its text width, false lets a
    // layout squeeze it.
    QuelboAssistantChip fixed(title, dark(), QStringLiteral("Assistant provider"), true);
    EXPECT_EQ(fixed.minimumSizeHint(), fixed.sizeHint());
    EXPECT_EQ(fixed.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    QuelboAssistantChip narrowable(title, dark(), QStringLiteral("Assistant model"), false);
    EXPECT_LT(narrowable.minimumSizeHint().width(), narrowable.sizeHint().width());
    // At the full size hint the whole title fits, so nothing may be elided yet.
    narrowable.resize(narrowable.sizeHint());
    EXPECT_EQ(narrowable.shownTitle(), title);
    // The 40 pixels above the minimum must leave room for a letter on each side of the ellipsis,
    // yet fall short of the full title. A much shorter title could fit whole and fail the check
    // below.
    narrowable.resize(narrowable.minimumSizeHint().width() + 40, narrowable.sizeHint().height());
    const QString shown = narrowable.shownTitle();
    // U+2026 is the ellipsis. With the first "q" and the last "M" both kept, the cut must be in
    // the middle.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QLatin1Char('q'))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QLatin1Char('M'))) << shown.toStdString();
}
