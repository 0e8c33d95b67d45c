/*
 * Checks the chrome controls in three ways. Rules kept in static functions, such as splitter
 * steps, rail looks and indicator geometry, run against tables of numbers; live widgets are sent
 * mouse, key and hover events while their callbacks count or record; and painted results are
 * compared by pixel. Where a test reads the geometry of laid-out children it first shows the
 * widget and processes events, since the layout is settled only then.
 */
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboAlertLayout.h"
#include "apps/quelbo/workspace/chrome/QuelboFilterMenu.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelHeader.h"
#include "apps/quelbo/workspace/chrome/QuelboRailButton.h"
#include "apps/quelbo/workspace/chrome/QuelboRailDivider.h"
#include "apps/quelbo/workspace/chrome/QuelboSelectionEdge.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Built before main() runs, so making these colours must not need an application object.
const QuelboChromeColors kColors = QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight));

// `buttons` is what is held after the event: the left button for a press or a move, none for a
// release. The call goes through QObject because event() is public there and protected in QWidget;
// being virtual, it still reaches the widget's own handler.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    // Straight to the widget: the application's dispatch rounds positions to
    // whole pixels, and these tests move by fractions of a point.
    static_cast<QObject *>(widget)->event(&event);
}

// Presses at `from`, moves through each point, releases at the last one.
void drag(QWidget *widget, QPointF from, const QList<QPointF> &through)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (const QPointF &point : through)
        sendMouse(widget, QEvent::MouseMove, point, Qt::LeftButton);
    // With no points to pass through, the release comes where the press was, which makes it a
    // plain click.
    sendMouse(widget, QEvent::MouseButtonRelease, through.isEmpty() ? from : through.last(), Qt::NoButton);
}
} // namespace

// ---- splitter

TEST(SplitterTest, DragStepsRoundClampAndSkipSmallChanges)
{
    using S = QuelboSplitter;
    // A step is origin plus translation, or minus it when inverted, rounded to a whole point and
    // held in this range. 300 + 300 = 600 becomes 520, and 300 - 200 = 100 becomes 180.
    const S::Range range{180, 520};
    struct Case {
        double origin, translation;
        bool inverted;
        double current;
        std::optional<double> written;
    };
    // No value means nothing is written, because the result is where the splitter already stands:
    // 300.4 + 1.9 = 302.3 rounds to the current 302. Halves go away from zero, so +0.5 gives 301
    // while -0.5 gives 299.5 and thus 300 again; only -0.6 reaches 299.
    const Case cases[] = {
        {300, 40, false, 300, 340},   {300, 300, false, 300, 520}, {300, -200, false, 300, 180},
        {300, 40, true, 300, 260},    {300.4, 2, false, 300.4, 302}, {300.4, 1.9, false, 302, std::nullopt},
        {300, 0.4, false, 300, std::nullopt}, {300, 0.5, false, 300, 301}, {300, -0.5, false, 300, std::nullopt},
        {300, -0.6, false, 300, 299}, {520, 10, false, 520, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(S::dragStep(c.origin, c.translation, range, c.inverted, c.current), c.written)
            << c.origin << " + " << c.translation;
    // The half goes away from zero below zero too, not up to -2.
    EXPECT_EQ(S::roundedPoint(-2.5), -3);
    EXPECT_EQ(S::resetStep(240, {250, 600}), 250) << "a reset below the range is raised, not rounded";
    // A reset length inside the range is kept with its fraction, unlike the result of a drag.
    EXPECT_EQ(S::resetStep(300.25, {250, 600}), 300.25);
    EXPECT_FALSE(S::resetStep(std::nullopt, {250, 600}).has_value());
    EXPECT_EQ(S::clamp(10, {20, 15}), 15) << "raised to the lower bound, then lowered to the upper";
}

TEST(SplitterTest, DraggingWritesLiveAndCommitsOnceAtTheEnd)
{
    int commits = 0;
    QuelboSplitter splitter(QuelboSplitter::Axis::columns, kColors, 300, {180, 520}, false, 240, [&] { ++commits; });
    splitter.resize(7, 400);
    QList<double> written;
    // Values arrive through this signal during the drag, commits through the constructor's
    // callback, so the two can be counted apart.
    QObject::connect(&splitter, &QuelboSplitter::valueChanged, [&](double value) { written << value; });

    drag(&splitter, {3, 100}, {{3.5, 100}});
    EXPECT_TRUE(written.isEmpty()) << "less than a point is a click, not a drag";
    EXPECT_EQ(commits, 0);

    // Each step is measured from the press at x = 3, not from the point before: 13 gives 300 + 10
    // and 43 gives 300 + 40. If steps were added up, the second would be 350. The 30 points of
    // downward movement do not count for columns.
    drag(&splitter, {3, 100}, {{13, 100}, {43, 130}});
    EXPECT_EQ(written, QList<double>({310, 340}));
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(splitter.dragging());

    written.clear();
    // The drag starts from 340, where the last one ended: 340 + 300 = 640 is held at 520.
    drag(&splitter, {3, 100}, {{303, 100}});
    EXPECT_EQ(written, QList<double>({520}));

    QuelboSplitter rows(QuelboSplitter::Axis::rows, kColors, 200, {100, 400}, true, std::nullopt, [&] { ++commits; });
    rows.resize(400, 7);
    QList<double> rowValues;
    QObject::connect(&rows, &QuelboSplitter::valueChanged, [&](double value) { rowValues << value; });
    // The first move is sideways only and writes nothing. The second is 20 down, and inverted that
    // makes 200 - 20 = 180.
    drag(&rows, {100, 3}, {{160, 3}, {160, 23}});
    EXPECT_EQ(rowValues, QList<double>({180})) << "rows follow only vertical movement, inverted";
    EXPECT_EQ(rows.value(), 180);
}

TEST(SplitterTest, DoubleClickResetsWhenThereIsAResetLength)
{
    int commits = 0;
    QuelboSplitter splitter(QuelboSplitter::Axis::columns, kColors, 400, {250, 600}, false, 240, [&] { ++commits; });
    // The reset length 240 lies below the range, so the splitter goes to 250. The presses and
    // releases that belong to the double click must not commit on their own, hence exactly one
    // commit.
    QTest::mouseDClick(&splitter, Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));
    EXPECT_EQ(splitter.value(), 250);
    EXPECT_EQ(commits, 1);
    QuelboSplitter noReset(QuelboSplitter::Axis::columns, kColors, 400, {250, 600}, false, std::nullopt, [&] { ++commits; });
    // Without a reset length a double click neither moves the splitter nor commits, so the shared
    // count stays at 1.
    QTest::mouseDClick(&noReset, Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));
    EXPECT_EQ(noReset.value(), 400);
    EXPECT_EQ(commits, 1);
}

