// The diff view drawn from each state, at the widths a window gives it.
#include "apps/quelbo/vcs/views/QuelboDiffCursor.h"
#include "apps/quelbo/vcs/views/QuelboDiffPaneLayout.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffView.h"
#include "apps/quelbo/vcs/views/QuelboVcsStatusPanel.h"

#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// No test here creates this file; the texts of both sides are handed to the diff as strings, and
// the URL only says which file a state is about.
const QUrl fileURL = QUrl::fromLocalFile(QStringLiteral("/p/q.py"));

// The shading test reads its expected canvas colour from here while show() hands the same colours
// to the view, so both sides of that comparison come from one palette.
QuelboChromeColors dark()
{
    return QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight));
}

// Line 1 kept, line 2 changed, line 3 removed, two lines added at the end.
QuelboGitWorkingTreeDiff sampleDiff()
{
    // Gives four rows: a beside a, b beside B, c beside d, and e beside a blank. That makes two
    // removed lines (b, c) and three added (B, d, e), the numbers the header test expects.
    return QuelboGitWorkingTreeDiff(fileURL, QStringLiteral("p/q.py"), QStringLiteral("p/q.py"), QStringLiteral("a\nb\nc"),
                                    QStringLiteral("a\nB\nd\ne"));
}

QuelboGitWorkingTreeDiffView::Titles titles()
{
    return {QStringLiteral("Working Tree Diff"), QStringLiteral("HEAD"), QStringLiteral("Working Tree")};
}

// Keeps the view together with the counter that its close callback writes to, so the counter stays
// valid while the view can still call back.
struct Shown {
    std::unique_ptr<QuelboGitWorkingTreeDiffView> view;
    int closes = 0;
};

// Shows the view as a real window, since isVisible() stays false until then. The default width of
// 1007 leaves 1000 for the two panes once the 7-wide divider is taken off. The caller must hold on
// to the result, which owns the view.
std::unique_ptr<Shown> show(const QuelboGitWorkingTreeDiffState &state, bool showsHeader = true, int width = 1007)
{
    auto shown = std::make_unique<Shown>();
    // The callback captures this address. Returning the unique_ptr moves ownership but not the
    // object, so the address still holds in the test.
    Shown *raw = shown.get();
    shown->view = std::make_unique<QuelboGitWorkingTreeDiffView>(state, dark(), [raw] { ++raw->closes; }, titles(), showsHeader);
    shown->view->resize(width, 400);
    shown->view->show();
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
    // this function has to return one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown->view.get()));
    return shown;
}

template <class T>
T *child(const QWidget &view, const char *name)
{
    // Searches the whole tree of descendants by object name and type; a widget that is missing, or
    // is of another type, comes back as nullptr.
    return view.findChild<T *>(QString::fromLatin1(name));
}

bool visible(const QWidget *widget)
{
    // A missing widget counts as not visible, so a false result does not tell hidden from absent.
    // Tests that mean absent compare with nullptr instead.
    return widget && widget->isVisible();
}

// How far a pixel's colour has moved towards red (positive) or green (negative).
int redOverGreen(const QColor &colour)
{
    // A neutral grey gives 0. Callers compare the result with that of the canvas colour, so a
    // canvas with a tint of its own does not upset the check.
    return colour.red() - colour.green();
}

} // namespace

