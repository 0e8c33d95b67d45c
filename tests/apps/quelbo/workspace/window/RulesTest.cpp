// The window's decisions that need no widget: layout bounds, the editor
// area's content, the status texts, the gutter, the rails and the dock's
// tabs, and the clone sheet's address rules.
#include "apps/quelbo/workspace/window/QuelboCloneRepositoryDialog.h"
#include "apps/quelbo/workspace/window/QuelboEditorAreaContent.h"
#include "apps/quelbo/workspace/window/QuelboGitActionsController.h"
#include "apps/quelbo/workspace/window/QuelboResultsDock.h"
#include "apps/quelbo/workspace/window/QuelboStatusBar.h"
#include "apps/quelbo/workspace/window/QuelboStatusBarLayout.h"
#include "apps/quelbo/workspace/window/QuelboEditorTabBar.h"
#include "apps/quelbo/workspace/window/QuelboToolRail.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceToolbar.h"
#include "apps/quelbo/workspace/window/QuelboResultsGutter.h"
#include "apps/quelbo/workspace/chrome/QuelboWindowFrameFit.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceLayoutRules.h"

#include <gtest/gtest.h>

using namespace QuelboWorkspaceLayoutRules;

// Checks that dock() scales the stored height by areaHeight / reference and then clamps it. The
// upper bound is the area less the editor's 220, but no less than 120. At 900 that gives 680. At
// 300 the subtraction leaves 80, so the upper bound is 120 and meets the lower one.
TEST(WorkspaceLayoutRules, DockBoundsFollowTheCentreHeight)
{
    // In an area of this height the scale factor is 1, so a stored height and the height shown are
    // the same number. Expected values are written in terms of the constant, not as literals, so
    // that they follow it if it changes.
    const double reference = kDockReferenceAreaHeight;
    struct Row {
        const char *what;
        double areaHeight, live, upper, shown, reset;
        // These two come last because they have defaults: a row that leaves them out asks for no
        // extra height and expects the plain minimum of 120. A need raises the lower bound until
        // it reaches the upper one, so a need of 400 in an area of 500 gives 500 - 220 = 280.
        double needed = 0, lower = 120;
    };
    const Row rows[] = {
        {"the first size shows the stored height", reference, 270, reference - 220, 270, 270},
        {"a taller window gives the dock the same share", 2 * reference, 270, 2 * reference - 220, 540, 540},
        {"maximised on a 1000 px screen", 900, 270, 680, 270 * 900 / reference, 270 * 900 / reference},
        {"too short: the dock keeps its minimum", 300, 190, 120, 120, 120},
        {"never below 120", 900, 50, 680, 120, 270 * 900 / reference},
        {"the editor keeps 220 points", 500, 500, 280, 280, 270 * 500 / reference},
        {"a surface that needs more grows the dock", reference, 270, reference - 220, 380, 380, 380, 380},
        {"a need below the stored height changes nothing", reference, 270, reference - 220, 270, 270, 200, 200},
        {"the need stops where the editor keeps its 220", 500, 200, 280, 280, 280, 400, 280},
        {"a dock taller than the need stays as tall", 900, 400, 680, 400 * 900 / reference, 270 * 900 / reference, 300, 300},
    };
    for (const Row &row : rows) {
        // live is the height stored for the reference area, not the height on screen. reset
        // ignores it and scales the default 270 instead, which is why a row with live 50 still
        // expects 270 * 900 / reference.
        const Bounds bounds = dock(row.areaHeight, row.live, row.needed);
        EXPECT_DOUBLE_EQ(bounds.lower, row.lower) << row.what;
        EXPECT_DOUBLE_EQ(bounds.upper, row.upper) << row.what;
        EXPECT_DOUBLE_EQ(bounds.shown, row.shown) << row.what;
        EXPECT_DOUBLE_EQ(bounds.reset, row.reset) << row.what;
    }
    // A drag stores what can be shown, as its share of the area: shown
    // again in the same area it is where the drag left it.
    EXPECT_DOUBLE_EQ(dock(900, storedDockHeight(400, 900)).shown, 400);
    // The editor's 220 points win over the drag: 500 asked for in an area of 500 comes back as
    // 280. The next check is the other end, where 40 comes back as 120.
    EXPECT_DOUBLE_EQ(dock(500, storedDockHeight(500, 500)).shown, 280);
    EXPECT_DOUBLE_EQ(dock(900, storedDockHeight(40, 900)).shown, 120);
    // At the reference height the conversion changes nothing, so 300 is stored as 300.
    EXPECT_DOUBLE_EQ(storedDockHeight(300, reference), 300);
}

// The top slot runs from 90 to the column's height less 97, and the upper bound never falls below
// the lower one. For a column of 640 that is 90 to 543, while a column of 150 would leave 53 and
// so gets 90 for both.
TEST(WorkspaceLayoutRules, LeftTopSlotBounds)
{
    // A split of 0 means that no drag is stored, and the slot then takes 0.62 of the column: 640 *
    // 0.62 = 396.8. The expected Bounds are written in the order lower, upper, shown, reset.
    const struct {
        double column, split;
        Bounds expected;
    } cases[] = {
        // Never dragged: the top slot's share, the bottom slot the rest.
        {640, 0, {90, 543, 396.8, 396.8}},
        {1000, 0, {90, 903, 620, 620}},
        // A short column still leaves the bottom slot its header and rows.
        {300, 0, {90, 203, 186, 186}},
        {150, 0, {90, 90, 90, 90}},
        // As dragged, inside the bounds.
        {640, 240, {90, 543, 240, 396.8}},
        {1000, 700, {90, 903, 700, 620}},
        {300, 240, {90, 203, 203, 186}},
        {300, 40, {90, 203, 90, 186}},
        {100, 240, {90, 90, 90, 90}},
    };
    for (const auto &c : cases) {
        // shown follows the split, held inside the bounds: in a column of 300, a split of 240 is
        // cut to 203 and one of 40 is raised to 90. reset stays at the undragged share whatever
        // the split is, so both of these still expect 186.
        const Bounds slot = leftTopSlot(c.column, c.split);
        EXPECT_DOUBLE_EQ(slot.lower, c.expected.lower) << c.column << " " << c.split;
        EXPECT_DOUBLE_EQ(slot.upper, c.expected.upper) << c.column << " " << c.split;
        EXPECT_DOUBLE_EQ(slot.shown, c.expected.shown) << c.column << " " << c.split;
        EXPECT_DOUBLE_EQ(slot.reset, c.expected.reset) << c.column << " " << c.split;
    }
}

