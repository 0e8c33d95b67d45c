// The Python Console surface's arithmetic and the variables panel's rules.
#include "apps/quelbo/workspace/dock/QuelboConsoleVariablesView.h"
#include "apps/quelbo/workspace/dock/QuelboTerminalSurface.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using Filter = QuelboConsoleVariablesView::VariableFilter;

TEST(ConsoleSurface, BodyWidthsShareTheSpaceWithThePanel)
{
    // The first two fields go in and the rest are expected back. The flag defaults to false, so
    // the side-by-side rows leave it out.
    struct Case {
        qreal body, stored;
        qreal upper, lower, panel, terminal;
        bool stacked = false;
    };
    // Side by side, panel + 8 + terminal makes up the body: 420 + 8 + 972 = 1400. The upper limit
    // is 520 or what the terminal's least width leaves, whichever is smaller: 1000 - 8 - 500 =
    // 492, and 408 - 8 - 240 = 160. An upper limit under 400 pulls the lower one down with it.
    const Case cases[] = {
        {1400, 420, 520, 400, 420, 972},
        {1000, 420, 492, 400, 420, 572},
        {600, 420, 292, 292, 292, 300}, // the output keeps at least half the body
        {408, 420, 160, 160, 160, 240}, // the least of both side by side
        {407, 420, 407, 407, 407, 407, true}, // narrower: the panel goes under the output, as wide
        {200, 420, 200, 200, 200, 200, true},
        {1000, 352, 492, 400, 400, 592}, // a width a narrow body forced down comes back up
    };
    for (const Case &c : cases) {
        const auto widths = QuelboTerminalSurface::widths(c.body, c.stored);
        EXPECT_EQ(widths.upper, c.upper) << c.body;
        EXPECT_EQ(widths.lower, c.lower) << c.body;
        EXPECT_EQ(widths.panel, c.panel) << c.body;
        EXPECT_EQ(widths.terminal, c.terminal) << c.body;
        EXPECT_EQ(widths.stacked, c.stacked) << c.body;
    }
    // The reset width obeys the same upper limit, so 420 becomes 292 in a body of 600.
    EXPECT_EQ(QuelboTerminalSurface::widths(600, 420).reset, 292);
}

namespace {
// A press, a move by `translation` points along x and a release, in global coordinates.
void drag(QWidget &widget, double translation)
{
    // Local and global positions shift by the same amount, so the outcome does not depend on which
    // one the widget reads. sendEvent delivers directly, so the three handlers have run when drag
    // returns.
    const QPointF local(4, 10);
    const QPointF global(300, 200);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &press);
    const QPointF moved(translation, 0);
    // A move has no button as its cause but reports the left one as held; the release names the
    // left button and reports none held.
    QMouseEvent move(QEvent::MouseMove, local + moved, global + moved, Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + moved, global + moved, Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(&widget, &release);
}
} // namespace

TEST(ConsoleSurface, GutterDragsLeftToWidenWithinItsRange)
{
    QuelboConsoleGutter gutter(QuelboChromeColors{});
    // The arguments are the least width, the greatest width and the reset width.
    gutter.setRange(400, 520, 420);
    QList<double> written;
    QObject::connect(&gutter, &QuelboSplitter::valueChanged, [&](double value) { written << value; });
    // The new width is origin - translation, rounded and then held to 400-520: 420 + 10.6 = 430.6
    // gives 431, 420 - 50 = 370 stops at 400, 500 + 90 = 590 stops at 520, and 450 + 0.4 rounds
    // back to 450.
    const struct {
        double origin, translation, expected;
    } cases[] = {{420, -30, 450}, {420, 50, 400}, {420, -10.6, 431}, {500, -90, 520}, {450, -0.4, 450}};
    for (const auto &c : cases) {
        gutter.setValue(c.origin);
        drag(gutter, c.translation);
        EXPECT_EQ(gutter.value(), c.expected) << c.origin << " " << c.translation;
    }
    // A new drag starts from the width the last one left.
    drag(gutter, -20);
    // The table's last drag ended at 450, and 20 points to the left make 470.
    EXPECT_EQ(gutter.value(), 470);
    // A double click restores the reset width, clamped into the range.
    QTest::mouseDClick(&gutter, Qt::LeftButton);
    EXPECT_EQ(gutter.value(), 420);
    // With both limits at 352 there is one possible width, so the reset value of 420 has to give
    // way.
    gutter.setRange(352, 352, 420);
    QTest::mouseDClick(&gutter, Qt::LeftButton);
    EXPECT_EQ(gutter.value(), 352);
    // Listeners must hear the clamped width as well, not the requested 420.
    EXPECT_EQ(written.last(), 352);
}