TEST(GitWorkingTreeDiffViewTest, TheFirstShowingSplitsThePanesEvenlyAndKeepsTheDraggedWidth)
{
    auto shown = show(QuelboGitWorkingTreeDiffState::loaded(sampleDiff()), false);
    QuelboGitWorkingTreeDiffView &view = *shown->view;
    const QWidget *table = child<QWidget>(view, "diffTable");
    ASSERT_TRUE(visible(table));
    ASSERT_EQ(table->width(), 1007);
    // (1007 - 7) / 2 = 500, the 7 being the divider between the panes.
    EXPECT_DOUBLE_EQ(view.leftPaneWidth(), 500);
    ASSERT_TRUE(view.paneLayout());
    EXPECT_DOUBLE_EQ(view.paneLayout()->leftWidth, 500);
    // Until the divider is dragged, the panes stay even at any width (a
    // pane first laid out narrow, as beside a list, grows evenly).
    for (int width : {607, 1407, 1007}) {
        // Less the divider these widths leave 600, 1400 and 1000, which halve exactly, so the two
        // widths can be compared for equality. The last step restores 1007 for the drag below.
        view.resize(width, 400);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(view.paneLayout()->leftWidth, view.paneLayout()->rightWidth) << width;
    }

    // Dragging the divider 120 points to the right widens the left pane.
    auto *splitter = view.findChild<QuelboSplitter *>();
    ASSERT_TRUE(visible(splitter));
    EXPECT_EQ(splitter->x(), 500);
    // Kept in global coordinates because the splitter moves under the pointer during the drag;
    // each event works out its local position afresh from where the splitter is by then.
    const QPointF start = splitter->mapToGlobal(QPointF(3, 50));
    const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, splitter->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(splitter, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(60, 0), Qt::LeftButton);
    // Both offsets count from the start of the drag, so the end is 500 + 120 = 620, not 500 + 60 +
    // 120.
    send(QEvent::MouseMove, start + QPointF(120, 0), Qt::LeftButton);
    // The buttons argument is the state after the event, hence none on release.
    send(QEvent::MouseButtonRelease, start + QPointF(120, 0), Qt::NoButton);
    EXPECT_DOUBLE_EQ(view.leftPaneWidth(), 620);
    // The right pane gets what is left: 1000 - 620 = 380.
    EXPECT_DOUBLE_EQ(view.paneLayout()->rightWidth, 380);
    EXPECT_EQ(splitter->x(), 620);

    // A narrower window clamps the panes at layout but keeps what the user chose.
    view.resize(507, 400);
    QApplication::processEvents();
    // 507 less the divider leaves 500 to share, so 620 cannot fit; the left pane is held to 280
    // and 220 remain for the right. paneLayout() tells the widths in use, leftPaneWidth() the
    // width that was chosen.
    EXPECT_DOUBLE_EQ(view.paneLayout()->leftWidth, 280);
    EXPECT_DOUBLE_EQ(view.leftPaneWidth(), 620);

    // A new diff of the same pane keeps the width too.
    view.resize(1007, 400);
    // The chosen width belongs to the view and not to the diff, so replacing the state must not
    // reset it. At 1007 the 620 fits again and is used as it is.
    view.setState(QuelboGitWorkingTreeDiffState::loaded(
        QuelboGitWorkingTreeDiff(fileURL, QStringLiteral("p/q.py"), QStringLiteral("p/q.py"), QStringLiteral("x"), QStringLiteral("y"))));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.paneLayout()->leftWidth, 620);
}