// With both columns shown, 140 of the window's width goes to rails, gaps and margins, and each
// hidden column gives back one gap of 7. A 1000 window therefore leaves 1000 - 140 - 216 - 206 =
// 438 for the editor, and a 640 window with neither column leaves 640 - 126 = 514.
TEST(WorkspaceLayoutRules, SideColumnsGiveWayToKeepTheEditorUsable)
{
    using std::nullopt;
    struct Row {
        const char *name;
        double windowWidth;
        // An empty live width means that the column is not open at all, while an empty expected
        // width below can also mean that an open column gave way.
        std::optional<double> liveLeft, liveRight;
        std::optional<double> left, right;
        double editor;
    };
    // The editor is kept at 280 by narrowing first and hiding second. At 800 the columns share 800
    // - 140 - 280 = 380, so the right goes down to 180 and the left gets 200. At 640 only 220 is
    // left for two columns that need 180 each, so the right is hidden and the left is measured
    // again against 640 - 133 - 280 = 227.
    const Row rows[] = {
        {"wide: both at their live widths", 1600, 216, 206, 216, 206, 1038},
        {"1000: both at their live widths", 1000, 216, 206, 216, 206, 438},
        {"800: the right narrows to its lower bound, then the left", 800, 216, 206, 200, 180, 280},
        {"780: both at their lower bounds", 780, 216, 206, 180, 180, 280},
        {"the minimum window: the right gives way, the left keeps its width", 640, 216, 206, 216, nullopt, 291},
        {"the minimum window with a wide left column", 640, 380, 206, 227, nullopt, 280},
        {"the minimum window without a right column", 640, 216, nullopt, 216, nullopt, 291},
        {"the minimum window without a left column", 640, nullopt, 206, nullopt, 206, 301},
        {"the minimum window with a wide right column alone", 640, nullopt, 420, nullopt, 227, 280},
        {"narrower still: the left gives way too", 500, 216, 206, nullopt, nullopt, 374},
        {"an old stored width below the range is its own floor", 640, 120, 206, 120, nullopt, 387},
        {"nothing but the editor", 640, nullopt, nullopt, nullopt, nullopt, 514},
    };
    // The right column asked for last, in a window too narrow for both: the
    // left gives way instead; where both fit nothing changes.
    const Row rightLast[] = {
        {"the minimum window: the left gives way to the right asked for", 640, 216, 206, nullopt, 206, 301},
        {"1000: both still at their live widths", 1000, 216, 206, 216, 206, 438},
        {"narrower than the right and the editor: nothing but the editor", 400, 216, 206, nullopt, nullopt, 274},
    };
    for (const Row &row : rightLast) {
        // The final true swaps which column is given up when both cannot stay. At 640 the left
        // goes and the right keeps 206, leaving the editor 640 - 133 - 206 = 301.
        const Columns c = columns(workRowWidth(row.windowWidth), row.liveLeft, row.liveRight, true);
        EXPECT_EQ(c.left, row.left) << row.name;
        EXPECT_EQ(c.right, row.right) << row.name;
        EXPECT_EQ(c.editor, row.editor) << row.name;
        // liveLeft can be dereferenced without a check because every row of this table sets it.
        // Use the conditional form of the loop below if a row without a left column is added.
        EXPECT_EQ(shownLeftColumn(c.centre, *row.liveLeft), c.left) << row.name;
    }
    for (const Row &row : rows) {
        // The last argument is left out here, so the default order applies, in which the right
        // column gives way before the left.
        const Columns c = columns(workRowWidth(row.windowWidth), row.liveLeft, row.liveRight);
        EXPECT_EQ(c.left, row.left) << row.name;
        EXPECT_EQ(c.right, row.right) << row.name;
        EXPECT_EQ(c.editor, row.editor) << row.name;
        // Every point of the row is accounted for.
        EXPECT_EQ(c.centre + (c.right ? *c.right + kGap : 0) + kRailWidth, workRowWidth(row.windowWidth)) << row.name;
        // The centre area alone makes the same choice for the left column.
        EXPECT_EQ(row.liveLeft ? shownLeftColumn(c.centre, *row.liveLeft) : nullopt, c.left) << row.name;
        // A splitter never drags the editor below its minimum while a column is shown.
        if (c.left) {
            // The centre holds the left column, one gap and the editor, so this is the editor's
            // width with the splitter dragged as far as it goes. The std::min covers an editor
            // that is already narrower than its minimum, where the splitter must only not make it
            // worse.
            EXPECT_GE(c.centre - kGap - c.leftUpper, std::min(kEditorMinimumWidth, c.editor)) << row.name;
        }
    }
    // Splitter bounds: the full range when there is room, none beyond what the editor leaves.
    EXPECT_EQ(columns(workRowWidth(1600), 216, 206).leftUpper, kLeftColumnUpper);
    // A column's upper bound is also limited by what the other column and the editor's 280 leave.
    // At 1600 that is more than the range allows, so the constant decides. At 1000 it is 860 - 280
    // - 216 = 364.
    EXPECT_EQ(columns(workRowWidth(1600), 216, 206).rightUpper, kRightColumnUpper);
    // At 800 the left has been narrowed to 200, so the right may take 660 - 280 - 200 = 180 at
    // most. Its upper bound meets its lower one and the splitter has no travel.
    EXPECT_EQ(columns(workRowWidth(800), 216, 206).rightUpper, kRightColumnLower);
    EXPECT_EQ(columns(workRowWidth(1000), 216, 206).rightUpper, 364);
    // The right column is hidden at this width, so the left may grow over the room it gave back:
    // 640 - 133 - 280 = 227.
    EXPECT_EQ(columns(workRowWidth(640), 216, 206).leftUpper, 227);
}