TEST(ConsoleSurface, HeaderStateFollowsTheConsole)
{
    using State = QuelboTerminalSurface::ConsoleState;
    // The first argument is whether code is running, the second whether the console is loaded;
    // running wins when both are true.
    EXPECT_EQ(QuelboTerminalSurface::consoleState(true, true), State::running);
    EXPECT_EQ(QuelboTerminalSurface::consoleState(false, true), State::loaded);
    EXPECT_EQ(QuelboTerminalSurface::consoleState(false, false), State::notLoaded);
}

namespace {
// Scope and category are optional so that a case can leave them out. The value comes last here, to
// have a default, but third in the struct.
QuelboConsoleVariable variable(const QString &name, const QString &type, std::optional<QString> scope,
                               std::optional<QString> category, const QString &value = QStringLiteral("v"))
{
    return {name, type, value, scope, category};
}
QStringList names(const QList<QuelboConsoleVariable> &variables)
{
    QStringList result;
    for (const auto &v : variables)
        result << v.name;
    return result;
}
} // namespace

TEST(ConsoleVariables, FiltersAndSearch)
{
    const QList<QuelboConsoleVariable> four{
        variable("math", "module", "global", "module"),
        variable("Point", "type", "global", "class"),
        variable("area", "function", "global", "function"),
        variable("count", "int", "global", "value", "42"),
    };
    struct Case {
        Filter filter;
        QStringList names;
    };
    // The globals filter leaves out functions although their scope is global, and the values
    // filter also leaves out modules and classes. The input order is kept in each result.
    const Case cases[] = {
        {Filter::values, {"count"}},
        {Filter::globals, {"math", "Point", "count"}},
        {Filter::functions, {"area"}},
        {Filter::all, {"math", "Point", "area", "count"}},
        {Filter::locals, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(QuelboConsoleVariablesView::visibleVariables(four, c.filter, {})), c.names)
            << QuelboConsoleVariablesView::label(c.filter).toStdString();

    // These cover the gaps: `len` has neither scope nor category, and `x` has a category but no
    // scope.
    const QList<QuelboConsoleVariable> others{
        variable("i", "int", "local", "value"),
        variable("len", "builtin_function_or_method", std::nullopt, std::nullopt),
        variable("x", "str", std::nullopt, "value", "'Int'"),
    };
    EXPECT_EQ(names(QuelboConsoleVariablesView::visibleVariables(others, Filter::locals, {})), QStringList{"i"});
    EXPECT_EQ(names(QuelboConsoleVariablesView::visibleVariables(others, Filter::globals, {})), QStringList{"x"});
    // Without a category the type name decides: builtin_function_or_method makes `len` a function,
    // which is also why the globals filter above leaves it out.
    EXPECT_EQ(names(QuelboConsoleVariablesView::visibleVariables(others, Filter::functions, {})), QStringList{"len"});
    // A missing scope counts as "global", found in any case; the search is trimmed.
    EXPECT_EQ(names(QuelboConsoleVariablesView::visibleVariables(others, Filter::all, "GLOBAL")), (QStringList{"len", "x"}));
    // `i` is found by its type and `x` by its value 'Int', so the search looks at both and ignores
    // case.
    EXPECT_EQ(names(QuelboConsoleVariablesView::visibleVariables(others, Filter::all, "  Int ")), (QStringList{"i", "x"}));

    EXPECT_EQ(QuelboConsoleVariablesView::emptyMessage(Filter::locals, {}), "No locals to show.");
    EXPECT_EQ(QuelboConsoleVariablesView::emptyMessage(Filter::values, "  "), "No variables match this search.");
    // Raw names must match exactly, unlike search text: "globals" in lower case is no filter and
    // gives nullopt.
    EXPECT_EQ(QuelboConsoleVariablesView::filterFromRaw("Globals"), Filter::globals);
    EXPECT_EQ(QuelboConsoleVariablesView::filterFromRaw("globals"), std::nullopt);
}

TEST(ConsoleVariables, OnlyGlobalValuesOfAnIdleConsoleAreEditable)
{
    // The second argument says whether the console is busy. A missing scope counts as global here
    // too.
    EXPECT_TRUE(QuelboConsoleVariablesView::isEditable(variable("n", "int", std::nullopt, "value"), false));
    EXPECT_FALSE(QuelboConsoleVariablesView::isEditable(variable("n", "int", std::nullopt, "value"), true));
    EXPECT_FALSE(QuelboConsoleVariablesView::isEditable(variable("i", "int", "local", "value"), false));
    // No category is given in these two, so the type names "method" and "module" alone must rule
    // out editing.
    EXPECT_FALSE(QuelboConsoleVariablesView::isEditable(variable("f", "method", "global", std::nullopt), false));
    EXPECT_FALSE(QuelboConsoleVariablesView::isEditable(variable("m", "module", "global", std::nullopt), false));
}
