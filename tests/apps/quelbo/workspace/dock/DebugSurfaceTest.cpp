// The Debug page: its header's decisions as tables, the header and the
// evaluate field over a real window model, and the visual debugger end to
// end with the real stand-in Helper and debugpy's adapter.
#include "tests/apps/quelbo/workspace/run/ExecutionFixture.h"

#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/dock/QuelboDebugSurface.h"
#include "apps/quelbo/workspace/dock/QuelboDockButton.h"
#include "apps/quelbo/workspace/dock/QuelboTerminalSurface.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/dock/QuelboVisualDebuggerBody.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"

#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QApplication>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using State = QuelboDebugSessionModel::State;
using Tone = QuelboDebugSurface::Tone;

TEST(DebugSurfaceHeader, StateLabel)
{
    const QuelboDebugLocation location{QUrl::fromLocalFile(QStringLiteral("/p/src/main.py")), 12};
    // The expected label is a symbol with its tone, then a text with its tone; the two tones can
    // differ.
    struct Case {
        const char *name;
        bool visual;
        State state;
        QString status;
        std::optional<QuelboDebugLocation> location;
        QuelboDebugSurface::StateLabel label;
    };
    const QString paused = QString::fromUtf8("Paused \u00b7 breakpoint");
    // The symbol follows the location: with one it is the gold pause sign, without one the muted
    // ant. The text is built from the location for pdb, as "main.py:12" without the folders, but a
    // visual session shows its own status. The last case has both at once, a gold symbol beside a
    // muted text.
    const Case cases[] = {
        {"ready", false, State::idle(), "Debugger ready", std::nullopt, {"ant", Tone::muted, "Debugger ready", Tone::muted}},
        {"pdb paused", false, State::idle(), "Debugger ready", location,
         {"pause.circle.fill", Tone::gold, QString::fromUtf8("Paused \u00b7 main.py:12"), Tone::gold}},
        {"visual paused", true, State::paused("breakpoint"), paused, location,
         {"pause.circle.fill", Tone::gold, paused, Tone::gold}},
        {"visual running", true, State::running(), "Running", std::nullopt, {"ant", Tone::muted, "Running", Tone::muted}},
        {"visual starting keeps its own text", true, State::starting(), "Starting visual debugger\u2026", location,
         {"pause.circle.fill", Tone::gold, "Starting visual debugger\u2026", Tone::muted}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboDebugSurface::stateLabel(c.visual, c.state, c.status, c.location), c.label) << c.name;
}

TEST(DebugSurfaceHeader, ActionsAndEvaluation)
{
    using Kind = QuelboDebugSurface::ActionKind;
    const auto kinds = [](const QList<QuelboDebugSurface::Action> &actions) {
        QList<Kind> list;
        for (const auto &action : actions)
            list << action.kind;
        return list;
    };
    // The arguments are whether a visual session is shown and the number of breakpoints.
    const auto pdb = QuelboDebugSurface::actions(false, 3);
    EXPECT_EQ(kinds(pdb), (QList<Kind>{Kind::breakpoints, Kind::callStack, Kind::locals}));
    EXPECT_EQ(pdb[0].title, "3 breakpoints");
    EXPECT_EQ(pdb[0].menuTitle, "Show 3 breakpoints");
    EXPECT_EQ(pdb[0].toolTip, "Show breakpoints in Bookmarks");
    EXPECT_EQ(pdb[2].toolTip, "Evaluate locals() in the current frame");
    // The visual debugger lists the stack and the variables in its own body, so its header keeps
    // just the breakpoints action.
    EXPECT_EQ(kinds(QuelboDebugSurface::actions(true, 0)), QList<Kind>{Kind::breakpoints});
    // One is singular; zero below takes the plural again.
    EXPECT_EQ(QuelboDebugSurface::actions(true, 1)[0].title, "1 breakpoint");
    EXPECT_EQ(QuelboDebugSurface::actions(true, 1)[0].menuTitle, "Show 1 breakpoint");
    EXPECT_EQ(QuelboDebugSurface::actions(true, 0)[0].title, "0 breakpoints");

    struct Case {
        QString expression;
        std::optional<QString> command;
    };
    // Outer blanks are trimmed and the rest goes to pdb's print command, with the spaces inside
    // kept. Text that is blank after trimming gives no command at all.
    const Case cases[] = {
        {"", std::nullopt},
        {"  \t \n", std::nullopt},
        {"  total * 2 \n", "p total * 2"},
        {"x", "p x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboDebugSurface::evaluationCommand(c.expression), c.command) << c.expression.toStdString();
}

// A call stack row holds its name and its file and line whole ("test_fail.py"
// lost its underscore in a row cut to the fonts' bare heights).
TEST(VisualDebuggerBody, AFrameRowHoldsBothOfItsLines)
{
    // The heights come from the fonts in use, not from fixed numbers, so the check holds on any
    // platform. With lines of 16 and 14, for example, the row must be at least 16 + 1 + 14 + 1 =
    // 32 high.
    const int name = QFontMetrics(QuelboStyle::font(QuelboTextSize::footnote)).height();
    const int location = QFontMetrics(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true)).height();
    EXPECT_GE(QuelboVisualDebuggerBody::frameRowHeight(), name + 1 + location + 1);
}

TEST(VisualDebuggerBody, FrameLocationsAndValueLines)
{
    QuelboDebugFrame frame{7, "area", QStringLiteral("/p/calc.py"), 3, 1, std::nullopt};
    EXPECT_EQ(QuelboVisualDebuggerBody::frameLocation(frame), "calc.py:3");
    // The process is an optional addition after the line number. It is cleared again below, so the
    // missing source path is checked by itself.
    frame.process = QStringLiteral("Process 4321");
    EXPECT_EQ(QuelboVisualDebuggerBody::frameLocation(frame), "calc.py:3 \u00B7 Process 4321");
    frame.process.reset();
    frame.sourcePath.reset();
    EXPECT_EQ(QuelboVisualDebuggerBody::frameLocation(frame), "Unknown source:3");

    struct Case {
        QString value;
        int columns;
        QStringList lines;
    };
    // A value gets at most two lines of the given number of characters. 21 characters at 10
    // columns make a full line and then 9 characters plus the ellipsis, which takes up the tenth
    // place. Line breaks and tabs become spaces, an empty value still has one line, and 0 columns
    // count as 1.
    const Case cases[] = {
        {"12", 10, {"12"}},
        {"", 10, {""}},
        {"abcdefghij", 10, {"abcdefghij"}},
        {"abcdefghijKLM", 10, {"abcdefghij", "KLM"}},
        {"abcdefghij0123456789", 10, {"abcdefghij", "0123456789"}},
        {"abcdefghij0123456789X", 10, {"abcdefghij", QString::fromUtf8("012345678\u2026")}},
        {"a\nb\tc", 10, {"a b c"}},
        {"abc", 0, {"a", QString::fromUtf8("\u2026")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboVisualDebuggerBody::valueLines(c.value, c.columns), c.lines) << c.value.toStdString();
}

TEST(VisualDebuggerBody, TheArrangementFollowsTheWidthAndSaysTheHeightItNeeds)
{
    using Body = QuelboVisualDebuggerBody;
    using A = Body::Arrangement;
    // The extra 1 is the gap between neighbouring columns. The limits are built from the body's
    // own constants, so a changed minimum moves the test along with it.
    const int both = Body::stackColumnMinimumWidth + 1 + Body::consoleColumnMinimumWidth;
    const int lists = 2 * Body::listColumnMinimumWidth + 1;
    // Each limit is tried exactly and one below: the exact width still has room for the wider
    // arrangement. Width 0 must give an answer too.
    const std::pair<int, A> widths[] = {
        {1200, A::besideConsole}, {both, A::besideConsole}, {both - 1, A::listsAboveConsole},
        {lists, A::listsAboveConsole}, {lists - 1, A::stacked}, {0, A::stacked},
    };
    for (const auto &[width, arrangement] : widths)
        EXPECT_EQ(Body::arrangementForWidth(width), arrangement) << width;

    // Beside the console the lists share a column; above it they stand side
    // by side, so the taller one counts; stacked, all three add up.
    const Body::PartHeights parts{.stack = 140, .variables = 95, .console = 120};
    // The lists need 140 + 95 = 235, more than the console's 120. In the next case they need 40 +
    // 40 = 80, so the console decides.
    EXPECT_EQ(Body::neededHeight(A::besideConsole, parts), 235);
    EXPECT_EQ(Body::neededHeight(A::besideConsole, {.stack = 40, .variables = 40, .console = 120}), 120);
    // The taller list counts, with a gap of 1 above the console: 140 + 1 + 120 = 261. Stacked, the
    // variables add their 95 and make it 356.
    EXPECT_EQ(Body::neededHeight(A::listsAboveConsole, parts), 140 + 1 + 120);
    EXPECT_EQ(Body::neededHeight(A::stacked, parts), 140 + 95 + 1 + 120);
}

class DebugSurfaceTest : public ExecutionTest {
protected:
    // The cast is not checked at run time. It holds in tests that set makeDebugger to the visual
    // session's factory before they call open.
    QuelboVisualDebugSession &debugger() { return static_cast<QuelboVisualDebugSession &>(workspaceParts(*model).debugger); }
    // Gathers the terminal's output, the debugger's console and the status line for failure
    // messages, since a wait that times out says nothing about the cause.
    std::string transcript()
    {
        return (workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug) + "\n--- debugger ---\n" + debugger().consoleOutput()
                + "\n--- status ---\n" + debugger().statusMessage())
            .toStdString();
    }
    bool hasVariable(const QString &name, const QString &value)
    {
        // Name and value must match in the same variable. The callers use this to wait for a
        // certain stop, not just for any variables.
        const auto &list = workspaceParts(*model).debugger.variables();
        return std::any_of(list.begin(), list.end(), [&](const QuelboDebugVariable &v) { return v.name == name && v.value == value; });
    }
};

TEST_F(DebugSurfaceTest, HeaderFitsItsWidthAndEvaluatesOnlyText)
{
    write("calc.py", "x = 1\n");
    open(false);
    // The breakpoints are there to be counted; nothing is run, so it does not matter that the file
    // has a single line.
    for (int line : {1, 2, 3})
        workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("calc.py"), line);
    QuelboDebugSurface surface(QuelboDockSurfaceModels::debug(model));
    surface.resize(1000, 300);
    surface.show();
    surface.refreshNow();
    // No visual session: the pdb terminal, all three actions.
    EXPECT_EQ(surface.shownBody(), surface.consoleBody());
    EXPECT_EQ(surface.stateText(), "Debugger ready");
    EXPECT_TRUE(surface.isWideHeader());
    EXPECT_EQ(surface.actionTitles(), (QStringList{"3 breakpoints", "Call stack", "Locals"}));
    EXPECT_EQ(surface.menuTitles(), (QStringList{"Show 3 breakpoints", "Call stack", "Locals"}));
    // In the wide header the field has a fixed width of 170, which the compact layout below has to
    // exceed.
    EXPECT_EQ(surface.expressionField()->width(), 170);

    // At every width the header's state, chips and field are whole: a
    // chip never gets less than its text.
    for (int width = 300; width <= 1000; width += 25) {
        // Steps of 25 points pass through the compact and the wide layout. Events are processed
        // after each resize so that the layout is settled before it is measured.
        surface.resize(width, 300);
        QApplication::processEvents();
        // The body is left out because the rule is about the header. Of the header's parts,
        // buttons and labels are measured, as these would cut their text.
        for (const QWidget *part : surface.findChildren<QWidget *>())
            if (part->isVisible() && !surface.shownBody()->isAncestorOf(part)
                && (qobject_cast<const QuelboDockButton *>(part) || qobject_cast<const QLabel *>(part))) {
                // Positions are converted to the surface's coordinates, because a part can have
                // its full width and still stand beyond the right edge.
                const QRect inSurface(part->mapTo(&surface, QPoint(0, 0)), part->size());
                EXPECT_TRUE(part->width() >= part->sizeHint().width() && inSurface.right() < surface.width())
                    << width << " px: " << part->metaObject()->className() << " " << part->accessibleName().toStdString() << " at "
                    << inSurface.x() << " width " << part->width() << " of " << part->sizeHint().width();
            }
    }

    surface.resize(420, 300);
    QApplication::processEvents();
    EXPECT_FALSE(surface.isWideHeader());
    EXPECT_GT(surface.expressionField()->width(), 170) << "the compact field takes the row";

    // Blanks enable the button but send nothing; the field keeps them.
    QLineEdit *field = surface.expressionField();
    EXPECT_FALSE(surface.evaluateButton()->isEnabled());
    // With nothing typed the button is both disabled and drawn in the faint colour.
    EXPECT_EQ(surface.evaluateButton()->shownColour(), surface.ink().colour(QuelboColourRole::faint));
    field->setText("   ");
    EXPECT_TRUE(surface.evaluateButton()->isEnabled());
    // Return takes the same path as the button. evaluationCommand gives nothing for blanks, so no
    // text reaches the terminal and the field is not cleared.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "   ");
    EXPECT_TRUE(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).isEmpty());

    surface.resize(1000, 300);
    QApplication::processEvents();
    EXPECT_TRUE(surface.isWideHeader());
    EXPECT_EQ(field->text(), "   ") << "the field moves between the layouts with its text";
}

TEST_F(DebugSurfaceTest, TheVisualBodyKeepsALightAppearance)
{
    open(false);
    QWidget window;
    QPalette light;
    // Only the window colour is set, so the body has to work out from it that the appearance is
    // light.
    light.setColor(QPalette::Window, QColor(0xF3, 0xF3, 0xF4));
    window.setPalette(light);
    auto *body = new QuelboVisualDebuggerBody(workspaceParts(*model).debugger, &window);
    window.resize(800, 300);
    body->resize(800, 300);
    window.show();
    QTest::qWait(300); // palette changes and the refreshes they schedule
    EXPECT_FALSE(body->ink().isDark);
    const QColor canvas = body->ink().colour(QuelboColourRole::canvas);
    // The canvas is the window colour made slightly darker: darker(106) divides the brightness by
    // 1.06, which takes 244 to about 230.
    EXPECT_EQ(canvas, QColor(0xF3, 0xF3, 0xF4).darker(106));
    // A pixel near the lower left corner of the rendered body shows that the colour is really
    // painted, not just computed.
    EXPECT_EQ(body->grab().toImage().pixelColor(20, body->height() - 4).rgb(), canvas.rgb());
}

TEST_F(DebugSurfaceTest, ANarrowDockStacksTheColumnsInsteadOfClippingThem)
{
    open(false);
    QWidget dock;
    auto *column = new QVBoxLayout(&dock);
    // Without margins the body gets the dock's whole width, which the width check in the loop
    // relies on.
    column->setContentsMargins(0, 0, 0, 0);
    auto *body = new QuelboVisualDebuggerBody(workspaceParts(*model).debugger, &dock);
    column->addWidget(body);
    EXPECT_LE(dock.minimumSizeHint().width(), 300) << "the body must not hold the dock wider than a narrow window leaves it";
    dock.resize(300, 500);
    dock.show();
    // 300 is too narrow for two lists beside each other; 480 has room for them but not for the
    // console as well.
    for (const auto &[width, arrangement] : {std::pair{300, QuelboVisualDebuggerBody::Arrangement::stacked},
                                             std::pair{480, QuelboVisualDebuggerBody::Arrangement::listsAboveConsole}}) {
        dock.resize(width, 500);
        // The arrangement may change only after the resize has been handled, so these checks are
        // repeated until they hold or time out.
        QTRY_COMPARE(body->arrangement(), arrangement);
        QTRY_COMPARE(body->splitter()->orientation(), Qt::Vertical);
        EXPECT_EQ(body->width(), width);
        for (QWidget *pane : std::initializer_list<QWidget *>{body->callStackList(), body->variablesList(), body->consolePane()}) {
            // The panes lie at different depths in the widget tree, so each one is converted to
            // the body's coordinates before it is compared with the body's rectangle.
            const QRect shown(pane->mapTo(body, QPoint(0, 0)), pane->size());
            EXPECT_TRUE(body->rect().contains(shown)) << pane->accessibleName().toStdString() << " is clipped at " << width;
        }
        const QRect stack(body->callStackList()->mapTo(body, QPoint(0, 0)), body->callStackList()->size());
        const QRect variables(body->variablesList()->mapTo(body, QPoint(0, 0)), body->variablesList()->size());
        if (arrangement == QuelboVisualDebuggerBody::Arrangement::listsAboveConsole)
            EXPECT_LT(stack.right(), variables.left()) << "the lists stand side by side";
        else
            EXPECT_LT(stack.bottom(), variables.top()) << "the variables sit under the stack";
        // Given the height it says it needs, no list is under its least.
        dock.resize(width, body->neededHeight());
        QApplication::processEvents();
        EXPECT_GE(body->callStackList()->height(), body->callStackList()->minimumHeight()) << width;
        EXPECT_GE(body->variablesList()->height(), body->variablesList()->minimumHeight()) << width;
    }

    // Wide enough for the console beside the lists: the splitter turns horizontal. The stack keeps
    // at least its minimum width and the console gets more than the stack.
    dock.resize(900, 400);
    QTRY_COMPARE(body->splitter()->orientation(), Qt::Horizontal);
    EXPECT_GE(body->callStackList()->width(), QuelboVisualDebuggerBody::stackColumnMinimumWidth);
    EXPECT_LT(body->callStackList()->width(), body->consolePane()->width()) << "the console takes the rest";
}

TEST_F(DebugSurfaceTest, BreakpointShowsTheStackAndVariablesAndSteppingUpdatesThem)
{
    write("calc.py", "def area(w, h):\n"       // 1
                     "    result = w * h\n"    // 2
                     "    return result\n"     // 3
                     "\n"                      // 4
                     "width = 3\n"             // 5
                     "height = 4\n"            // 6
                     "total = area(width, height)\n" // 7
                     "print('total', total)\n");     // 8
    // The factory has to be set before open, which builds the model with its debugger.
    makeDebugger = QuelboVisualDebugSession::factory(TestHelperClients::standIn());
    auto &execution = open(true);
    workspaceParts(*model).editorTabs.openFile(url("calc.py"));
    // startDebugging is given no file, so calc.py has to be the selected tab before it is called.
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("calc.py"); }));
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("calc.py"), 3);

    QuelboDebugSurface surface(QuelboDockSurfaceModels::debug(model));
    surface.resize(1100, 360);
    surface.show();
    execution.debugging().startDebugging();
    // The pause can be reported before the variables have been loaded, so the wait asks for both.
    ASSERT_TRUE(spinUntil([&] { return debugger().isPaused() && hasVariable("result", "12"); })) << transcript();
    surface.refreshNow();

    // The visual debugger replaces the terminal; its own state line and one action.
    ASSERT_EQ(surface.shownBody(), surface.visualBody());
    EXPECT_EQ(surface.stateText(), QString::fromUtf8("Paused \u00b7 breakpoint"));
    EXPECT_EQ(surface.actionTitles(), QStringList{"1 breakpoint"});
    QuelboVisualDebuggerBody *body = surface.visualBody();
    body->refreshNow();
    const auto frames = debugger().frames();
    // The frames are indexed next, so a shorter stack has to stop the test here. The innermost
    // frame comes first.
    ASSERT_GE(frames.size(), 2);
    EXPECT_EQ(frames[0].name, "area");
    EXPECT_EQ(frames[1].name, "<module>");
    EXPECT_EQ(body->frameRowIDs().size(), frames.size());
    EXPECT_EQ(body->callStackCount(), QString::number(frames.size()));
    // This role holds the row's location text; UserRole + 3, used below, tells whether the row is
    // the selected frame.
    EXPECT_EQ(body->callStackList()->item(0)->data(Qt::UserRole + 1).toString(), "calc.py:3");
    QStringList variableIDs;
    for (const auto &variable : debugger().variables())
        variableIDs << variable.id();
    // The rows must show the session's variables in the session's order. An id begins with the
    // scope and the name, which keeps a local apart from a global of the same name.
    EXPECT_EQ(body->variableRowIDs(), variableIDs);
    EXPECT_TRUE(variableIDs.contains("Locals:w:0")) << variableIDs.join(", ").toStdString();
    EXPECT_TRUE(variableIDs.contains("Globals:width:0")) << "a function's frame still shows the module's names";
    EXPECT_FALSE(debugger().consoleOutput().contains("ptvsd")) << "the adapter's telemetry is not the program's output";

    // A click on the caller selects it, shows it in the editor and loads its variables.
    QListWidget *stack = body->callStackList();
    QTest::mouseClick(stack->viewport(), Qt::LeftButton, {}, stack->visualItemRect(stack->item(1)).center());
    // The value of width was visible from the function too, as a global. It is the disappearance
    // of the local result that proves the caller's variables have arrived.
    ASSERT_TRUE(spinUntil([&] { return hasVariable("width", "3") && !hasVariable("result", "12"); })) << transcript();
    EXPECT_EQ(debugger().selectedFrameID(), frames[1].id);
    ASSERT_TRUE(model->run().debugLocation.has_value());
    EXPECT_EQ(model->run().debugLocation->line, 7);
    body->refreshNow();
    EXPECT_TRUE(stack->item(1)->data(Qt::UserRole + 3).toBool());
    EXPECT_FALSE(stack->item(0)->data(Qt::UserRole + 3).toBool());

    // Evaluating runs in the selected frame; the console pane shows it.
    QTest::keyClicks(surface.expressionField(), "  width * 10 ");
    // The blanks around the expression are trimmed before it is sent, so the console echoes ">
    // width * 10" and then 3 * 10 = 30.
    QTest::keyClick(surface.expressionField(), Qt::Key_Return);
    // An expression that was sent clears the field, whereas blanks stay in it.
    EXPECT_TRUE(surface.expressionField()->text().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains("> width * 10\n30\n"); })) << transcript();
    body->refreshNow();
    EXPECT_TRUE(body->consolePane()->toPlainText().contains("> width * 10\n30")) << body->consolePane()->toPlainText().toStdString();
    // Output longer than the pane: the console shows its end, as the Run panel does.
    for (int k = 1; k <= 30; ++k) {
        QTest::keyClicks(surface.expressionField(), QStringLiteral("width + %1").arg(k));
        QTest::keyClick(surface.expressionField(), Qt::Key_Return);
        // Each answer is awaited before the next expression is typed, which keeps the console in
        // order. For k = 1 it ends with "> width + 1" and 4.
        ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().endsWith(QStringLiteral("> width + %1\n%2\n").arg(k).arg(3 + k)); }))
            << transcript();
        // Refreshing after each answer lets the pane grow step by step, so it has to keep
        // following the end of its text.
        body->refreshNow();
    }
    QScrollBar *consoleBar = body->consolePane()->verticalScrollBar();
    // Without anything to scroll, value and maximum would both be 0 and the next check would pass
    // without proving anything.
    ASSERT_GT(consoleBar->maximum(), 0) << "the pane is too tall to show the case";
    EXPECT_EQ(consoleBar->value(), consoleBar->maximum());

    // Stepping, as the window's toolbar does, back into the module's code.
    for (int step = 0; step < 4 && !(debugger().isPaused() && hasVariable("total", "12")); ++step) {
        execution.debugging().sendDebuggerCommand(QStringLiteral("next"));
        ASSERT_TRUE(spinUntil([&] { return debugger().isPaused() && !debugger().variables().isEmpty(); })) << transcript();
    }
    ASSERT_TRUE(hasVariable("total", "12")) << transcript();
    body->refreshNow();
    surface.refreshNow();
    EXPECT_EQ(body->frameRowIDs().size(), debugger().frames().size());
    EXPECT_EQ(body->callStackList()->item(0)->data(Qt::UserRole + 1).toString(), "calc.py:8");
    EXPECT_TRUE(body->variableRowIDs().contains("Locals:total:0")) << body->variableRowIDs().join(", ").toStdString();
    // In the module's own code its names are listed once, not again as globals.
    QStringList names;
    // Nested members are skipped, because a member could have the same name as a variable of the
    // module.
    for (const auto &variable : debugger().variables())
        if (variable.depth == 0)
            names << variable.name;
    EXPECT_EQ(names.count("total"), 1) << body->variableRowIDs().join(", ").toStdString();
    EXPECT_EQ(names.count("width"), 1);

    // When the program ends the page goes back to the terminal by itself.
    execution.debugging().sendDebuggerCommand(QStringLiteral("continue"));
    // The session ends once the adapter reports it, so the test waits before it looks for the
    // terminal's return.
    ASSERT_TRUE(spinUntil([&] { return !debugger().hasVisualSession(); })) << transcript();
    surface.refreshNow();
    EXPECT_EQ(surface.shownBody(), surface.consoleBody());
    EXPECT_EQ(surface.stateText(), "Debugger ready");
}

