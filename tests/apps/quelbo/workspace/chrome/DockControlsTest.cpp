/*
 * Checks an input field, a check box and a scroll bar style in two ways. Layout arithmetic is
 * called directly with tables of numbers, so rounding and limits are tested without a widget.
 * Painting is tested by setting colours, changing state through setters or simulated clicks, and
 * reading single pixels from a new render after each change.
 */
#include "apps/quelbo/workspace/chrome/QuelboBoxField.h"
#include "apps/quelbo/workspace/chrome/QuelboCheckBox.h"
#include "apps/quelbo/workspace/chrome/QuelboThinScrollBarStyle.h"

#include "PaintedControls.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace PaintedControls;

TEST(BoxFieldTest, TextStartsPastThePaddingAndTheOutline)
{
    QuelboBoxField field;
    field.setPadding(QuelboSpacing::small);
    field.setLook({kFill, kRule, QuelboLine::hairline, QuelboRadius::control});
    // The 7 at the sides is padding plus outline; the 1 at top and bottom is the outline alone.
    EXPECT_EQ(field.textMargins(), QMargins(7, 1, 7, 1));
    EXPECT_FALSE(field.hasFrame());
    field.resize(120, QuelboControlSize::field);
    EXPECT_TRUE(near(render(field).pixelColor(60, 0), kRule));
    // The point x = 3 lies inside the 7 pixel left margin, so no text can cover the fill there.
    EXPECT_TRUE(near(render(field).pixelColor(3, 11), kFill)) << "the field's own base does not cover the box";
    // Nor once its colours are set again, or while it is disabled.
    QPalette colours = field.palette();
    colours.setColor(QPalette::Text, Qt::white);
    field.setPalette(colours);
    field.setEnabled(false);
    EXPECT_TRUE(near(render(field).pixelColor(3, 11), kFill));
    // A palette built from one colour replaces the roles as a whole, Base included, and the field
    // is still disabled here. The box colour has to survive both.
    field.setPalette(QPalette(Qt::gray));
    EXPECT_TRUE(near(render(field).pixelColor(3, 11), kFill));
}

TEST(CheckBoxTest, BoxAtTheLeftTextAfterTheSpacing)
{
    struct Case {
        QRect bounds;
        QRect box;
        QRect text;
    };
    const Case cases[] = {
        {{0, 0, 120, 18}, {0, 3, 11, 11}, {17, 0, 103, 18}},
        {{0, 0, 120, 11}, {0, 0, 11, 11}, {17, 0, 103, 11}},
        {{4, 10, 60, 20}, {4, 14, 11, 11}, {21, 10, 43, 20}},
    };
    for (const Case &c : cases) {
        // The box is 11 wide with a gap of 6, so text starts 17 past the left edge and loses 17 of
        // width: 120 - 17 = 103. The box is centred vertically, rounding down: (18 - 11) / 2 = 3.
        // Offsets in the bounds carry over, so the last case gives 10 + (20 - 11) / 2 = 14.
        const QuelboCheckBox::Layout places = QuelboCheckBox::layout(c.bounds, 11, 6);
        EXPECT_EQ(places.box, c.box) << c.bounds.height();
        EXPECT_EQ(places.text, c.text) << c.bounds.height();
    }
}

TEST(CheckBoxTest, AClickOnTheTextTogglesAndEachStateHasItsFill)
{
    QuelboCheckBox box(QStringLiteral("Project files only"));
    const QuelboCheckBox::Colours colours{Qt::white, Qt::gray, kRule, QColor(60, 60, 60), QColor(20, 20, 20), kFill, Qt::black};
    box.setColours(colours);
    box.resize(box.sizeHint());
    EXPECT_GE(box.width(), 11 + 6 + box.fontMetrics().horizontalAdvance(box.text()));
    // Column 0 is the box's outermost column, where an unchecked box shows its outline.
    const QPoint boxMiddle(0, box.height() / 2);
    EXPECT_TRUE(near(render(box).pixelColor(boxMiddle), kRule));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 3, box.height() / 2));
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(near(render(box).pixelColor(boxMiddle), kFill));
    box.setEnabled(false);
    // The box is still checked here, so the disabled colour has to win over the checked fill.
    EXPECT_TRUE(near(render(box).pixelColor(boxMiddle), colours.disabledRule));
}