TEST(GitWorkingTreeDiffViewTest, ChangedSidesAreShadedAndAnAbsentSideStaysClear)
{
    auto shown = show(QuelboGitWorkingTreeDiffState::loaded(sampleDiff()), false);
    QuelboGitWorkingTreeDiffView &view = *shown->view;
    QWidget *canvas = child<QWidget>(view, "diffRowCanvas");
    ASSERT_TRUE(visible(canvas));
    // The image is in device pixels while widget positions are in logical ones; pixel() adds the
    // canvas's offset within the view and multiplies by the scale, so the samples land right on a
    // high-density screen too.
    const QImage image = view.grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QColor canvasColour = dark().colour(QuelboColourRole::canvas);
    const QPoint origin = canvas->mapTo(&view, QPoint(0, 0));
    const auto pixel = [&](double x, double y) { return image.pixelColor(int((origin.x() + x) * scale), int((origin.y() + y) * scale)); };
    // Samples inside the text area, away from the line numbers and the text.
    const auto at = [&](double x, int row) { return pixel(x, row * 20 + 18); };
    // The left pane spans 0 to 500 and the right one starts at 507, after the divider, so both
    // samples sit 400 into their pane. Rows are 20 high and sampled 18 down: row 1 is read at y =
    // 38.
    const double left = 400, right = 507 + 400;

    // Row 0: unchanged, both sides clear.
    EXPECT_EQ(at(left, 0).rgb(), canvasColour.rgb());
    EXPECT_EQ(at(right, 0).rgb(), canvasColour.rgb());
    // Row 1: b changed to B: red on the left, green on the right.
    EXPECT_GT(redOverGreen(at(left, 1)), redOverGreen(canvasColour) + 10);
    // The margin of 10 asks for a clear tint; a difference of a few levels would not pass.
    EXPECT_LT(redOverGreen(at(right, 1)), redOverGreen(canvasColour) - 10);
    // Row 2: c removed, d added beside it.
    EXPECT_GT(redOverGreen(at(left, 2)), redOverGreen(canvasColour) + 10);
    EXPECT_LT(redOverGreen(at(right, 2)), redOverGreen(canvasColour) - 10);
    // Row 3: only e added; the blank original side is not shaded.
    EXPECT_EQ(at(left, 3).rgb(), canvasColour.rgb());
    EXPECT_LT(redOverGreen(at(right, 3)), redOverGreen(canvasColour) - 10);
    // The edge bar is stronger than the shading.
    const QColor bar = pixel(507 + 1, 3 * 20 + 10);
    EXPECT_LT(redOverGreen(bar), redOverGreen(at(right, 3)));
    // Four rows, not five: the removed c and the added d share one.
    EXPECT_EQ(canvas->height(), 4 * 20);
}