// Checks the order in which decide() settles the content: no selection gives the welcome view,
// then a diff of the selected file, then its history, and only then the view mode. The document
// kind and engine pick the editor pane, and the file's suffix picks the previewer.
TEST(EditorAreaContent, DecisionTable)
{
    using C = QuelboEditorAreaContent;
    const QUrl a = QUrl::fromLocalFile("/p/a.py");
    const QUrl b = QUrl::fromLocalFile("/p/b.py");
    const QUrl readme = QUrl::fromLocalFile("/p/README.MD");
    const QUrl notes = QUrl::fromLocalFile("/p/notes.txt");
    const QUrl notebook = QUrl::fromLocalFile("/p/n.ipynb");
    const QUrl picture = QUrl::fromLocalFile("/p/logo.png");
    struct Row {
        const char *name;
        C::Inputs in;
        C::Kind kind;
        C::EditorPane editor;
        C::PreviewPane preview;
    };
    // The defaults describe a plain text file in editor mode with the ace engine, so a row names
    // only what differs from that. An empty {} for diff or history means that the pane is not
    // open.
    auto inputs = [](std::optional<QUrl> selected, std::optional<QUrl> diff = {}, std::optional<QUrl> history = {},
                     QuelboEditorViewMode mode = QuelboEditorViewMode::editor, QuelboDocumentKind kind = QuelboDocumentKind::text,
                     QuelboEditorEngine engine = QuelboEditorEngine::ace) {
        return C::Inputs{selected, diff, history, mode, kind, engine};
    };
    // The paths are picked to catch loose comparisons: the history URL /p/./a.py must match
    // /p/a.py, and README.MD must count as markdown. The last row gives a .png file the binary
    // kind and expects the binary notice, so the kind outweighs the suffix for the editor pane.
    const Row rows[] = {
        {"nothing selected, even with panes open", inputs(std::nullopt, a, a), C::Kind::welcome, C::EditorPane::none, C::PreviewPane::none},
        {"diff of another file", inputs(b, a), C::Kind::editor, C::EditorPane::webEditor, C::PreviewPane::none},
        {"diff and history of the file: the diff", inputs(a, a, a), C::Kind::diff, C::EditorPane::none, C::PreviewPane::none},
        {"history of the file", inputs(a, std::nullopt, QUrl::fromLocalFile("/p/./a.py")), C::Kind::localHistory, C::EditorPane::none,
         C::PreviewPane::none},
        {"native engine", inputs(a, {}, {}, QuelboEditorViewMode::editor, QuelboDocumentKind::text, QuelboEditorEngine::native),
         C::Kind::editor, C::EditorPane::nativeEditor, C::PreviewPane::none},
        {"upper-case markdown preview", inputs(readme, {}, {}, QuelboEditorViewMode::preview), C::Kind::preview, C::EditorPane::none,
         C::PreviewPane::htmlPreview},
        {"text file preview", inputs(notes, {}, {}, QuelboEditorViewMode::preview), C::Kind::preview, C::EditorPane::none,
         C::PreviewPane::unavailable},
        {"notebook preview", inputs(notebook, {}, {}, QuelboEditorViewMode::preview), C::Kind::preview, C::EditorPane::none,
         C::PreviewPane::notebookPreview},
        {"image split without previewer", inputs(picture, {}, {}, QuelboEditorViewMode::split, QuelboDocumentKind::image), C::Kind::split,
         C::EditorPane::image, C::PreviewPane::unavailable},
        {"binary file", inputs(picture, {}, {}, QuelboEditorViewMode::editor, QuelboDocumentKind::binary), C::Kind::editor,
         C::EditorPane::binaryNotice, C::PreviewPane::none},
    };
    for (const Row &row : rows) {
        const C content = C::decide(row.in);
        EXPECT_EQ(content.kind, row.kind) << row.name;
        EXPECT_EQ(content.editorPane, row.editor) << row.name;
        EXPECT_EQ(content.previewPane, row.preview) << row.name;
    }
}