// ---- the thin scroll bar


TEST(ThinScrollBarTest, HandleTakesThePagesShareAtLeastItsLeast)
{
    using Span = QuelboThinScrollBarStyle::Span;
    struct Case {
        int track, minimum, maximum, pageStep, position;
        bool upsideDown;
        Span span;
    };
    // The length is track * pageStep / (maximum - minimum + pageStep), raised to the least length
    // and then cut to the track. The start spreads the free track over the range: with a track of
    // 200 and a length of 100, position 50 of 100 starts at (200 - 100) * 50 / 100 = 50. At the
    // end of the long text the start is 200 - 24 = 176.
    const Case cases[] = {
        {200, 0, 0, 10, 0, false, {0, 200}},      // nothing to scroll: the whole track
        {200, 0, 100, 100, 0, false, {0, 100}},   // half the content shows
        {200, 0, 100, 100, 100, false, {100, 100}},
        {200, 0, 100, 100, 50, false, {50, 100}},
        {200, 0, 10000, 10, 0, false, {0, 24}},   // a long text: the least length
        {200, 0, 10000, 10, 10000, false, {176, 24}},
        {200, 0, 100, 100, 0, true, {100, 100}},  // upside down starts from the end
        {20, 0, 10000, 10, 0, false, {0, 20}},    // a track shorter than the least length
        {0, 0, 100, 10, 0, false, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboThinScrollBarStyle::handleSpan(c.track, c.minimum, c.maximum, c.pageStep, c.position, 24, c.upsideDown), c.span)
            << c.track << " " << c.maximum << " " << c.position;
}

TEST(ThinScrollBarTest, ABarIsThinHasNoArrowsAndStillPagesAndDrags)
{
    QScrollBar bar(Qt::Vertical);
    QuelboThinScrollBarStyle::apply(&bar, kFill, kRule);
    auto *style = bar.style();
    // The colours are swapped on the second call, so the kRule handle checked below also shows
    // that the kept style takes new colours.
    QuelboThinScrollBarStyle::apply(&bar, kRule, kFill);
    EXPECT_EQ(bar.style(), style) << "applied again, the bar keeps its style";
    EXPECT_EQ(bar.sizeHint(), QSize(7, 40));
    bar.setRange(0, 300);
    bar.setPageStep(100);
    // A height of 204 leaves a track of 200 between insets of 2 at each end, which keeps the sums
    // below whole.
    bar.resize(7, 204);
    bar.show();
    QCoreApplication::processEvents();
    QStyleOptionSlider option;
    // QScrollBar::initStyleOption is protected, so the option is filled by hand. Its range, page
    // step and position must match the bar's, or the rectangle would describe another handle.
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 300;
    option.pageStep = 100;
    option.sliderPosition = 0;
    option.subControls = QStyle::SC_All;
    const QRect handle = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    // 200 * 100 / (300 + 100) = 50 long, starting after the inset of 2.
    EXPECT_EQ(handle, QRect(0, 2, 6, 50));
    EXPECT_EQ(style->hitTestComplexControl(QStyle::CC_ScrollBar, &option, QPoint(3, 1), &bar), QStyle::SC_None) << "no arrow at the end";
    EXPECT_TRUE(near(render(bar).pixelColor(3, 20), kRule));
    EXPECT_EQ(render(bar).pixelColor(3, 120).alpha(), 0) << "no track";

    // A click below the handle pages down; a drag moves the handle.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(3, 150));
    EXPECT_EQ(bar.value(), 100);
    // At value 100 the handle would start at 2 + 150 * 100 / 300 = 52, and the press at 20 would
    // miss it. Back at 0 it covers rows 2 to 51.
    bar.setValue(0);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(3, 20));
    QTest::mouseMove(&bar, QPoint(3, 70));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(3, 70));
    // The handle has 200 - 50 = 150 pixels to travel for a range of 300, so a drag of 50 pixels
    // adds 100.
    EXPECT_EQ(bar.value(), 100);
}