// ---- rail button

TEST(RailButtonTest, StatePrecedence)
{
    using B = QuelboRailButton;
    using G = B::IconColour;
    using Bg = B::Background;
    struct Case {
        bool alwaysBlue, active, open, hovered;
        B::Look look;
    };
    // The background is decided by the first that holds: active, alwaysBlue (solid blue), open (a
    // tint), hovered, else clear. The glyph has another order: alwaysBlue comes first and stays
    // white even when active, then gold for active, blue for open. So {true, true, false, false}
    // has the active background with a white glyph. The flags stand in the order look() takes
    // them, which is not the constructor's.
    const Case cases[] = {
        {false, false, false, false, {G::secondaryText, Bg::clear}},
        {false, false, false, true, {G::primaryText, Bg::hoverFill}},
        {false, false, true, true, {G::blue, Bg::blueTint}},
        {false, true, true, false, {G::gold, Bg::activeLook}},
        {false, true, false, true, {G::gold, Bg::activeLook}},
        {true, true, false, false, {G::white, Bg::activeLook}},
        {true, false, true, true, {G::white, Bg::blue}},
        {true, false, false, false, {G::white, Bg::blue}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(B::look(c.alwaysBlue, c.active, c.open, c.hovered), c.look)
            << c.alwaysBlue << c.active << c.open << c.hovered;
}

TEST(RailButtonTest, ClickCallsTheActionAndHoverFollowsThePointer)
{
    int calls = 0;
    QuelboRailButton button(QuelboIcon("folder"), "Project", kColors, false, false, false, [&] { ++calls; });
    EXPECT_EQ(button.size(), QSize(32, 32));
    EXPECT_EQ(button.toolTip(), "Project");
    // Close to the corner of the 32 by 32 square and away from the glyph in its middle.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(calls, 1) << "the whole square takes clicks";
    // Hover is driven by enter and leave events sent by hand, so the test does not depend on where
    // the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.currentLook().glyph, QuelboRailButton::IconColour::primaryText);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.currentLook().background, QuelboRailButton::Background::clear);
}

// The chrome's painted buttons are Tab stops pressed with Space; a click
// runs them and leaves the keyboard where it was.
TEST(RailButtonTest, TabReachesItSpacePressesItAndAClickLeavesTheKeyboardWhereItWas)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // The field is made before the rail button and both are children of the window, so Tab goes
    // from the first to the second.
    auto *field = new QLineEdit(&window);
    int railPresses = 0;
    auto *rail = new QuelboRailButton(QuelboIcon("folder"), "Project", kColors, false, false, false, [&] { ++railPresses; }, &window);
    column->addWidget(field);
    column->addWidget(rail);
    window.show();
    window.activateWindow();
    // Focus only settles in an active window; without this the focus checks below would say
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rail);
    QTest::keyClick(rail, Qt::Key_Space);
    EXPECT_EQ(railPresses, 1);
    // Puts the keyboard back in the field first. Otherwise the button would still have the focus
    // from Tab, and the click could not show that it leaves it alone.
    field->setFocus();
    QTest::mouseClick(rail, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    EXPECT_EQ(railPresses, 2);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// ---- scroll view

TEST(ThemedScrollViewTest, IndicatorGeometry)
{
    using V = QuelboThemedScrollView;
    struct Case {
        qreal viewport, content, origin;
        std::optional<V::Indicator> indicator;
    };
    // The length is viewport * viewport / content, at least 24: 300 * 300 / 3000 = 30, while 100 *
    // 100 / 10000 = 1 becomes 24. The origin is 0 at the top and negative when scrolled; the
    // offset is its share of the free track, so -1350 of -2700 gives half of 300 - 30, which is
    // 135. Content one point longer than the viewport gets no indicator, 1.5 points longer does.
    // The last three rows hold the offset in the track: an indicator longer than its viewport, and
    // content pulled past either end.
    const Case cases[] = {
        {100, 90, 0, std::nullopt},
        {100, 101, 0, std::nullopt},
        {100, 101.5, 0, V::Indicator{0, 98.5221675}},
        {300, 3000, 0, V::Indicator{0, 30}},
        {300, 3000, -2700, V::Indicator{270, 30}},
        {300, 3000, -1350, V::Indicator{135, 30}},
        {100, 10000, 0, V::Indicator{0, 24}},
        {20, 400, -190, V::Indicator{0, 24}},
        {300, 600, 50, V::Indicator{0, 150}},
        {300, 600, -900, V::Indicator{150, 150}},
    };
    for (const Case &c : cases) {
        const auto got = V::indicator(c.viewport, c.content, c.origin);
        // Stops here if one has an indicator and the other does not, as the lines below read both.
        ASSERT_EQ(got.has_value(), c.indicator.has_value()) << c.viewport << "/" << c.content;
        if (got) {
            EXPECT_NEAR(got->offset, c.indicator->offset, 1e-3) << c.viewport << "/" << c.content << "@" << c.origin;
            EXPECT_NEAR(got->length, c.indicator->length, 1e-3) << c.viewport << "/" << c.content;
        }
    }
}

TEST(ThemedScrollViewTest, FollowsItsOwnContentOnItsOwnAxes)
{
    auto *content = new QWidget;
    // As wide as the view and four times as high, so only the vertical axis has anything to
    // scroll.
    content->setMinimumSize(200, 1000);
    QuelboThemedScrollView view(Qt::Vertical, content);
    view.resize(200, 250);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(view.verticalIndicator().has_value());
    EXPECT_FALSE(view.horizontalIndicator().has_value());
    EXPECT_EQ(view.verticalIndicator()->offset, 0);
    // Qt's own bar is never shown but still does the scrolling. With it at its end, the
    // indicator's lower end has to meet the viewport's, give or take a pixel of rounding.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_NEAR(view.verticalIndicator()->offset + view.verticalIndicator()->length, view.viewport()->height(), 1);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Clicks where the indicator is drawn reach the content.
    const QPoint nearEdge(view.viewport()->width() - 4, 10);
    // Asked twice: within the viewport, and through the application from the screen position,
    // which would also find something lying over the whole view.
    EXPECT_EQ(view.viewport()->childAt(nearEdge), content);
    EXPECT_EQ(QApplication::widgetAt(view.mapToGlobal(nearEdge)), content);
}

// ---- header, tabs, local commands

TEST(PanelHeaderTest, LongTitlesAreCutAndTheRowKeepsItsHeight)
{
    QuelboPanelHeader header(QString(200, 'x'), kColors, true);
    auto *action = new QLabel("A");
    header.addAction(action);
    // Offers the header 50 of height; it stays 32 because its height is fixed.
    header.resize(240, 50);
    header.show();
    QApplication::processEvents();
    EXPECT_EQ(header.height(), 32);
    EXPECT_TRUE(header.titleLabel()->text().endsWith(QChar(0x2026)));
    // The action may sit in a widget inside the header, so its corner is mapped to the header
    // before it is compared with the title.
    const QRect actionRect(action->mapTo(&header, QPoint(0, 0)), action->size());
    EXPECT_LE(header.titleLabel()->geometry().right(), actionRect.left());
    EXPECT_GE(actionRect.right(), 240 - 9 - 2) << "actions keep their place on the right";

    QuelboPanelHeader untitled("Hidden", kColors, false);
    auto *other = new QLabel("B");
    untitled.addAction(other);
    untitled.resize(240, 32);
    untitled.show();
    QApplication::processEvents();
    // The title is hidden, not emptied, and the action still has to end up at the right edge
    // without it to push it there.
    EXPECT_FALSE(untitled.titleLabel()->isVisible());
    EXPECT_GE(other->mapTo(&untitled, QPoint(other->width(), 0)).x(), 240 - 9 - 2);
}

TEST(UnderlineTabTest, ClickCallsTheActionAndSelectionStaysWithTheOwner)
{
    int calls = 0;
    QuelboUnderlineTabButton tab("Output", std::nullopt, false, kColors, [&] { ++calls; });
    // Taken without a badge, to compare with the width once there is one.
    const int plainWidth = tab.sizeHint().width();
    EXPECT_EQ(tab.sizeHint().height(), 28);
    QTest::mouseClick(&tab, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    // The click runs the action and nothing else. Showing the tab as selected is left to the
    // owner, who calls setSelected when the page has really changed.
    EXPECT_FALSE(tab.isSelected());
    tab.setSelected(true);
    EXPECT_TRUE(tab.isSelected());
    QTest::mouseClick(&tab, Qt::LeftButton);
    EXPECT_TRUE(tab.isSelected()) << "a click does not toggle";
    tab.setBadge(QStringLiteral("12"));
    // The preferred width has to grow with the badge, or a layout would leave no room for it.
    EXPECT_GT(tab.sizeHint().width(), plainWidth + 5);
}

TEST(LocalCommandTest, ColoursAndDisabledClicks)
{
    const QColor tint = Qt::red;
    // Being disabled comes first, then the tint, then the plain text colour: a disabled command is
    // faint even if it has a tint.
    EXPECT_EQ(QuelboLocalCommand::labelColour(kColors, true, tint), tint);
    EXPECT_EQ(QuelboLocalCommand::labelColour(kColors, true, std::nullopt), kColors.colour(QuelboColourRole::text));
    EXPECT_EQ(QuelboLocalCommand::labelColour(kColors, false, tint), kColors.colour(QuelboColourRole::faint));
    int calls = 0;
    QuelboLocalCommand disabled("Add", QuelboIcon("plus"), kColors, false, tint, [&] { ++calls; });
    // No layout gives the command a size here, and a click without a position goes to the middle
    // of the widget.
    disabled.resize(disabled.sizeHint());
    QTest::mouseClick(&disabled, Qt::LeftButton);
    EXPECT_EQ(calls, 0);
    QuelboLocalCommand enabled("Add", QuelboIcon("plus"), kColors, true, std::nullopt, [&] { ++calls; });
    enabled.resize(enabled.sizeHint());
    QTest::mouseClick(&enabled, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
}

// ---- empty state

TEST(ActionEmptyStateTest, RunnableAndDimmedActions)
{
    int runs = 0;
    // One action that runs and two equal ones with no function. The equal pair shows that ids do
    // not come from titles alone, and the missing function is what makes an action dimmed.
    QuelboActionEmptyState state(kColors, "Nothing here yet.",
                                 {{"New Python file", QStringLiteral("Ctrl+N"), [&] { ++runs; }},
                                  {"Reload", std::nullopt, {}},
                                  {"Reload", std::nullopt, {}}},
                                 QStringLiteral("Files appear here."));
    state.resize(320, 240);
    state.show();
    QApplication::processEvents();
    const auto actions = state.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_NE(actions[1].id, actions[2].id) << "same titles, two rows";
    ASSERT_EQ(state.actionButtons().size(), 3);
    QTest::mouseClick(state.actionButtons()[0], Qt::LeftButton);
    // A click on a dimmed action is swallowed, so the count stays at the one run from the line
    // above.
    QTest::mouseClick(state.actionButtons()[1], Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(state.actionButtons()[1]->isEnabled());
    // Only the first action has a shortcut, and rows without one get no empty label.
    ASSERT_EQ(state.shortcutLabels().size(), 1);
    const QLabel *shortcut = state.shortcutLabels()[0];
    EXPECT_GE(shortcut->geometry().left() - state.actionButtons()[0]->geometry().right(), 6);
    EXPECT_GE(shortcut->geometry().right(), 320 - 12 - 2) << "the shortcut sits at the row's end";
    // Clicking between a title and its shortcut does nothing.
    const QPoint gap((state.actionButtons()[0]->geometry().right() + shortcut->geometry().left()) / 2,
                     shortcut->geometry().center().y());
    // Sent to the state itself, not to a button: the row between title and shortcut belongs to no
    // control.
    QTest::mouseClick(&state, Qt::LeftButton, Qt::NoModifier, gap);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(state.messageLabel()->geometry().topLeft(), QPoint(12, 14));
    EXPECT_TRUE(state.footnoteLabel()->wordWrap());
}

// The message and the footnote are as tall as their lines at the state's
// width: one line where they fit, more where they wrap.
TEST(ActionEmptyStateTest, TheTextIsAsTallAsItsLinesAtItsWidth)
{
    const struct {
        int width;
        bool wraps;
    } cases[] = {{560, false}, {140, true}};
    // A new state for each width, so that no height is left over from the width before. The limit
    // is two line heights: a label on one line stays below it, a wrapped one reaches it.
    for (const auto &c : cases) {
        QuelboActionEmptyState state(kColors, "Select a package to inspect it.", {}, QStringLiteral("Or search for its name."));
        state.resize(c.width, 300);
        state.show();
        QApplication::processEvents();
        for (const QLabel *label : {state.messageLabel(), state.footnoteLabel()}) {
            const int line = label->fontMetrics().lineSpacing();
            if (c.wraps) {
                EXPECT_GE(label->height(), 2 * line) << label->text().toStdString() << " at " << c.width;
            } else {
                EXPECT_LT(label->height(), 2 * line) << label->text().toStdString() << " at " << c.width;
            }
        }
    }
}

TEST(SelectionEdgeTest, PassesClicksThrough)
{
    QuelboSelectionEdge edge(kColors, 2, 5);
    EXPECT_TRUE(edge.testAttribute(Qt::WA_TransparentForMouseEvents));
    edge.resize(100, 24);
    // Grabbing renders the widget without showing it and keeps what it does not paint transparent,
    // which the last check relies on. rgb() leaves the opacity out of the first comparison.
    const QImage image = edge.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 12).rgb(), kColors.colour(QuelboColourRole::highlight).rgb()) << "the leading strip is gold";
    EXPECT_EQ(image.pixelColor(50, 12).alpha(), 0) << "the rest is clear";
}

TEST(InkTest, TonesFollowTheAppearance)
{
    const QuelboPalette palette = QuelboAppThemes::palette(QuelboAppTheme::obsidian);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    // The window colour alone decides between dark and light: both palettes go in with the same
    // theme.
    const QuelboChromeColors darkColors = QuelboChromeColors::make(palette, dark);
    EXPECT_TRUE(darkColors.isDark);
    EXPECT_EQ(darkColors, QuelboChromeColors::fromPalette(palette, true)) << "a dark window keeps the theme as it is";
    EXPECT_EQ(darkColors.colour(QuelboColourRole::text), QColor::fromRgbF(1, 1, 1, 0.88f));
    EXPECT_EQ(darkColors.colour(QuelboColourRole::hairline), QColor::fromRgbF(1, 1, 1, 0.085f));
    const QuelboChromeColors lightColors = QuelboChromeColors::make(palette, light);
    EXPECT_FALSE(lightColors.isDark);
    // Text keeps its opacity of 0.88 and turns from white to black. The accent stays the theme's
    // blue, the gold is darkened to stand out on a light ground, and the panel takes the window's
    // own colour.
    EXPECT_EQ(lightColors.colour(QuelboColourRole::text), QColor::fromRgbF(0, 0, 0, 0.88f));
    EXPECT_EQ(lightColors.colour(QuelboColourRole::accent), palette.blue);
    EXPECT_LT(lightColors.colour(QuelboColourRole::highlight).lightness(), palette.gold.lightness());
    EXPECT_EQ(lightColors.colour(QuelboColourRole::panel), QColor(236, 236, 236));
    // Going from dark to light must give the same as starting light, so the dark colours have to
    // keep the theme they came from and not only the mixed results.
    EXPECT_EQ(darkColors.inAppearance(light), lightColors);
}

TEST(RailDividerTest, IsASeparatorToAssistiveTechnologies)
{
    QuelboRailDivider divider(kColors);
    EXPECT_EQ(divider.size(), QSize(24, 14));
    // Asks as a screen reader would. The interface belongs to Qt's accessibility cache and is not
    // deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&divider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Separator);
}

// A short question over a sentence: Qt alone wraps the sentence into a column
// narrower than the box's title; the floor keeps the box wide, whatever the
// texts, and a long text still widens it.
TEST(AlertLayoutTest, AShortQuestionOverASentenceKeepsAReadableWidth)
{
    const struct {
        const char *title, *informative;
    } cases[] = {
        {"Replace 3 matches?", "This changes 2 project files. Git or Local History can be used to review the result."},
        {"Move to Trash?", "\u201cpkg\u201d will be moved to the Trash."},
        {"OK?", ""},
    };
    for (const auto &c : cases) {
        QMessageBox box;
        box.setWindowTitle(QString::fromUtf8(c.title));
        box.setText(box.windowTitle());
        box.setInformativeText(QString::fromUtf8(c.informative));
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // Called when texts and buttons are in and before the box is shown, which is the order to
        // follow elsewhere too.
        QuelboAlertLayout::giveRoom(box);
        box.show();
        QCoreApplication::processEvents();
        EXPECT_GE(box.width(), QuelboAlertLayout::minimumWidth) << c.title;
        box.close();
    }
}

// In a side column narrower than its bar, a command's title ends in an
// ellipsis instead of being cut through a letter; with room it is whole.
TEST(LocalCommandTest, ATitleWithoutRoomIsElided)
{
    QuelboLocalCommand command(QStringLiteral("Add bookmark"), QuelboIcon("plus"), kColors, true, std::nullopt, [] {});
    // The preferred size has to be just enough for the whole title; 20 pixels less must already
    // bring the ellipsis.
    command.resize(command.sizeHint());
    EXPECT_EQ(command.shownTitle(), QStringLiteral("Add bookmark"));
    command.resize(command.sizeHint().width() - 20, command.sizeHint().height());
    EXPECT_TRUE(command.shownTitle().endsWith(QChar(0x2026))) << command.shownTitle().toStdString();
    // Without its last character, the ellipsis, the shown title must be a beginning of the full
    // one: it is cut at the end, not in the middle.
    EXPECT_TRUE(QStringLiteral("Add bookmark").startsWith(command.shownTitle().chopped(1)));
}

// Return on a confirmation answers with Cancel when the other choice is
// destructive, wherever the focus is; a box that names its own default
// (Save in "Save Changes?") keeps it.
TEST(AlertLayoutTest, ReturnNeverAnswersWithADestructiveButton)
{
    const struct {
        QStringList buttons; // name:role, in order
        bool namedDefault;
        const char *expected;
    } cases[] = {
        {{"Replace All:destructive", "Cancel:reject"}, false, "Cancel"},
        {{"Cancel:reject", "Reload from Disk:action", "Overwrite:destructive"}, false, "Cancel"},
        {{"Keep Editor Changes:reject", "Reload from Disk:destructive"}, false, "Keep Editor Changes"},
        {{"Save:accept", "Don't Save:destructive", "Cancel:reject"}, true, "Save"},
    };
    for (const auto &c : cases) {
        QMessageBox box;
        box.setText(QStringLiteral("Question?"));
        for (const QString &entry : c.buttons) {
            const QString name = entry.section(u':', 0, 0), role = entry.section(u':', 1);
            const auto qtRole = role == u"destructive" ? QMessageBox::DestructiveRole
                                : role == u"reject"    ? QMessageBox::RejectRole
                                : role == u"accept"    ? QMessageBox::AcceptRole
                                                       : QMessageBox::ActionRole;
            QPushButton *button = box.addButton(name, qtRole);
            if (c.namedDefault && qtRole == QMessageBox::AcceptRole)
                box.setDefaultButton(button);
        }
        // Comes after all buttons are in and after a default may have been named, because it has
        // to see both.
        QuelboAlertLayout::keepReturnOffDestructive(box);
        box.show();
        box.activateWindow();
        QTRY_VERIFY(box.isActiveWindow());
        // The worst case: the destructive button has the focus.
        for (QAbstractButton *button : box.buttons())
            if (box.buttonRole(button) == QMessageBox::DestructiveRole && !c.namedDefault)
                button->setFocus();
        // The key goes to the focused widget, as a real one would, and to the box if nothing has
        // the focus. In the first three rows that is the destructive button itself, so a default
        // button alone would not pass.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Return);
        // The box is shown and not run, so the button that was pressed can be read right after the
        // key.
        ASSERT_TRUE(box.clickedButton()) << c.expected;
        EXPECT_EQ(box.clickedButton()->text().toStdString(), std::string(c.expected));
    }
}

namespace {

// "test_fail.py" drawn centred in a box `height` high, on white.
QImage drawnName(const QFont &font, qreal height, bool throughLineBox)
{
    // Leaves room around the text on all sides: even the highest box used, 100, only reaches from
    // 10 to 110 of the 120 rows.
    QImage image(220, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Always centred on y = 60, so the same text lands on the same rows whatever the height, and
    // two images can be compared as a whole.
    const QRectF box(4, 60 - height / 2, 210, height);
    painter.drawText(throughLineBox ? QuelboChromePainting::lineBox(box, font) : box, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("test_fail.py"));
    return image;
}

} // namespace

// A line box as high as the font's metrics say still cut the underscore's
// last row; through lineBox nothing of the text is cut at any text size, in
// the proportional and the monospaced face.
TEST(LineBox, NoTextSizeLosesItsUnderscore)
{
    const qreal sizes[] = {QuelboTextSize::caption, QuelboTextSize::footnote, QuelboTextSize::body, QuelboTextSize::callout,
                           QuelboTextSize::title, QuelboTextSize::headline};
    for (const bool mono : {false, true})
        for (const qreal points : sizes) {
            const QFont font = QuelboStyle::font(points, QFont::Medium, mono);
            // The reference: a box so high that nothing is cut, drawn without lineBox.
            const QImage whole = drawnName(font, 100, false);
            // Heights where a cut would show: a point too low, exactly the font's height, and that
            // height rounded up. Any row lost or moved makes the image differ from the reference.
            for (const qreal height : {QFontMetricsF(font).height() - 1, QFontMetricsF(font).height(), std::ceil(QFontMetricsF(font).height())}) {
                EXPECT_EQ(drawnName(font, height, true), whole) << points << (mono ? " mono" : "") << " in a box " << height << " high";
            }
            EXPECT_GE(QuelboChromePainting::lineHeight(font), QFontMetrics(font).height()) << points;
        }
}

TEST(LineBox, AHighEnoughBoxIsKept)
{
    // A box of 40 is higher than a line of body text and comes back unchanged. One of 4 grows to
    // lineHeight around its middle, y = 12, so the text does not move; its width is left as it
    // was.
    const QFont font = QuelboStyle::font(QuelboTextSize::body);
    const QRectF tall(0, 10, 100, 40);
    EXPECT_EQ(QuelboChromePainting::lineBox(tall, font), tall);
    const QRectF low(0, 10, 100, 4);
    const QRectF grown = QuelboChromePainting::lineBox(low, font);
    EXPECT_EQ(grown.height(), QuelboChromePainting::lineHeight(font));
    EXPECT_DOUBLE_EQ(grown.center().y(), low.center().y());
    EXPECT_EQ(grown.width(), low.width());
}

// A long branch list from the keyboard: typing narrows it and says to what,
// Home and End go to the ends of what is shown, Backspace and Escape widen
// it again, and Return runs the item the keyboard stands on.
TEST(FilterMenuTest, TypingNarrowsTheListAndHomeAndEndReachItsEnds)
{
    QWidget owner;
    QuelboFilterMenu menu(QStringLiteral("Switch Branch"), &owner);
    QStringList chosen;
    for (const char *name : {"main", "feature-login", "release", "feature-logout", "fix-typo"}) {
        QAction *item = menu.addAction(QString::fromLatin1(name));
        // `name` is captured by value; it points to a literal, so it is still good when the action
        // is triggered after the loop.
        QObject::connect(item, &QAction::triggered, [&chosen, name] { chosen << QString::fromLatin1(name); });
    }
    // A separator before "release" shows that it is not counted among the shown items, which are
    // five with the whole list open.
    menu.insertSeparator(menu.actions().at(2));
    // A disabled item is still shown and counted, but the keyboard passes over it, which is why
    // Home lands on the second name.
    menu.actions().constFirst()->setEnabled(false); // the current branch
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const auto texts = [](const QList<QAction *> &actions) {
        QStringList found;
        for (QAction *action : actions)
            found << action->text();
        return found;
    };

    QTest::keyClick(&menu, Qt::Key_End);
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("fix-typo"));
    QTest::keyClick(&menu, Qt::Key_Home);
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("feature-login")) << "the first item that can be chosen";

    // Capitals on purpose: matching ignores case, while the text is kept and shown as typed.
    QTest::keyClicks(&menu, QStringLiteral("LOG"));
    EXPECT_EQ(menu.filterText(), QStringLiteral("LOG"));
    EXPECT_EQ(texts(menu.shownItems()), (QStringList{"feature-login", "feature-logout"}));
    // While a filter is set, the first action is the line that names it. Positions in actions()
    // are therefore shifted, and the matches are to be read from shownItems().
    EXPECT_EQ(menu.actions().constFirst()->text(), QString::fromUtf8("Showing \u201CLOG\u201D"));
    // The first match is made the active one at once, so Return can follow the typing directly.
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("feature-login"));
    QTest::keyClick(&menu, Qt::Key_End);
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("feature-logout"));

    // Leaves no match. The list is empty but the menu stays open and says why, and one Backspace
    // brings both matches back.
    QTest::keyClick(&menu, Qt::Key_X);
    EXPECT_TRUE(menu.shownItems().isEmpty());
    EXPECT_EQ(menu.actions().constFirst()->text(), QString::fromUtf8("Nothing matches \u201CLOGx\u201D"));
    QTest::keyClick(&menu, Qt::Key_Backspace);
    EXPECT_EQ(menu.shownItems().size(), 2);
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_TRUE(menu.isVisible()) << "Escape clears the filter first";
    EXPECT_EQ(menu.shownItems().size(), 5);
    // The line naming the filter is gone again and the first item is back in its place.
    EXPECT_EQ(menu.actions().constFirst()->text(), QStringLiteral("main"));

    QTest::keyClicks(&menu, QStringLiteral("typo"));
    // "typo" leaves one item, already active, so Return runs it without an arrow key. Running it
    // closes the menu and clears the filter.
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("fix-typo")});
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(menu.filterText().isEmpty()) << "the next opening shows the whole list";
    EXPECT_EQ(menu.shownItems().size(), 5);
}

// A file name keeps its underscores in every font the views draw captions
// in: drawn at the height the label asks for, "test_a.py" differs from
// "test a.py".
TEST(ElidedLabelTest, AnUnderscoreIsDrawnWithinTheLabel)
{
    for (const bool monospaced : {false, true})
        for (const qreal size : {QuelboTextSize::caption, QuelboTextSize::footnote, QuelboTextSize::body}) {
            const auto drawn = [&](const QString &text) {
                QuelboElidedLabel label;
                label.setFont(QuelboStyle::font(size, QFont::Normal, monospaced));
                label.setColour(Qt::white);
                label.setText(text);
                // The height under test is the one the label asks for itself. With more room the
                // underscore would show even if that height were too small.
                label.resize(label.sizeHint());
                QImage image(label.size(), QImage::Format_ARGB32);
                image.fill(Qt::black);
                label.render(&image);
                return image;
            };
            // In the monospaced face both names are equally wide, so the images can differ only by
            // the underscore's own pixels; if those were cut off, they would be equal.
            EXPECT_NE(drawn(QStringLiteral("test_a.py")), drawn(QStringLiteral("test a.py")))
                << "monospaced " << monospaced << ", size " << size;
        }
}
