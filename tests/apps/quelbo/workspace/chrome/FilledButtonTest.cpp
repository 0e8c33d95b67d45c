/*
 * Checks a button that paints a different look for each state, from the choice of state up to the
 * pixels. The first two tests feed tables to the functions that choose a state and add up a size.
 * The last one drives a single button through normal, checked, disabled and focused in sequence,
 * so each step starts from the state the one before it left behind.
 */
#include "apps/quelbo/workspace/chrome/QuelboFilledButton.h"

#include "PaintedControls.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace PaintedControls;

TEST(FilledButtonTest, ShowsTheFirstStateItHasALookFor)
{
    using S = QuelboButtonState;
    using F = QuelboFilledButton::Flags;
    //                      normal hover checked pressed disabled
    const std::array<bool, 5> all{true, true, true, true, true};
    // The entry for normal is true in each of these arrays, which gives the choice something to
    // fall back on.
    const std::array<bool, 5> hoverOnly{true, true, false, false, false};
    const std::array<bool, 5> checkedOnly{true, false, true, false, false};
    struct Case {
        F flags;
        std::array<bool, 5> looks;
        S shown;
    };
    // A state without a look is passed over for the next one that applies: pressed and hovered
    // with hoverOnly gives hover. A look alone is not enough, as its flag must be set too, so a
    // disabled button with hoverOnly falls to normal. The empty flags in the first case give
    // normal, so a button counts as enabled unless told otherwise.
    const Case cases[] = {
        {{}, all, S::normal},
        {{.hovered = true}, all, S::hover},
        {{.pressed = true, .hovered = true}, all, S::pressed},
        {{.enabled = false, .pressed = true, .checked = true, .hovered = true}, all, S::disabled},
        {{.checked = true, .hovered = true}, all, S::checked},
        {{.pressed = true, .hovered = true}, hoverOnly, S::hover},
        {{.enabled = false}, hoverOnly, S::normal},
        {{.pressed = true, .checked = true}, checkedOnly, S::checked},
        {{.hovered = true}, checkedOnly, S::normal},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboFilledButton::shownState(c.flags, c.looks), c.shown)
            << c.flags.enabled << c.flags.pressed << c.flags.checked << c.flags.hovered;
}

TEST(FilledButtonTest, SizeGrowsWithItsTextPaddingAndOutline)
{
    struct Case {
        QSize content;
        QMargins padding;
        int border;
        int minimumHeight;
        QSize size;
    };
    // The minimum height applies to the content, before padding and outline are added. In the
    // second case 13 is raised to 16, then 16 + 2 + 2 + 2 * 1 = 22; a minimum on the whole button
    // would have left it at 19. The width has no minimum: 50 + 8 + 8 + 2 * 1 = 68.
    const Case cases[] = {
        {{50, 13}, {14, 6, 14, 6}, 1, 0, {80, 27}},
        {{50, 13}, {8, 2, 8, 2}, 1, 16, {68, 22}},
        {{50, 20}, {8, 2, 8, 2}, 0, 16, {66, 24}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboFilledButton::sizeAround(c.content, c.padding, c.border, c.minimumHeight), c.size);

    QuelboFilledButton shortTitle(QStringLiteral("Go"));
    QuelboFilledButton longTitle(QStringLiteral("Create Virtual Environment"));
    for (QuelboFilledButton *button : {&shortTitle, &longTitle}) {
        button->setPadding({8, 2, 8, 2});
        button->setLook(QuelboButtonState::normal, {{kFill, kRule, 1, QuelboRadius::control}, Qt::white});
    }
    // Both buttons share padding and outline, so their widths should differ by the text alone. The
    // tolerance of 2 leaves room for rounding in the font metrics.
    const int textGrowth = longTitle.fontMetrics().horizontalAdvance(longTitle.text()) - shortTitle.fontMetrics().horizontalAdvance(shortTitle.text());
    EXPECT_NEAR(longTitle.sizeHint().width() - shortTitle.sizeHint().width(), textGrowth, 2);
    EXPECT_EQ(shortTitle.sizeHint().height(), shortTitle.fontMetrics().height() + 2 * 2 + 2 * 1);
}

TEST(FilledButtonTest, DrawsTheLookOfItsStateAndKeepsItsLabelStillWhenFocused)
{
    const QColor checked(10, 160, 90);
    const QColor disabled(90, 90, 90);
    const QColor ring(255, 255, 255);
    QWidget window;
    // Takes the keyboard as the window opens, so the button starts without it.
    auto *first = new QLineEdit(&window);
    auto *button = new QuelboFilledButton(QStringLiteral("Anthropic"), &window);
    button->move(0, 40);
    button->setCheckable(true);
    button->setPadding({14, 4, 14, 4});
    button->setLook(QuelboButtonState::normal, {{kFill, kRule, 1, QuelboRadius::control}, Qt::white});
    button->setLook(QuelboButtonState::checked, {{checked, checked, 1, QuelboRadius::control}, Qt::black});
    // The empty text colour is an invalid QColor, which marks it as not set for the fallback
    // checked below.
    button->setLook(QuelboButtonState::disabled, {{disabled, disabled, 1, QuelboRadius::control}, {}});
    button->setFocusOutline(ring, QuelboLine::strong);
    button->resize(button->sizeHint());
    window.show();
    first->setFocus();
    QCoreApplication::processEvents();
    // The later comparison needs an image without the ring, so the test stops if the button
    // already has focus.
    ASSERT_FALSE(button->hasFocus());
    // Column 3 is past the 1 pixel outline and well before the text, which starts after 14 pixels
    // of padding.
    const QPoint inside(3, button->height() / 2);
    EXPECT_TRUE(near(render(*button).pixelColor(inside), kFill));
    EXPECT_TRUE(near(render(*button).pixelColor(button->width() / 2, 0), kRule));

    // With TabFocus a click toggles the button without giving it the keyboard, so no ring appears
    // yet. The setFocus() call further down works whatever the policy.
    button->setFocusPolicy(Qt::TabFocus);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(near(render(*button).pixelColor(inside), checked));
    EXPECT_EQ(button->shownLook().text, QColor(Qt::black));

    button->setEnabled(false);
    // The button is still checked, so this also shows disabled winning over checked.
    EXPECT_TRUE(near(render(*button).pixelColor(inside), disabled));
    EXPECT_EQ(button->shownLook().text, QColor(Qt::white)) << "a state without a text colour keeps the normal one's";
    button->setEnabled(true);
    // Back to enabled and unchecked, so the two images below differ by focus alone.
    button->setChecked(false);

    // The ring is thicker than the rule; the label stays where it was.
    const QImage plain = render(*button);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    const QImage focused = render(*button);
    // Row 1 is just inside the 1 pixel outline, so only a thicker ring can colour it.
    EXPECT_TRUE(near(focused.pixelColor(button->width() / 2, 1), ring));
    // Cutting 3 pixels from each side drops the ring and leaves the label, which must match pixel
    // for pixel. A label shifted by the ring's extra width would fail here.
    const QRect label = button->rect().adjusted(3, 3, -3, -3);
    EXPECT_EQ(plain.copy(label), focused.copy(label));
}