// The program's first prompt gives the input row the keyboard: what is typed
// next, without a click, is the program's answer.
TEST_F(DebugSurfaceTest, TheInputRowTakesTheKeyboardAtThePrompt)
{
    // The prompt does not end its line, so it has to reach the console without a line break after
    // it.
    write("greet.py", "name = input('Your name: ')\nprint('Hello', name)\n");
    makeDebugger = QuelboVisualDebugSession::factory(TestHelperClients::standIn());
    auto &execution = open(true);
    workspaceParts(*model).editorTabs.openFile(url("greet.py"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("greet.py"); }));

    // A wide dock, and a narrow short one whose body scrolls: the row is
    // brought into sight there.
    for (const QSize size : {QSize(1100, 360), QSize(420, 260)}) {
        SCOPED_TRACE(size.width());
        QuelboDebugSurface surface(QuelboDockSurfaceModels::debug(model));
        surface.resize(size);
        surface.show();
        surface.activateWindow();
        // The keyboard is put elsewhere in the page first, so finding it in the input row later
        // proves that it was moved there.
        surface.expressionField()->setFocus();
        execution.debugging().startDebugging();
        ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains("Your name: "); })) << transcript();
        surface.refreshNow();
        ASSERT_EQ(surface.shownBody(), surface.visualBody());
        QLineEdit *input = surface.visualBody()->inputField();
        // The row takes the focus after the prompt has been shown, so this is awaited. If it
        // fails, the message names the widget that has the keyboard.
        ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == input; }))
            << "the keyboard is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        QApplication::processEvents();
        const QRect row(input->mapTo(&surface, QPoint(0, 0)), input->size());
        // A row scrolled out of sight can still lie within the page's rectangle, so its visible
        // region is checked as well.
        EXPECT_TRUE(surface.rect().contains(row) && !input->visibleRegion().isEmpty())
            << "the input row at " << row.y() << " of a " << surface.height() << " px page";
        // The keys go to whichever widget has the focus, not to the input row by name, just as
        // typing would.
        QTest::keyClicks(QApplication::focusWidget(), "Ada");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return debugger().consoleOutput().contains("Hello Ada"); })) << transcript();
        // The program must have ended before the next round, which starts debugging again on the
        // same model.
        ASSERT_TRUE(spinUntil([&] { return !execution.hasActiveExecution(); })) << transcript();
    }
}

} // namespace