TEST(StatusBarTexts, StatusAndEnvironment)
{
    // One state is built up step by step and never cleared, so each check also shows that the
    // newest field outweighs those set before it. Moving or removing a step changes what the later
    // lines test.
    QuelboStatusBar::State state;
    EXPECT_EQ(QuelboStatusBar::statusText(state), "Quelbo Helper is not running");
    state.helperAvailable = true;
    EXPECT_EQ(QuelboStatusBar::statusText(state), "Quelbo Helper is running");
    state.isDirty = true;
    state.selectedFileDisplayName = "x.py";
    EXPECT_EQ(QuelboStatusBar::statusText(state), "x.py \u2014 modified");
    // The text names the modified file, but a click still leads to the Helper setup: the target
    // does not follow every change of the text.
    EXPECT_EQ(QuelboStatusBar::statusTarget(state), QuelboStatusBar::StatusTarget::helperSetup);
    // The checker's analysis outweighs a modified file, not a run.
    state.checkerStatus = "Analysing project\u2026 8 s";
    EXPECT_EQ(QuelboStatusBar::statusText(state), "Analysing project\u2026 8 s");
    // With no run name set, the text falls back to the selected file, here x.py. The checker
    // status is still set at this point and must lose to the run.
    state.isRunning = true;
    EXPECT_EQ(QuelboStatusBar::statusText(state), "Running x.py\u2026");
    // A configuration runs its own script whichever tab is current.
    state.runName = "serve.py";
    EXPECT_EQ(QuelboStatusBar::statusText(state), "Running serve.py\u2026");
    EXPECT_EQ(QuelboStatusBar::statusHelp(state), "Open Run results");
    EXPECT_EQ(QuelboStatusBar::statusTarget(state), QuelboStatusBar::StatusTarget::runResults);
    // An editor action's message outranks even the run that is still going. It takes over text and
    // help alike and leaves the bar with nothing to open.
    state.editorActionStatus = "Formatted";
    EXPECT_EQ(QuelboStatusBar::statusText(state), "Formatted");
    EXPECT_EQ(QuelboStatusBar::statusHelp(state), "Formatted");
    EXPECT_EQ(QuelboStatusBar::statusTarget(state), QuelboStatusBar::StatusTarget::nothing);

    // A required Helper update set aside: the bar says so, and why.
    {
        // A fresh state is needed because the outer one still holds an editor action and a run,
        // and either would hide the Helper's message.
        QuelboStatusBar::State heldOff;
        heldOff.helperHeldOffReason = "Helper-backed features are off until the required Quelbo Helper update is installed.";
        EXPECT_EQ(QuelboStatusBar::statusText(heldOff), "Quelbo Helper update required");
        EXPECT_EQ(QuelboStatusBar::statusHelp(heldOff), *heldOff.helperHeldOffReason);
        EXPECT_EQ(QuelboStatusBar::statusTarget(heldOff), QuelboStatusBar::StatusTarget::helperSetup);
    }
    // A status with exactly two parts is shortened to the last part of the path, with the version
    // in brackets and without the word Python. One with three parts is kept whole, as the next
    // check shows.
    EXPECT_EQ(QuelboStatusBar::environmentText("Python 3.11 \u00b7 /p/.venv"), ".venv [3.11]");
    EXPECT_EQ(QuelboStatusBar::environmentText("a \u00b7 b \u00b7 c"), "a \u00b7 b \u00b7 c");
    // A tool's multi-line failure appended to the status stays on the bar's one line.
    EXPECT_EQ(QuelboStatusBar::environmentText(
                  "3.11.7 \u00b7 /p/.venv \u00b7 Package versions unavailable: Traceback:\n  /p/.venv/bin/python: No module named pip\r\n"),
              "3.11.7 \u00b7 /p/.venv \u00b7 Package versions unavailable: Traceback: /p/.venv/bin/python: No module named pip ");
    // The match ignores case, so it does not depend on how the status happens to be capitalised.
    EXPECT_TRUE(QuelboStatusBar::environmentMissing("Project .venv NOT CREATED"));
    QuelboStatusBar::State env;
    env.environmentStatus = "Project .venv not created";
    // The status is the same for this check and the next one. Preparing a .venv needs the Helper,
    // so without it the button leads to the Helper setup first.
    EXPECT_EQ(QuelboStatusBar::environmentTarget(env), QuelboStatusBar::EnvironmentTarget::helperSetup);
    env.helperAvailable = true;
    EXPECT_EQ(QuelboStatusBar::environmentTarget(env), QuelboStatusBar::EnvironmentTarget::prepareEnvironment);
    env.environmentPreparing = true;
    EXPECT_EQ(QuelboStatusBar::environmentHelp(env), "Preparing the project .venv");
    // While the .venv is being prepared the button does nothing, although the status still says
    // that it is not created. This keeps a second preparation from being started from here.
    EXPECT_EQ(QuelboStatusBar::environmentTarget(env), QuelboStatusBar::EnvironmentTarget::nothing);
    env.environmentPreparing = false;
    env.environmentStatus = "Project .venv not trusted";
    EXPECT_EQ(QuelboStatusBar::environmentTarget(env), QuelboStatusBar::EnvironmentTarget::trustFolder);
    env.environmentStatus = "Python 3.11.7 \u00b7 /p/.venv";
    EXPECT_EQ(QuelboStatusBar::environmentTarget(env), QuelboStatusBar::EnvironmentTarget::projectSettings);

    QuelboEditorCaretStatus caret{12, 5, "LF", false, 4};
    EXPECT_EQ(QuelboStatusBar::caretTitle(caret), "12:5");
    EXPECT_EQ(QuelboStatusBar::indentationTitle(caret), "4 tabs");
    EXPECT_EQ(QuelboStatusBar::indentationDetail(caret), "Indentation \u00b7 tab width 4");
    caret.usesSpaces = true;
    EXPECT_EQ(QuelboStatusBar::indentationDetail(caret), "Indentation \u00b7 4 spaces");
}