TEST(GitWorkingTreeDiffViewTest, ALongLineScrollsSidewaysToItsEnd)
{
    // The working side's only line ends far beyond the pane, after blanks.
    const QString longLine = QString(400, u' ') + QStringLiteral("WWWW");
    auto shown = show(QuelboGitWorkingTreeDiffState::loaded(
                          QuelboGitWorkingTreeDiff(fileURL, QStringLiteral("p/q.py"), QStringLiteral("p/q.py"), QString(), longLine)),
                      false);
    QuelboGitWorkingTreeDiffView &view = *shown->view;
    auto *bar = child<QScrollBar>(view, "diffSideways");
    ASSERT_TRUE(visible(bar));
    // Without a range to scroll, the checks below would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    QWidget *canvas = child<QWidget>(view, "diffRowCanvas");
    // Looks for a pixel unlike the background in the last 60 points of the canvas, within the
    // first row (y from 4 to 16 of its 20). The background is sampled 200 points from the right
    // edge, where the text is expected to be blank.
    const auto inkAtTheEnd = [&] {
        const QImage image = canvas->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const int right = int(canvas->width() * scale) - 1;
        const QColor background = image.pixelColor(right - int(200 * scale), int(10 * scale));
        for (int x = right - int(60 * scale); x < right; ++x)
            for (int y = int(4 * scale); y < int(16 * scale); ++y)
                if (image.pixelColor(x, y) != background)
                    return true;
        return false;
    };
    // Unscrolled, only the leading blanks are in sight; the letters come after 400 of them.
    EXPECT_FALSE(inkAtTheEnd());
    bar->setValue(bar->maximum());
    EXPECT_TRUE(inkAtTheEnd());
    // The sideways wheel scrolls back; the vertical wheel is left to the rows' scroll view.
    QWheelEvent back(QPointF(100, 10), canvas->mapToGlobal(QPointF(100, 10)), QPoint(), QPoint(120 * 1000, 0), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event carries a thousand notches of 120, sideways only. That is far more than the bar's
    // range, so the value stops at its minimum, 0.
    QApplication::sendEvent(canvas, &back);
    EXPECT_EQ(bar->value(), 0);

    // Short lines need no bar.
    view.setState(QuelboGitWorkingTreeDiffState::loaded(sampleDiff()));
    EXPECT_FALSE(visible(child<QScrollBar>(view, "diffSideways")));
}

TEST(GitWorkingTreeDiffViewTest, TheHeaderNamesTheFileAndCountsOnlyWhenLoaded)
{
    auto shown = show(QuelboGitWorkingTreeDiffState::loading(fileURL, QStringLiteral("p/q.py")));
    QuelboGitWorkingTreeDiffView &view = *shown->view;
    auto *title = child<QLabel>(view, "diffTitle");
    ASSERT_TRUE(visible(title));
    EXPECT_EQ(title->text(), QStringLiteral("Working Tree Diff"));
    // While loading, the header leaves out the path; the status panel below names the file
    // instead.
    EXPECT_FALSE(visible(child<QWidget>(view, "diffPath")));
    EXPECT_FALSE(visible(child<QWidget>(view, "removedCount")));
    EXPECT_FALSE(visible(child<QWidget>(view, "addedCount")));
    auto *status = view.findChild<QuelboVcsStatusPanel *>();
    ASSERT_TRUE(visible(status));
    EXPECT_TRUE(status->busy());
    EXPECT_EQ(status->title(), QStringLiteral("Loading diff\u2026"));
    EXPECT_EQ(status->detail(), QStringLiteral("p/q.py"));

    view.setState(QuelboGitWorkingTreeDiffState::loaded(sampleDiff()));
    QApplication::processEvents();
    // The panel is gone from the tree, not merely hidden, so the pointer taken above must not be
    // used again; the failed state below looks it up anew.
    EXPECT_EQ(view.findChild<QuelboVcsStatusPanel *>(), nullptr);
    ASSERT_TRUE(visible(child<QWidget>(view, "diffPath")));
    EXPECT_EQ(child<QuelboElidedLabel>(view, "diffPath")->text(), QStringLiteral("p/q.py"));
    // The count uses the minus sign U+2212, not a hyphen, so a plain "-2" would not match.
    EXPECT_EQ(child<QLabel>(view, "removedCount")->text(), QStringLiteral("\u22122"));
    EXPECT_EQ(child<QLabel>(view, "addedCount")->text(), QStringLiteral("+3"));

    auto *close = child<QuelboWindowIconButton>(view, "closeDiff");
    ASSERT_TRUE(visible(close));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close diff and return to the editor"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The button only calls the callback given to show(); the view does not close itself, and the
    // test goes on using it.
    EXPECT_EQ(shown->closes, 1);

    view.setState(QuelboGitWorkingTreeDiffState::failed(fileURL, QStringLiteral("p/q.py"), QStringLiteral("X")));
    QApplication::processEvents();
    status = view.findChild<QuelboVcsStatusPanel *>();
    ASSERT_TRUE(visible(status));
    EXPECT_FALSE(status->busy());
    EXPECT_EQ(status->title(), QStringLiteral("Diff unavailable"));
    // The path comes first, then the reason on a line of its own.
    EXPECT_EQ(status->detail(), QStringLiteral("p/q.py\nX"));
    EXPECT_FALSE(visible(child<QWidget>(view, "removedCount")));
    EXPECT_EQ(view.findChild<QuelboSplitter *>(), nullptr);

    view.setState(QuelboGitWorkingTreeDiffState::hidden());
    QApplication::processEvents();
    EXPECT_EQ(view.findChild<QuelboVcsStatusPanel *>(), nullptr);
    EXPECT_EQ(child<QWidget>(view, "diffTable"), nullptr);
    // The same label found at the start: the header outlives the changes of state, while the
    // content below it is replaced.
    EXPECT_TRUE(visible(title));
}

TEST(GitWorkingTreeDiffViewTest, WithoutAHeaderThereIsNoCountAndNoCloseButton)
{
    auto shown = show(QuelboGitWorkingTreeDiffState::loaded(sampleDiff()), false);
    // Compared with nullptr because the header must not be built at all; a hidden one would pass a
    // visibility check.
    EXPECT_EQ(child<QWidget>(*shown->view, "diffHeader"), nullptr);
    EXPECT_EQ(shown->view->findChild<QuelboWindowIconButton *>(), nullptr);
    EXPECT_EQ(shown->view->findChild<QLabel *>(QStringLiteral("addedCount")), nullptr);
    // The table starts at the top.
    EXPECT_EQ(child<QWidget>(*shown->view, "diffTable")->y(), 0);
}

TEST(GitWorkingTreeDiffViewTest, AnEmptyDiffDrawsThePaneTitlesOverAnEmptyRowArea)
{
    auto shown = show(QuelboGitWorkingTreeDiffState::loaded(QuelboGitWorkingTreeDiff(fileURL, QStringLiteral("p/q.py"),
                                                                                      QStringLiteral("p/q.py"), {}, {})));
    const QWidget *canvas = child<QWidget>(*shown->view, "diffRowCanvas");
    ASSERT_TRUE(canvas);
    // Two empty texts give no rows, so 0 x 20 = 0; an empty text does not count as one blank line.
    EXPECT_EQ(canvas->height(), 0);
    EXPECT_TRUE(visible(child<QWidget>(*shown->view, "diffTable")));
    EXPECT_EQ(child<QLabel>(*shown->view, "addedCount")->text(), QStringLiteral("+0"));
}

namespace {

// `count` lines, of which those at `changed` (0-based) differ on the working side.
QuelboGitWorkingTreeDiff longDiff(int count, const QSet<int> &changed)
{
    QStringList original;
    QStringList working;
    for (int line = 0; line < count; ++line) {
        original << QStringLiteral("line %1").arg(line);
        working << (changed.contains(line) ? QStringLiteral("LINE %1").arg(line) : original.last());
    }
    return QuelboGitWorkingTreeDiff(fileURL, QStringLiteral("p/q.py"), QStringLiteral("p/q.py"), original.join(u'\n'),
                                    working.join(u'\n'));
}

} // namespace

// The panes are used by keyboard alone: Tab reaches them, the first change
// is where the keyboard starts, the arrows, Page Down, Ctrl+End and Ctrl+Home
// move and scroll, and the keymap's keys go from change to change.
TEST(GitWorkingTreeDiffViewTest, ThePanesMoveAndScrollByKeyboard)
{
    // The set holds 0-based indexes while rows carry 1-based line numbers, so the changed lines
    // are 41, 42 and 121.
    auto shown = show(QuelboGitWorkingTreeDiffState::loaded(longDiff(200, {40, 41, 120})), false);
    QuelboGitWorkingTreeDiffView &view = *shown->view;
    // Qt gives the keyboard focus only within the active window, so without this the Tab below
    // could not reach the panes.
    view.activateWindow();
    QWidget *panes = view.panes();
    ASSERT_TRUE(panes);
    QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), panes) << "Tab reaches the panes";

    // Taken from the keymap rather than spelled out, so the test follows the keys if they are
    // bound anew.
    const QKeySequence next = QuelboKeymap::sequence(QuelboShortcutID::comparisonNextChange);
    const QKeySequence previous = QuelboKeymap::sequence(QuelboShortcutID::comparisonPreviousChange);
    // The change's rows: line 40 and 41 replaced, line 120 replaced, each
    // pair of removed and added lines side by side on one row or two.
    const auto rowOfLine = [&](qint64 working) {
        // Finds the row by its 1-based number on the working side, or -1 if no row has it. The
        // state must be loaded, as the pointer from as() is used unchecked.
        const auto &rows = view.state().as<QuelboGitWorkingTreeDiff>()->rows;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].workingLine == working)
                return i;
        return -1;
    };
    const int firstChange = view.keyboardRow();
    EXPECT_LE(firstChange, rowOfLine(41)) << "the keyboard starts on the first change";
    EXPECT_GE(firstChange, rowOfLine(40));
    // A view 400 high holds at most 20 rows of 20, so a change around row 40 is out of sight
    // unless the view has scrolled.
    EXPECT_GT(view.firstShownRow(), 0) << "and it is scrolled into sight";

    // Each step starts from the row where the step before it ended, so their order matters. For
    // the last of the 200 rows to be in sight with 20 at most showing, the first one shown must
    // lie well past 150.
    const struct {
        QKeySequence key;
        std::function<bool(int row, int top)> lands;
        const char *what;
    } steps[] = {
        {next, [&](int row, int) { return row >= rowOfLine(121) - 2 && row <= rowOfLine(121); }, "the next change"},
        {next, [&](int row, int) { return row >= rowOfLine(121) - 2 && row <= rowOfLine(121); }, "no change after the last"},
        {previous, [&](int row, int) { return row == firstChange; }, "back to the first change"},
        {QKeySequence(Qt::Key_Down), [&](int row, int) { return row == firstChange + 1; }, "one row down"},
        {QKeySequence(Qt::CTRL | Qt::Key_End), [&](int row, int top) { return row == rowOfLine(200) && top > 150; }, "the last row, in sight"},
        {QKeySequence(Qt::Key_PageUp), [&](int row, int top) { return row < rowOfLine(200) - 5 && top <= row; }, "a page up"},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), [&](int row, int top) { return row == 0 && top == 0; }, "the first row"},
        {QKeySequence(Qt::Key_Up), [&](int row, int) { return row == 0; }, "nothing above the first row"},
    };
    for (const auto &step : steps) {
        QTest::keySequence(panes, step.key);
        EXPECT_TRUE(step.lands(view.keyboardRow(), view.firstShownRow()))
            << step.what << ": row " << view.keyboardRow() << ", first in sight " << view.firstShownRow();
    }
}