// The bar names the interpreter the runs use: with a custom interpreter
// chosen, neither a .venv left in the folder nor a missing one is it.
TEST(StatusBarTexts, ACustomInterpreterIsNamedInPlaceOfTheVenv)
{
    using Mode = QuelboInterpreterMode;
    using I = QuelboStatusBar::Interpreter;
    const QString venv = QStringLiteral("3.11.2 \u00b7 /p/.venv");
    struct Case {
        const char *name;
        QString status;
        bool preparing;
        std::optional<I> interpreter;
        QString shown;
        QString text;
    };
    // The custom rows give the version both as 3.12.1 and as Python 3.12.1 and expect the same
    // text, so the word must be added only where it is absent. A version text without a number is
    // dropped and the path stands alone. Without a path the status is kept as it came.
    const QList<Case> cases = {
        {"the .venv", venv, false, I{Mode::helperVirtualEnvironment, "/p/.venv/bin/python", "3.11.2"}, venv, ".venv [3.11.2]"},
        {"nothing read yet", venv, false, std::nullopt, venv, ".venv [3.11.2]"},
        {"embedded beside a .venv", venv, false, I{Mode::embedded, "Embedded runtime", "Python 3.11.2"}, venv, ".venv [3.11.2]"},
        {"custom beside a .venv", QStringLiteral("3.12.1 \u00b7 .venv"), false, I{Mode::custom, "/opt/py/bin/python3.12", "3.12.1"},
         "Python 3.12.1 \u00b7 /opt/py/bin/python3.12", "python3.12 [3.12.1]"},
        {"custom, no .venv", "Project .venv not created", false, I{Mode::custom, "/opt/py/bin/python3.12", "Python 3.12.1"},
         "Python 3.12.1 \u00b7 /opt/py/bin/python3.12", "python3.12 [3.12.1]"},
        {"custom, not inspected", venv, false, I{Mode::custom, "/opt/py/bin/python3", "Custom Python (version not inspected)"},
         "/opt/py/bin/python3", "/opt/py/bin/python3"},
        {"custom without a path", venv, false, I{Mode::custom, "", ""}, venv, ".venv [3.11.2]"},
        {"a .venv being made", "Creating the project .venv and installing editor tools\u2026", true,
         I{Mode::custom, "/opt/py/bin/python3", "3.12.1"}, "Creating the project .venv and installing editor tools\u2026",
         "Creating the project .venv and installing editor tools\u2026"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The two functions work as a chain: the first picks or builds the full status, the second
        // shortens that result. Checking both shows that a status built for a custom interpreter
        // has the two-part form the shortening needs.
        const QString shown = QuelboStatusBar::environmentStatusShown(c.status, c.preparing, c.interpreter);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(QuelboStatusBar::environmentText(shown), c.text);
    }
    // A custom interpreter needs no .venv: the button opens the settings
    // instead of offering to create one.
    QuelboStatusBar::State state;
    state.helperAvailable = true;
    // The replaced status no longer says that the .venv is not created, and that wording is what
    // would lead to the offer to prepare one. The result must therefore be stored in the state
    // before the target is asked for.
    state.environmentStatus = QuelboStatusBar::environmentStatusShown("Project .venv not created", false,
                                                                      I{Mode::custom, "/opt/py/bin/python3", "3.12.1"});
    EXPECT_EQ(QuelboStatusBar::environmentTarget(state), QuelboStatusBar::EnvironmentTarget::projectSettings);
}

// plan() drops items until the status has room for its full width or for statusLeast, whichever is
// smaller. Version goes first, then line endings, encoding, indentation, Helper, caret and
// project. Status, results and environment are never dropped.
TEST(StatusBarLayout, TheLeastNeededItemsGiveWayBeforeAnythingIsCut)
{
    using Item = QuelboStatusBarLayout::Item;
    // A bar as the window fills it: status 150 px, the others after it, 8 px apart.
    const QList<QuelboStatusBarLayout::Entry> bar{
        {Item::status, 150},  {Item::results, 60},    {Item::version, 70},      {Item::helper, 70},  {Item::caret, 30},
        {Item::lineEndings, 15}, {Item::encoding, 35}, {Item::indentation, 50}, {Item::project, 90}, {Item::environment, 150}};
    // The others take 570 px and 72 px between them, so 792 px hold all of it.
    // Left out in the bar's order, whichever went first.
    const QList<Item> documentItems{Item::version, Item::lineEndings, Item::encoding, Item::indentation};
    // Worked for 600 px: without the version, line endings and encoding the others take 450 px and
    // 48 px of gaps, which leaves the status 102. A least of 100 accepts that and cuts the text. A
    // least of 200 asks for the full 150, so the indentation goes too and leaves 160.
    const struct {
        const char *what;
        int available, statusLeast;
        QList<Item> dropped;
        int statusWidth;
        bool elided;
    } cases[] = {
        {"room for everything", 900, 200, {}, 258, false},
        {"exactly enough", 792, 200, {}, 150, false},
        {"one pixel short: the version goes first", 791, 200, {Item::version}, 227, false},
        {"then the document's line endings, encoding and indentation", 600, 200, documentItems, 160, false},
        {"a long status keeps its least and is cut before more give way", 600, 100, documentItems.first(3), 102, true},
        {"the Helper next", 520, 200, {Item::version, Item::helper, Item::lineEndings, Item::encoding, Item::indentation}, 158, false},
        {"nothing else gives way: the results and environment stay, the status is cut", 200, 100,
         {Item::version, Item::helper, Item::caret, Item::lineEndings, Item::encoding, Item::indentation, Item::project}, 0, true},
    };
    for (const auto &c : cases) {
        const QuelboStatusBarLayout::Plan plan = QuelboStatusBarLayout::plan(bar, c.available, 8, c.statusLeast);
        // dropped is compared as a list, so its order counts. It follows the bar's order and not
        // the order of removal, which is why the Helper stands before the line endings.
        EXPECT_EQ(plan.dropped, c.dropped) << c.what;
        EXPECT_EQ(plan.statusWidth, c.statusWidth) << c.what;
        EXPECT_EQ(plan.statusElided, c.elided) << c.what;
        // This must hold in the 200 px row as well, where results, environment and two gaps take
        // 226 px. The status then has a width of 0 but is still listed as shown.
        EXPECT_TRUE(plan.shown.contains(Item::status) && plan.shown.contains(Item::environment) && plan.shown.contains(Item::results))
            << c.what;
        EXPECT_EQ(plan.shown.size() + plan.dropped.size(), bar.size()) << c.what;
    }
    // Items the bar does not want now (no results button while the dock is
    // open) neither show nor take room.
    QList<QuelboStatusBarLayout::Entry> open = bar;
    // Index 1 is the results entry, so this depends on the order of the bar above. Without its 60
    // px and one gap of 8, the exact fit falls from 792 to 724.
    open.removeAt(1);
    const auto plan = QuelboStatusBarLayout::plan(open, 724, 8, 200);
    EXPECT_EQ(plan.dropped, QList<Item>());
    EXPECT_FALSE(plan.shown.contains(Item::results));
}

TEST(ResultsGutter, ButtonsFollowTheSurfaceAndState)
{
    using namespace QuelboResultsGutter;
    State state;
    state.helperMissing = true;
    // A missing Helper replaces the surface's own buttons with a single one that leads to its
    // setup.
    const auto missing = buttons(QuelboResultsSurface::gitLog, state);
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0].title, "Install or configure Quelbo Helper");
    EXPECT_EQ(missing[0].tint, Tint::blue);

    state = {};
    const auto profiler = buttons(QuelboResultsSurface::profiler, state);
    EXPECT_TRUE(profiler[1].disabled);
    state.profilerRunning = true;
    EXPECT_FALSE(buttons(QuelboResultsSurface::profiler, state)[1].disabled);

    state = {};
    // The lambda captures state by reference, so each call rebuilds the buttons from the values
    // set just before it. It looks the button up by title, so the check does not depend on its
    // position.
    auto quit = [&] {
        for (const auto &b : buttons(QuelboResultsSurface::debug, state))
            if (b.title == "Quit debugger")
                return b;
        return Button{};
    };
    EXPECT_TRUE(quit().disabled);
    state.debuggerActive = true;
    EXPECT_FALSE(quit().disabled);
    state = {};
    // The debugger is not active here, only its console is running, and that alone must be enough
    // to enable the button.
    state.debugConsoleRunning = true;
    EXPECT_FALSE(quit().disabled);

    state = {};
    state.softWrapOutput = true;
    const auto run = buttons(QuelboResultsSurface::run, state);
    // Buttons are checked by position: soft wrap is at index 4 on the run surface and at index 3
    // on the terminal. A button inserted before it shifts these numbers.
    EXPECT_EQ(run[4].symbol, "text.alignleft");
    EXPECT_EQ(run[4].tint, Tint::gold);
    state.softWrapOutput = false;
    EXPECT_EQ(buttons(QuelboResultsSurface::terminal, state)[3].symbol, "text.append");
    EXPECT_TRUE(buttons(QuelboResultsSurface::ollama, state).isEmpty());
    EXPECT_EQ(buttons(QuelboResultsSurface::tests, state).size(), 2);
}

TEST(ToolRails, VisibilityAndButtonStates)
{
    using T = QuelboToolWindowID;
    using P = QuelboWorkspacePanelID;
    // Both sets take windows away: search is in the first and learn in the second, and neither is
    // left in the top group. The list is compared in order, so project must come before commit.
    EXPECT_EQ(QuelboToolRail::visibleToolWindows(QuelboToolRail::topGroup(), {P::search}, {P::learn}),
              (QList<T>{T::project, T::commit}));
    const auto hiddenAll = QSet<P>{P::search, P::commit, P::learn, P::structure, P::bookmarks};
    EXPECT_TRUE(QuelboToolRail::visibleToolWindows(QuelboToolRail::bottomGroup(), hiddenAll, {}).isEmpty());
    using S = QuelboToolRail::ButtonState;
    // The expected pair is open, then active. The call below fixes project as the top window and
    // the bottom slot as the active one, so project is open but not active, while structure in the
    // bottom slot is both.
    const struct {
        T tool;
        QuelboLeftSlot slot;
        std::optional<T> bottom;
        bool columnShown;
        S expected;
    } cases[] = {
        {T::project, QuelboLeftSlot::top, T::structure, true, {true, false}},
        {T::structure, QuelboLeftSlot::bottom, T::structure, true, {true, true}},
        {T::bookmarks, QuelboLeftSlot::bottom, std::nullopt, true, {false, false}},
        // The column gave way (or was hidden): nothing is open, nothing active.
        {T::project, QuelboLeftSlot::top, T::structure, false, {false, false}},
        {T::structure, QuelboLeftSlot::bottom, T::structure, false, {false, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboToolRail::buttonState(c.tool, c.slot, T::project, c.bottom, QuelboLeftSlot::bottom, c.columnShown),
                  c.expected)
            << int(c.tool) << " shown " << c.columnShown;
}

TEST(ResultsDock, TabsBadgesAndSelection)
{
    using R = QuelboResultsSurface;
    using P = QuelboWorkspacePanelID;
    // Both sets hide tabs here as well. With the execution panel hidden its group is empty, and
    // the profiler and terminal are missing from the others.
    const auto visible = QuelboResultsDock::visibleSurfaces({P::execution, P::profiler}, {P::terminal});
    const auto groups = QuelboResultsDock::tabSurfaces(visible);
    EXPECT_TRUE(groups.execution.isEmpty());
    EXPECT_EQ(groups.others, (QList<R>{R::tests, R::coverage, R::problems, R::packages, R::gitLog}));
    // With nothing hidden the execution group still has a single tab, run. It stands for the debug
    // surface too, so the next check expects it to be selected while debug is shown.
    EXPECT_EQ(QuelboResultsDock::tabSurfaces(QuelboResultsDock::visibleSurfaces({}, {})).execution, QList<R>{R::run});
    EXPECT_TRUE(QuelboResultsDock::isTabSelected(R::run, R::debug));
    EXPECT_FALSE(QuelboResultsDock::isTabSelected(R::tests, R::debug));
    // The count is shown on the problems tab only, and a count of 0 gives no badge at all instead
    // of the text 0.
    EXPECT_EQ(QuelboResultsDock::tabBadge(R::problems, 12), QString("12"));
    EXPECT_FALSE(QuelboResultsDock::tabBadge(R::problems, 0));
    EXPECT_FALSE(QuelboResultsDock::tabBadge(R::tests, 3));
    EXPECT_TRUE(QuelboResultsDock::isHelperSurface(R::console));
    EXPECT_FALSE(QuelboResultsDock::isHelperSurface(R::tests));
}

TEST(ResultsDock, ANarrowHeaderLeavesOutTheTitleThenTheTabNameThenRoom)
{
    using Fit = QuelboResultsDock::HeaderFit;
    // Title 50, the selected tab's name 27, nine tabs of 26 and 32, a
    // hairline and the options button: eleven items, 264 points together.
    const QuelboResultsDock::HeaderMetrics metrics{50, 27, 8 * 26 + 32 + 1 + 23, 11};
    // The full width is 438: 20 fixed, 264 for the items, 27 for the name, 50 for the title with
    // its own gap of 7, and ten gaps of 7 between the eleven items.
    EXPECT_EQ(QuelboResultsDock::headerWidth(metrics, Fit{}), 20 + 264 + 27 + 50 + 7 + 10 * 7);
    // The limits follow from that 438. Leaving out the title saves 50 + 7, so the next form fits
    // from 381. Leaving out the name saves 27, so the one after fits from 354. Below that the gaps
    // shrink from 7 to 2, and this last form is also returned for widths it does not fit.
    const struct {
        int available;
        Fit fit;
    } rows[] = {
        {1000, {true, true, 7}},
        {438, {true, true, 7}},
        {437, {false, true, 7}},
        {381, {false, true, 7}},
        {380, {false, false, 7}},
        {354, {false, false, 7}},
        {353, {false, false, 2}},
        {100, {false, false, 2}}, // nothing left to give
    };
    for (const auto &row : rows)
        EXPECT_EQ(QuelboResultsDock::headerFit(row.available, metrics), row.fit) << row.available;
}

TEST(TabBar, ViewModesNeedAPreviewableFile)
{
    const auto py = std::optional(QUrl::fromLocalFile("/p/a.py"));
    const auto md = std::optional(QUrl::fromLocalFile("/p/README.MD"));
    // Editor mode needs no file at all. Split and preview need a file that has a previewer, and
    // the suffix is matched without regard to case, as README.MD shows.
    EXPECT_TRUE(QuelboEditorTabBar::viewModeEnabled(QuelboEditorViewMode::editor, std::nullopt));
    EXPECT_FALSE(QuelboEditorTabBar::viewModeEnabled(QuelboEditorViewMode::split, py));
    EXPECT_FALSE(QuelboEditorTabBar::viewModeEnabled(QuelboEditorViewMode::preview, std::nullopt));
    EXPECT_TRUE(QuelboEditorTabBar::viewModeEnabled(QuelboEditorViewMode::preview, md));
    EXPECT_EQ(QuelboEditorTabBar::viewModeHelp(QuelboEditorViewMode::editor), "Editor only  Ctrl+Alt+1");
}

TEST(CloneRepository, RepositoryNames)
{
    // The name is what follows the last slash or colon, after outer spaces, a closing slash and a
    // .git ending are taken off. Nothing remains of /.git, and a single or double dot denotes a
    // folder itself or its parent, so none of them gives a name.
    const std::pair<const char *, std::optional<QString>> rows[] = {
        {"https://github.com/owner/repo.git", "repo"},
        {"https://github.com/owner/repo.git/", "repo"},
        {"  git@github.com:owner/tool.git  ", "tool"},
        {"user@host:project", "project"},
        {"plain-folder", "plain-folder"},
        {"/", std::nullopt},
        {"https://host/.git", std::nullopt},
        {"https://host/..", std::nullopt},
        {"https://host/.", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto &[address, name] : rows)
        EXPECT_EQ(QuelboCloneRepositoryDialog::repositoryName(address), name) << address;
}

TEST(CloneRepository, AddressesGitMayBeHanded)
{
    // Git reads an argument with a leading dash as an option, and ext:: and fd:: select transports
    // that run a command or use an open descriptor, so these are refused. A local path must be
    // absolute, and a line break anywhere refuses the address.
    const std::pair<const char *, bool> rows[] = {
        {"https://github.com/owner/repo.git", true},
        {"ssh://git@host/owner/repo.git", true},
        {"git://host/repo.git", true},
        {"file:///srv/git/repo.git", true},
        {"/srv/git/repo.git", true},
        {"git@github.com:owner/repo.git", true},
        {"-uhttps://evil/x", false},
        {"--upload-pack=touch /tmp/x", false},
        {"ext::sh -c touch% /tmp/pwned", false},
        {"fd::17", false},
        {"relative/path", false},
        {"https://host/a\nb", false},
        {"", false},
    };
    for (const auto &[address, allowed] : rows)
        EXPECT_EQ(QuelboCloneRepositoryDialog::isAllowedAddress(address), allowed) << address;
}

TEST(GitMenu, BranchSupportByHelperVersion)
{
    // Versions are compared number by number from 0.5.0 upwards. As plain text 0.10.0 would sort
    // before 0.5.0 and lose its support. An absent or unreadable version counts as unsupported.
    const std::pair<std::optional<QString>, bool> rows[] = {
        {"0.5.0", true}, {"0.5.1", true}, {"0.10.0", true}, {"0.4.12", false}, {std::nullopt, false}, {"garbage", false},
    };
    for (const auto &[version, supported] : rows)
        EXPECT_EQ(QuelboGitActionsController::supportsBranchOperations(true, version), supported) << version.value_or("none").toStdString();
    // The first argument is a condition of its own: when it is false, even a version that is new
    // enough gives no support.
    EXPECT_FALSE(QuelboGitActionsController::supportsBranchOperations(false, QString("0.6.0")));
}

TEST(ProjectMenu, RecentProjectsSkipThisWindowAndStopAtSix)
{
    QList<QUrl> recent;
    for (int i = 0; i < 8; ++i)
        recent << QUrl::fromLocalFile(QStringLiteral("/p/%1").arg(i));
    // The window's own folder goes in second and with a closing slash, while the call below passes
    // it without one. The two must still be taken as the same folder.
    recent.insert(1, QUrl::fromLocalFile("/me/"));
    const auto shown = QuelboWorkspaceToolbar::recentProjects(recent, QUrl::fromLocalFile("/me"));
    // The limit counts what is left after the skip: /p/0 to /p/5 make six. If the skipped folder
    // used up a place, the list would end at /p/4.
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown.first(), QUrl::fromLocalFile("/p/0"));
    EXPECT_EQ(shown.last(), QUrl::fromLocalFile("/p/5"));
}

// Checks that fit() first brings the size between the minimum and the available area, then moves
// the frame inside. When the area is smaller than the minimum, the area wins and the minimum
// returned shrinks with it: 600 becomes 470 on the scaled screen.
TEST(WindowFrameFit, AFrameStaysInsideTheAvailableArea)
{
    const QSize minimum(640, 600);
    const QRect wide(0, 0, 1920, 1050);           // a large screen less its panel
    const QRect scaled(0, 0, 800, 470);           // 1600 by 1000 at scale 2, less its panel
    const QRect small(0, 32, 1024, 736);          // 1024 by 768 with a top panel
    // This area does not start at 0, so positions have to be worked out from its own left and top
    // edges. The row that uses it keeps x at 2000 and moves y to 1024 - 700 = 324.
    const QRect second(1920, 0, 1280, 1024);      // a screen right of the first
    struct Row {
        const char *what;
        QRect frame, available;
        QRect fitted;
        QSize minimum;
    } rows[] = {
        {"a frame that fits is kept", {100, 80, 1060, 760}, wide, {100, 80, 1060, 760}, minimum},
        {"the first frame on a scaled screen shrinks to it, minimum too", {0, 0, 1060, 760}, scaled, {0, 0, 800, 470}, {640, 470}},
        {"too tall for a small screen: as tall as its area, below its panel", {0, 0, 1060, 790}, small, {0, 32, 1024, 736}, minimum},
        {"off the right edge: moved back whole", {900, 100, 1060, 760}, wide, {860, 100, 1060, 760}, minimum},
        {"above and left of the area: moved in", {-50, -20, 700, 650}, small, {0, 32, 700, 650}, minimum},
        {"on the second screen, off its bottom", {2000, 500, 1000, 700}, second, {2000, 324, 1000, 700}, minimum},
        {"smaller than the minimum and off-screen: the minimum, inside", {1800, 900, 300, 200}, wide, {1280, 450, 640, 600}, minimum},
        {"no screen known: kept", {5000, 5000, 1060, 760}, QRect(), {5000, 5000, 1060, 760}, minimum},
    };
    for (const Row &row : rows) {
        const auto fitted = QuelboWindowFrameFit::fit(row.frame, row.available, minimum);
        EXPECT_EQ(fitted.frame, row.fitted) << row.what;
        EXPECT_EQ(fitted.minimumSize, row.minimum) << row.what;
        // An empty rectangle contains nothing, so the row without a known screen has to skip this
        // check.
        if (!row.available.isEmpty()) {
            EXPECT_TRUE(row.available.contains(fitted.frame)) << row.what;
        }
    }
}

// Checks that placeOver() centres the window over its owner, or over the screen when the owner's
// rectangle is empty, and then applies the screen's edges to the result.
TEST(WindowFrameFit, AChildWindowOpensOverItsOwnerAndOnTheScreen)
{
    const QRect screen(0, 0, 1066, 666); // 1600 by 1000 at scale 1.5
    struct Row {
        const char *what;
        QSize size;
        QRect over;
        QRect placed;
    } rows[] = {
        {"centred over its owner", {400, 300}, {100, 50, 800, 600}, {300, 200, 400, 300}},
        {"no owner: centred on the screen", {400, 300}, QRect(), {333, 183, 400, 300}},
        {"owner near the right edge: moved back whole", {400, 300}, {800, 100, 260, 300}, {666, 100, 400, 300}},
        {"taller than the screen: as tall as the screen", {1050, 900}, {0, 0, 1066, 666}, {8, 0, 1050, 666}},
    };
    for (const Row &row : rows) {
        const QRect placed = QuelboWindowFrameFit::placeOver(row.size, row.over, screen);
        EXPECT_EQ(placed, row.placed) << row.what;
        // This holds for every row here because screen is never empty, so it needs no condition
        // like the one in the test above.
        EXPECT_TRUE(screen.contains(placed)) << row.what;
    }
}