// Where each move leads, on the rows alone.
TEST(GitWorkingTreeDiffViewTest, TheKeyboardRowFollowsTheChanges)
{
    using M = QuelboDiffCursor::Move;
    // Rows 0 to 7 with two changes: rows 2 and 3 together form one, row 6 the other.
    QList<QuelboGitDiffRow> rows(8);
    for (int changed : {2, 3, 6})
        rows[changed].workingChanged = true;
    // From -1, no row yet, down goes to the first change. Moving between changes lands on a
    // change's first row: from 2 the next is 6, not 3, and from 6 the previous is 2. With a page
    // of 3 rows, 1 goes to 4, while 6 + 3 stops at 7 and 1 - 3 at 0.
    const struct {
        int from;
        M move;
        int to;
    } cases[] = {
        {-1, M::down, 2},  {-1, M::last, 7},          {0, M::nextChange, 2},     {2, M::nextChange, 6},
        {3, M::nextChange, 6}, {6, M::nextChange, 6}, {7, M::previousChange, 6}, {6, M::previousChange, 2},
        {3, M::previousChange, 2}, {2, M::previousChange, 2}, {1, M::pageDown, 4}, {6, M::pageDown, 7},
        {1, M::pageUp, 0}, {0, M::up, 0},             {7, M::down, 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboDiffCursor::moved(rows, c.from, c.move, 3), c.to) << "from " << c.from << " move " << int(c.move);
    // With no rows there is nowhere to stand, so even a move from row 0 gives -1.
    EXPECT_EQ(QuelboDiffCursor::moved({}, 0, M::down, 3), -1);
    EXPECT_EQ(QuelboDiffCursor::moveForKey(Qt::ALT | Qt::Key_Down), M::nextChange);
    EXPECT_EQ(QuelboDiffCursor::moveForKey(Qt::CTRL | Qt::Key_End), M::last);
    // Shift with an arrow has no move of its own and must not be taken for the plain arrow.
    EXPECT_EQ(QuelboDiffCursor::moveForKey(Qt::SHIFT | Qt::Key_Down), std::nullopt);
}
