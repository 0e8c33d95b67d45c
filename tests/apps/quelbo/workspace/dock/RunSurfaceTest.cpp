// The Run surface over a real window model: the empty state, output taken
// in as it arrives, the finish line, and runs of the embedded interpreter
// answered and stopped from the surface.
#include "tests/apps/quelbo/workspace/run/ExecutionFixture.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/dock/QuelboDockBar.h"
#include "apps/quelbo/workspace/dock/QuelboDockButton.h"
#include "apps/quelbo/workspace/dock/QuelboRunOutputView.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/dock/QuelboRunSurface.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

#include <unistd.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

static void PrintTo(const QuelboRunLine &line, std::ostream *out)
{
    *out << '{' << line.id << ", \"" << line.text.toStdString() << "\", " << int(line.kind) << '}';
}

namespace {

using Kind = QuelboRunLine::Kind;

class RunSurfaceTest : public ExecutionTest {
protected:
    QuelboRunController &openWithScript(const QString &name, const QByteArray &code)
    {
        write(name, code);
        auto &execution = open(false);
        QuelboRunConfiguration configuration;
        configuration.id = QStringLiteral("script");
        configuration.name = name;
        configuration.scriptRelativePath = name;
        workspaceParts(*model).project.projectStore().setRunConfigurations({configuration}, QStringLiteral("script"));
        workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);
        return execution;
    }
    // Sets the run state as the orchestration does and announces it.
    void setOutput(const QString &output, bool running, std::optional<double> duration = std::nullopt)
    {
        auto &run = workspaceParts(*model).runModel;
        if (running) {
            run.beginRun(output);
        } else {
            run.markStopped();
            run.replaceOutput(output);
        }
        run.setDuration(duration);
    }
    void append(const QString &text)
    {
        workspaceParts(*model).runModel.appendOutput(text);
    }
    // A surface of the model (opened now if it is not yet) at a size, shown and active.
    std::unique_ptr<QuelboRunSurface> shownSurface(int width, int height)
    {
        if (!model)
            open(false);
        auto surface = std::make_unique<QuelboRunSurface>(QuelboDockSurfaceModels::run(model));
        surface->resize(width, height);
        surface->show();
        QApplication::setActiveWindow(surface.get());
        return surface;
    }
    // Sets the output and waits until the surface shows it, laid out at its size.
    void showOutput(QuelboRunSurface &surface, const QString &output, bool running)
    {
        setOutput(output, running);
        surface.refreshNow();
        QTRY_VERIFY(surface.outputView()->isVisible() && surface.outputView()->viewport()->height() > 100);
        QTRY_VERIFY(!surface.outputView()->isCatchingUp());
    }
    static QStringList texts(const QList<QuelboRunLine> &lines)
    {
        QStringList result;
        for (const auto &line : lines)
            result << line.text;
        return result;
    }
};

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong() * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

} // namespace

TEST(RunSurfaceRules, EmptyStateNamesTheFileOrAsksForOne)
{
    EXPECT_EQ(QuelboRunSurface::emptyState(true, true, "main.py"),
              (QuelboRunSurface::EmptyState{"No output yet. Run main.py to see it here.", "Run main.py", std::nullopt}));
    EXPECT_EQ(QuelboRunSurface::emptyState(false, true, "notes.md"),
              (QuelboRunSurface::EmptyState{"Run shows the output of a Python file. Select one to run it.", std::nullopt,
                                            "notes.md is not a Python file."}));
    EXPECT_EQ(QuelboRunSurface::emptyState(false, false, "Current File").footnote, std::nullopt);
}

TEST_F(RunSurfaceTest, EmptyStateOffersRunForAPythonFile)
{
    write("main.py", "print('hi')\n");
    open(false);
    workspaceParts(*model).editorTabs.openFile(url("main.py"));
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboRunSurface::Content::empty);
    ASSERT_TRUE(surface.emptyStateView());
    EXPECT_EQ(surface.emptyStateView()->messageLabel()->text(), "No output yet. Run main.py to see it here.");
    ASSERT_EQ(surface.emptyStateView()->actions().size(), 1);
    EXPECT_EQ(surface.emptyStateView()->actions()[0].title, "Run main.py");
    EXPECT_EQ(surface.emptyStateView()->actions()[0].shortcut, std::optional<QString>("Ctrl+Shift+R"));

    // Running with no output yet shows the output area, not the empty state.
    setOutput(QString(), true);
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboRunSurface::Content::output);
    EXPECT_EQ(surface.bar(), QuelboRunSurface::Bar::running);
    EXPECT_EQ(surface.runningLabel()->text(), "Running main.py");
    setOutput(QString(), false);

    // The label names what runs, not the tab chosen since.
    write("probe.py", "print(2)\n");
    workspaceParts(*model).runModel.beginRun(QStringLiteral("Running python -m flask\u2026\n"), QStringLiteral("python -m flask"));
    workspaceParts(*model).editorTabs.openFile(url("probe.py"));
    QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileDisplayName() == u"probe.py"; });
    surface.refreshNow();
    EXPECT_EQ(surface.runningLabel()->text(), "Running python -m flask");
    workspaceParts(*model).runModel.markStopped();
}

TEST_F(RunSurfaceTest, AMessageWrapsAtThePanelsWidthNotAtItsOwn)
{
    write("notes.md", "# notes\n");
    open(false);
    workspaceParts(*model).editorTabs.openFile(url("notes.md"));
    auto surface = shownSurface(860, 240);
    surface->refreshNow();
    ASSERT_TRUE(surface->emptyStateView());
    QLabel *message = surface->emptyStateView()->messageLabel();
    ASSERT_EQ(message->text(), "Run shows the output of a Python file. Select one to run it.");
    // The message fits on one line of an 860-pixel panel, less its margins.
    QTRY_VERIFY(message->isVisible());
    const QFontMetrics metrics(message->font());
    EXPECT_GE(message->width(), metrics.horizontalAdvance(message->text()));
    EXPECT_LE(message->height(), 2 * metrics.lineSpacing());
    EXPECT_GE(message->width(), surface->width() - 4 * QuelboSpacing::wide);
}

TEST_F(RunSurfaceTest, AppendsAreTakenInWithoutRebuildingAndTheFinishLineFollows)
{
    open(false);
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    auto *view = surface.outputView();
    setOutput(QStringLiteral("Running a.py\u2026\n"), true);
    surface.refreshNow();
    const qint64 rebuilds = view->rebuildCount();

    append(">>> 1\nhal");
    append("f line\n\n");
    append("/usr/bin/python\n");
    view->sync();
    EXPECT_EQ(view->rebuildCount(), rebuilds) << "appends must not lay the text in again";
    EXPECT_EQ(view->shownLines(), (QList<QuelboRunLine>{{0, "Running a.py\u2026", Kind::secondary},
                                                        {1, ">>> 1", Kind::prompt},
                                                        {2, "half line", Kind::standard},
                                                        {3, "", Kind::standard},
                                                        {4, "/usr/bin/python", Kind::standard}}));

    // The end of the run: a finish line after the last line, and it moves when more text comes.
    workspaceParts(*model).runModel.finishRun(model->run().runGeneration, 1.24);
    view->sync();
    EXPECT_EQ(view->shownLines().last(), (QuelboRunLine{5, "Process finished \u00b7 1.2s", Kind::secondary}));
    append("Process finished without output.\n");
    view->sync();
    const auto lines = view->shownLines();
    EXPECT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.last(), (QuelboRunLine{5, "Process finished without output. \u00b7 1.2s", Kind::secondary}));
    EXPECT_EQ(view->rebuildCount(), rebuilds);

    // A replaced output is laid in anew, with the model's lines.
    setOutput(QStringLiteral("other\n"), false, 2.0);
    view->sync();
    EXPECT_EQ(texts(view->shownLines()), (QStringList{"other", "Process finished \u00b7 2.0s"}));
}

// A carriage return sends the rest of a line back over its start, as in a
// terminal: a progress counter shows its newest count, wherever the chunks
// of the output happen to split, and appends stay appends.
TEST_F(RunSurfaceTest, ACarriageReturnRewritesTheLineAsATerminalDoes)
{
    open(false);
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    auto *view = surface.outputView();
    // Lists of plain texts (two C strings alone would read as an iterator range).
    const auto list = [](std::initializer_list<const char *> items) {
        QStringList list;
        for (const char *item : items)
            list << QString::fromUtf8(item);
        return list;
    };
    const struct {
        QStringList chunks;
        QStringList lines; // after the run's first line
    } cases[] = {
        {list({"Downloading  10%\r", "Downloading  55%\r", "Downloading 100%\n", "done\n"}), list({"Downloading 100%", "done"})},
        {list({"abcdef\rXY", "\rZ"}), list({"ZYcdef"})},
        {list({"line\r", "\n", "next\n"}), list({"line", "next"})},
        {list({"a\r\nb\r\n"}), list({"a", "b"})},
        {list({"one\rtwo\nthree\r3"}), list({"two", "3hree"})},
        {list({"1/3", "\r2/3\r3/3 ok\n"}), list({"3/3 ok"})},
    };
    for (const auto &c : cases) {
        setOutput(QStringLiteral("Running a.py\u2026\n"), true);
        view->sync();
        const qint64 rebuilds = view->rebuildCount();
        for (const QString &chunk : c.chunks) {
            append(chunk);
            view->sync();
        }
        // The lines after the run's first, less an empty last one.
        const auto printed = [&] {
            QStringList shown = texts(view->shownLines());
            if (!shown.isEmpty())
                shown.removeFirst();
            if (!shown.isEmpty() && shown.last().isEmpty())
                shown.removeLast();
            return shown.join('|').toStdString();
        };
        EXPECT_EQ(printed(), c.lines.join('|').toStdString()) << c.chunks.join('|').toStdString();
        EXPECT_EQ(view->rebuildCount(), rebuilds) << c.chunks.join('|').toStdString();

        // Laid in whole, the same output shows the same lines.
        const QString output = model->run().output;
        setOutput(output, false);
        view->sync();
        QTRY_VERIFY(!view->isCatchingUp());
        EXPECT_EQ(printed(), c.lines.join('|').toStdString()) << "laid in anew: " << c.chunks.join('|').toStdString();
    }
}

// A counter that rewrites one line for megabytes keeps the output's byte cap:
// the text shown stays within what the model holds, and shows the last count.
TEST_F(RunSurfaceTest, AnEndlessCounterKeepsTheOutputCap)
{
    open(false);
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    auto *view = surface.outputView();
    setOutput(QStringLiteral("Running a.py\u2026\n"), true);
    view->sync();
    int count = 0;
    const qsizetype total = 3 * QuelboHelperClient::outputCapBytes;
    for (qsizetype written = 0; written < total;) {
        QString chunk;
        while (chunk.size() < 256 * 1024)
            chunk += QStringLiteral("step %1\r").arg(++count, 8, 10, QLatin1Char('0'));
        append(chunk);
        written += chunk.size();
        view->sync();
    }
    append(QStringLiteral("\nfinished\n"));
    QTRY_VERIFY_WITH_TIMEOUT((view->sync(), !view->isCatchingUp()), 30000);
    const QuelboRunLineStore &lines = view->lines();
    EXPECT_LE(lines.characterCount(), model->run().output.size());
    EXPECT_LT(model->run().output.size(), QuelboHelperClient::outputCapBytes);
    QStringList shown = texts(view->shownLines());
    if (!shown.isEmpty() && shown.last().isEmpty())
        shown.removeLast();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[shown.size() - 2].toStdString(), QStringLiteral("step %1").arg(count, 8, 10, QLatin1Char('0')).toStdString());
    EXPECT_EQ(shown.last().toStdString(), "finished");
}

// A finished run's output is searched for what the project lacks off the
// window's thread: the card comes once the search is done, goes while a
// program runs, and an output replaced meanwhile ends without it.
TEST_F(RunSurfaceTest, TheRecoveryCardFollowsTheFinishedOutput)
{
    open(false);
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    const QString needsHelper = QStringLiteral("Traceback...\nPlease start Quelbo Helper and try again.\n");
    setOutput(needsHelper, false, 0.5);
    surface.refreshNow();
    QTRY_VERIFY(surface.recoveryCard() != nullptr);

    setOutput(QStringLiteral("Running a.py\u2026\n"), true);
    surface.refreshNow();
    EXPECT_EQ(surface.recoveryCard(), nullptr) << "no card while the program runs";

    setOutput(needsHelper, false, 0.5);
    surface.refreshNow();
    setOutput(QStringLiteral("all fine\n"), false, 0.5);
    surface.refreshNow();
    QuelboApplicationThreadPool::waitForCurrentWork();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(surface.recoveryCard(), nullptr) << "the replaced output's need was shown";
}

// The end of a run replaces the streamed output with what the program
// printed, by lines. Lines already shown stay when that is standard output
// alone (only the front is aligned); standard error is laid in anew. Either
// way the text is the finished run's lines.
TEST_F(RunSurfaceTest, AFinishedRunKeepsTheShownLinesWhenItPrintedOnlyToStandardOutput)
{
    open(false);
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    auto *view = surface.outputView();
    const QString &notice = QuelboHelperClient::outputDroppedNotice;
    QString printed;
    for (int i = 0; i < 300; ++i)
        printed += QStringLiteral(">>> line %1\n").arg(i);
    const QString cutAt100 = notice + printed.mid(printed.indexOf(QStringLiteral(">>> line 100\n")));
    const QString cutAt150 = notice + printed.mid(printed.indexOf(QStringLiteral(">>> line 150\n")));
    struct Case {
        const char *name;
        QString streamed;       // the output while running
        QString standardOutput; // what the run printed, as the runtime kept it
        QString standardError;
        bool laidInAnew;
    };
    const Case cases[] = {
        {"the Running line leaves", QStringLiteral("Running a.py\u2026\n") + printed, printed, {}, false},
        {"same cut", cutAt100, cutAt100, {}, false},
        {"the runtime cut later", cutAt100, cutAt150, {}, false},
        {"the runtime kept more", cutAt150, cutAt100, {}, true},
        {"standard error", QStringLiteral("Running a.py\u2026\n") + printed + "oops\n", printed, "oops\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setOutput(QString(), false);
        workspaceParts(*model).runModel.setSegments({});
        view->sync();
        setOutput(c.streamed, true);
        QTRY_VERIFY(!view->isCatchingUp());
        const qint64 rebuilds = view->rebuildCount();

        auto &run = workspaceParts(*model).runModel;
        run.showFinishedTranscript(QuelboRunSegmentList(c.standardOutput, c.standardError),
                                   c.standardError.isEmpty() ? c.standardOutput : c.standardOutput + c.standardError);
        run.finishRun(model->run().runGeneration, 0.5);
        QTRY_VERIFY(!view->isCatchingUp());
        EXPECT_EQ(view->rebuildCount() != rebuilds, c.laidInAnew);
        EXPECT_EQ(view->shownLines(), QuelboRunLine::lines(model->run().runSegments.segments(), model->run().output, false, 0.5));
    }
}

TEST_F(RunSurfaceTest, FollowsTheTailUnlessTheUserScrolledUp)
{
    open(false);
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    surface.resize(600, 200);
    surface.show();
    auto *view = surface.outputView();
    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    setOutput(many, true);
    surface.refreshNow();
    QTRY_VERIFY(!view->isCatchingUp());
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    append("more\n");
    view->sync();
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(10);
    append("still more\n");
    view->sync();
    EXPECT_EQ(bar->value(), 10) << "a reader who scrolled up keeps the place";

    // A new scroll token brings the tail back even without new output.
    workspaceParts(*model).runModel.scrollToEnd();
    view->sync();
    EXPECT_EQ(bar->value(), bar->maximum());
    setOutput(QString(), false);
}

// However a run of the embedded interpreter ends, its last line says how:
// a traceback or a hard exit never reads like a success.
TEST_F(RunSurfaceTest, TheFinishLineSaysHowTheEmbeddedRunEnded)
{
    struct Case {
        const char *name;
        const char *code;
        const char *finish;
    };
    const Case cases[] = {
        {"fine.py", "print('fine')\n", "Process finished \u00b7 "},
        {"broken.py", "raise ValueError('broken')\n", "Process finished with exit code 1 \u00b7 "},
        {"exits.py", "import sys\nsys.exit(3)\n", "Process finished with exit code 3 \u00b7 "},
        {"hard.py", "import os\nprint('bye', flush=True)\nos._exit(4)\n", "Process finished with exit code 4 \u00b7 "},
    };
    auto &execution = openWithScript("fine.py", "print('fine')\n");
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    auto *view = surface.outputView();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(QString::fromUtf8(c.name), c.code);
        QuelboRunConfiguration configuration;
        configuration.id = QStringLiteral("script");
        configuration.name = QString::fromUtf8(c.name);
        configuration.scriptRelativePath = QString::fromUtf8(c.name);
        workspaceParts(*model).project.projectStore().setRunConfigurations({configuration}, QStringLiteral("script"));
        execution.runActiveConfiguration();
        ASSERT_TRUE(spinUntil([&] { return !model->run().isRunning && model->run().lastRunDuration; }));
        surface.refreshNow();
        QTRY_VERIFY(!view->isCatchingUp());
        view->sync();
        const auto lines = view->shownLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().text.startsWith(QString::fromUtf8(c.finish))) << lines.last().text.toStdString();
        EXPECT_EQ(lines.last().kind, Kind::secondary);
    }
}

TEST_F(RunSurfaceTest, AnsweringInputAfterTenThousandLines)
{
    auto &execution = openWithScript(
        "ask.py", "for i in range(10000):\n    print('line', i)\nname = input('Name? ')\nprint('Hello', name)\n");
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    surface.resize(900, 320);
    surface.show();
    QApplication::setActiveWindow(&surface);

    execution.runActiveConfiguration();
    ASSERT_TRUE(spinUntil([&] { return model->run().runInputPrompt.has_value(); }));
    QTRY_COMPARE(surface.bar(), QuelboRunSurface::Bar::input);
    EXPECT_EQ(surface.promptLabel()->text(), model->run().runInputPrompt.value_or(QString()));
    EXPECT_TRUE(surface.inputFocused());
    EXPECT_EQ(QApplication::focusWidget(), surface.inputField());
    auto *view = surface.outputView();
    QTRY_VERIFY(!view->isCatchingUp());
    view->sync();
    const auto shown = view->shownLines();
    ASSERT_GE(shown.size(), 10001);
    EXPECT_EQ(shown.first().kind, Kind::secondary); // "Running ask.py…"
    EXPECT_TRUE(shown.last().text.startsWith("Name?"));

    QTest::keyClicks(surface.inputField(), "Ada");
    QTest::keyClick(surface.inputField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !model->run().isRunning; }));
    surface.refreshNow();
    QTRY_VERIFY(!view->isCatchingUp());
    view->sync();
    EXPECT_EQ(surface.bar(), QuelboRunSurface::Bar::none);
    const auto lines = view->shownLines();
    const QStringList all = texts(lines);
    // The prompt as the program wrote it and the echoed answer stay in the transcript.
    EXPECT_TRUE(all.contains("Name? Ada")) << all.mid(all.size() - 4).join("|").toStdString();
    EXPECT_TRUE(all.contains("Hello Ada"));
    EXPECT_TRUE(lines.last().text.startsWith("Process finished \u00b7 ")) << lines.last().text.toStdString();
    EXPECT_EQ(lines.last().kind, Kind::secondary);
}

TEST_F(RunSurfaceTest, StoppingAnEndlessPrintLoopKeepsTheWindowLiveAndBounded)
{
    auto &execution = openWithScript("loop.py", "i = 0\nwhile True:\n    print('tick', i)\n    i += 1\n");
    QuelboRunSurface surface(QuelboDockSurfaceModels::run(model));
    surface.resize(900, 320);
    surface.show();
    const double before = residentMegabytes();

    // A timer of the window keeps firing while the program floods the output.
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(100);
    execution.runActiveConfiguration();
    ASSERT_TRUE(spinUntil([&] { return model->run().output.size() > 100000; }));
    QDeadlineTimer flood(30000);
    spinUntil([&] { return flood.hasExpired(); }, 31000);
    EXPECT_GT(ticks, 20) << "the event loop was starved";
    ASSERT_TRUE(model->run().isRunning);

    surface.refreshNow();
    ASSERT_EQ(surface.bar(), QuelboRunSurface::Bar::running);
    surface.stopButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !model->run().isRunning; }));
    auto *view = surface.outputView();
    QTRY_VERIFY_WITH_TIMEOUT(!view->isCatchingUp(), 30000);
    view->sync();
    surface.refreshNow();
    EXPECT_EQ(surface.bar(), QuelboRunSurface::Bar::none);
    // The text keeps the model's cap: never much more than the model holds.
    const QuelboRunLineStore &lines = view->lines();
    EXPECT_LE(lines.characterCount(), model->run().output.size() + 200);
    EXPECT_TRUE(lines.text(lines.lastLine()).startsWith(u"Process stopped.")
                || lines.text(lines.lastLine() - 1).startsWith(u"Process stopped."));
    EXPECT_LT(residentMegabytes() - before, 1024.0) << "memory grew without bound";
}

namespace {
// Where a column of a line stands in the view's viewport, for a text with no
// wrapped line above it scrolled to its top.
QPoint pointAt(QuelboRunOutputView &view, qint64 line, int column)
{
    const QFontMetricsF metrics(view.font());
    const double x = QuelboRunOutputView::textMargin + column * metrics.horizontalAdvance(u'x') + 1;
    const double y = QuelboRunOutputView::textMargin + (line + 0.5) * metrics.lineSpacing();
    return QPointF(x, y).toPoint();
}

// Presses the left button at one point, moves to another and lets go there.
void drag(QuelboRunOutputView &view, QPoint from, QPoint to)
{
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view.viewport(), to);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
}

// "line 0\n" … for `count` lines, numbers padded to `width`.
QString numberedLines(int count, int width = 0)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1\n").arg(i, width, 10, QLatin1Char('0'));
    return text;
}
} // namespace

TEST_F(RunSurfaceTest, TheMouseSelectsTextAcrossLinesAndItIsCopied)
{
    const auto surface = shownSurface(600, 240);
    auto *view = surface->outputView();
    showOutput(*surface, QStringLiteral("alpha beta\ngamma delta\nepsilon\n"), true);
    QWidget *viewport = view->viewport();

    drag(*view, pointAt(*view, 0, 6), pointAt(*view, 2, 3));
    EXPECT_EQ(view->selectedText(), "beta\ngamma delta\neps");
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "beta\ngamma delta\neps");

    // Shift+click moves the selection's far end; new output leaves it alone.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointAt(*view, 1, 5));
    EXPECT_EQ(view->selectedText(), "beta\ngamma");
    append("zeta\n");
    view->sync();
    EXPECT_EQ(view->selectedText(), "beta\ngamma");

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pointAt(*view, 1, 8));
    EXPECT_EQ(view->selectedText(), "delta");

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->selectedText(), "alpha beta\ngamma delta\nepsilon\nzeta");
    setOutput(QString(), false);
}

// The byte cap cuts the front mid-line: a selection keeps to its characters,
// and one whose text left entirely is gone.
TEST_F(RunSurfaceTest, ASelectionFollowsTheFrontTheOutputCapCut)
{
    const auto surface = shownSurface(600, 240);
    auto *view = surface->outputView();
    const QString printed = numberedLines(300, 3);
    showOutput(*surface, printed, true);
    view->verticalScrollBar()->setValue(0);
    drag(*view, pointAt(*view, 1, 2), pointAt(*view, 3, 4));
    ASSERT_EQ(view->selectedText(), "ne 001\nline 002\nline");
    const qint64 rebuilds = view->rebuildCount();

    // Lines 0 and 1 and three characters of line 2 leave.
    const QString &notice = QuelboHelperClient::outputDroppedNotice;
    const qsizetype cut = printed.indexOf(QStringLiteral("line 002")) + 3;
    setOutput(notice + printed.mid(cut), true);
    view->sync();
    EXPECT_EQ(view->rebuildCount(), rebuilds) << "a front cut is no rebuild";
    EXPECT_EQ(view->selectedText(), "e 002\nline");
    const auto lines = view->shownLines();
    EXPECT_EQ(lines[0].text, notice.chopped(1));
    EXPECT_EQ(lines[1].text, "e 002");

    setOutput(notice + printed.mid(printed.indexOf(QStringLiteral("line 100"))), true);
    view->sync();
    EXPECT_FALSE(view->hasSelection());
    EXPECT_EQ(view->shownLines()[1].text, "line 100");
    setOutput(QString(), false);
}

TEST_F(RunSurfaceTest, KeysTheWheelAndADragPastTheEdgeScroll)
{
    const auto surface = shownSurface(600, 240);
    auto *view = surface->outputView();
    showOutput(*surface, numberedLines(1000), false);
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_TRUE(view->followsTail());
    view->setFocus();

    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(view->followsTail());
    QTest::keyClick(view, Qt::Key_PageDown);
    const int page = bar->value();
    EXPECT_GT(page, 3);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(bar->value(), page + 1);
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 1);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(view->followsTail());

    QWheelEvent up(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    EXPECT_EQ(bar->value(), bar->maximum() - QApplication::wheelScrollLines());

    // Held past the bottom edge, a drag scrolls on and selects as it goes.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QWidget *viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(*view, 0, 0));
    QTest::mouseMove(viewport, QPoint(20, viewport->height() + 30));
    QTRY_VERIFY(bar->value() > 20);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() + 30));
    EXPECT_TRUE(view->selectedText().startsWith("line 0\nline 1\n"));
    EXPECT_GT(view->selectedText().count(u'\n'), 20);
}

// A long line wraps at the view's width: a point on its second row is a
// column past the first row, and the next line starts below its last row.
TEST_F(RunSurfaceTest, ALongLineWrapsAndIsHitRowByRow)
{
    const auto surface = shownSurface(400, 300);
    auto *view = surface->outputView();
    showOutput(*surface, QString(300, u'x') + QStringLiteral("\nshort\n"), false);
    const QFontMetricsF metrics(view->font());
    const int perRow = int((view->viewport()->width() - 2 * QuelboRunOutputView::textMargin) / metrics.horizontalAdvance(u'x'));
    const int rows = (300 + perRow - 1) / perRow;
    ASSERT_GT(rows, 1);
    const qint64 first = view->lines().firstLine();
    EXPECT_EQ(view->positionAt(pointAt(*view, 1, 0)), (QuelboRunOutputView::Position{first, perRow}));
    EXPECT_EQ(view->positionAt(pointAt(*view, rows, 2)), (QuelboRunOutputView::Position{first + 1, 2}));
}

// Lines taken in while the view was narrow (made before the dock placed it,
// or resized while another tab was shown) wrap again at the width it has
// now: a short message is one row, not a word per row.
TEST_F(RunSurfaceTest, LinesWrapAgainAtTheWidthTheViewIsGiven)
{
    const auto surface = shownSurface(90, 300);
    auto *view = surface->outputView();
    setOutput(QStringLiteral("Install the project dependencies: numpy\nRunning plot.py\u2026\nProcess finished\n"), false);
    surface->refreshNow();
    QTRY_VERIFY(!view->isCatchingUp());
    view->viewport()->repaint();
    const qint64 first = view->lines().firstLine();
    ASSERT_NE(view->positionAt(pointAt(*view, 1, 0)).line, first + 1) << "the first line wraps in a narrow view";
    for (const bool shown : {true, false}) {
        surface->resize(90, 300);
        QApplication::processEvents();
        view->viewport()->repaint();
        surface->setVisible(shown);
        surface->resize(800, 300);
        surface->show();
        QApplication::processEvents();
        view->viewport()->repaint();
        EXPECT_EQ(view->positionAt(pointAt(*view, 1, 2)), (QuelboRunOutputView::Position{first + 1, 2})) << "shown while resized: " << shown;
        EXPECT_EQ(view->positionAt(pointAt(*view, 2, 3)), (QuelboRunOutputView::Position{first + 2, 3}));
    }
}

// However long the output, only lines in sight are laid out.
TEST_F(RunSurfaceTest, AHundredThousandLinesLayOutOnlyWhatIsInSight)
{
    const auto surface = shownSurface(600, 240);
    auto *view = surface->outputView();
    showOutput(*surface, numberedLines(100000), false);
    EXPECT_EQ(view->lines().count(), 100000);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    view->verticalScrollBar()->setValue(50000);
    view->viewport()->repaint();
    EXPECT_LT(view->layoutCount(), 2000);
    EXPECT_EQ(view->positionAt(pointAt(*view, 0, 0)).line, view->lines().firstLine() + 50000);
}


// One line of a million characters without a blank, printed by a run: the
// line's text stays whole for copying though only its start is laid out
// (how long the window's turns last is bench_dock_run_surface's).
TEST_F(RunSurfaceTest, AMegabyteLinePrintedByARunIsHeldWholeAndLaidOutInPart)
{
    auto &execution = openWithScript("wide.py", "print('x' * 1000000)\nprint('after')\n");
    const auto surface = shownSurface(900, 1000);
    auto *view = surface->outputView();
    execution.runActiveConfiguration();
    ASSERT_TRUE(spinUntil([&] {
        return !model->run().isRunning && !view->isCatchingUp() && model->run().output.contains(u"after");
    }, 300000));
    ASSERT_FALSE(model->run().isRunning);
    view->viewport()->repaint();

    const QuelboRunLineStore &lines = view->lines();
    qint64 wide = -1;
    for (qint64 line = lines.firstLine(); line < lines.endLine(); ++line)
        if (lines.text(line).size() == 1000000)
            wide = line;
    ASSERT_GE(wide, 0) << "the long line is not held whole";
    EXPECT_EQ(lines.text(wide + 1), u"after");
    view->selectAll();
    EXPECT_TRUE(view->selectedText().contains(QString(1000000, u'x') + QStringLiteral("\nafter")));
    // A point on the note after the cut stands for the line's end; one on
    // the last character shown is that character.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    view->viewport()->repaint();
    const int above = int(wide - lines.firstLine()); // rows of the lines above it
    ASSERT_LE(above, 1);
    const QFontMetricsF metrics(view->font());
    const double advance = metrics.horizontalAdvance(u'x');
    const int perRow = int((view->viewport()->width() - 2 * QuelboRunOutputView::textMargin) / advance);
    const int row = above + int(QuelboRunOutputView::shownLineCharacters / perRow);
    const int column = int(QuelboRunOutputView::shownLineCharacters % perRow);
    ASSERT_GT(column, 0);
    ASSERT_LT(column + 2, perRow);
    ASSERT_LT(QuelboRunOutputView::textMargin + (row + 1) * metrics.lineSpacing(), view->viewport()->height());
    const auto at = [&](int atColumn) {
        return QPointF(QuelboRunOutputView::textMargin + (atColumn + 0.2) * advance,
                       QuelboRunOutputView::textMargin + (row + 0.5) * metrics.lineSpacing()).toPoint();
    };
    EXPECT_EQ(view->positionAt(at(column - 1)), (QuelboRunOutputView::Position{wide, QuelboRunOutputView::shownLineCharacters - 1}));
    EXPECT_EQ(view->positionAt(at(column + 1)), (QuelboRunOutputView::Position{wide, 1000000}));
}

// A 200 MB line arriving as a run hands it over, a megabyte per turn, and
// the view's memory stays near what the model keeps (the turns' lengths are
// bench_dock_run_surface's).
TEST_F(RunSurfaceTest, ATwoHundredMegabyteLineIsTakenInAndShownInShortTurns)
{
    const auto surface = shownSurface(900, 320);
    auto *view = surface->outputView();
    auto &run = workspaceParts(*model).runModel;
    run.beginRun(QStringLiteral("Running wide.py\u2026\n"));
    const double before = residentMegabytes();
    const QString chunk(1 << 20, u'y');
    int sent = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (sent < 200) {
            run.appendOutput(chunk);
            ++sent;
        } else if (model->run().isRunning) {
            run.appendOutput(QStringLiteral("\nend\n"));
            run.finishRun(model->run().runGeneration, 3.0);
            feed.stop();
        }
    });
    feed.start(0);
    ASSERT_TRUE(spinUntil([&] { return !model->run().isRunning && !view->isCatchingUp(); }, 300000));
    ASSERT_FALSE(model->run().isRunning);
    view->viewport()->repaint();

    const QuelboRunLineStore &lines = view->lines();
    EXPECT_LE(lines.characterCount(), model->run().output.size() + 200);
    EXPECT_GT(lines.characterCount(), QuelboHelperClient::outputCapBytes / 4);
    // The newest part of the line is held as it arrived, then the last line and the finish line.
    const qint64 last = lines.lastLine();
    EXPECT_EQ(lines.text(last - 1), u"end");
    const QStringView longLine = lines.text(last - 2);
    EXPECT_GT(longLine.size(), QuelboHelperClient::outputCapBytes / 4);
    EXPECT_EQ(longLine.count(u'y'), longLine.size());
    EXPECT_LT(residentMegabytes() - before, 256.0) << "the cut front of the line was kept";
}

// Colour codes leave what is shown (the copy matches it), and in a run
// answered through the input bar what went to standard error, which follows
// the transcript, is coloured as an error.
TEST_F(RunSurfaceTest, EscapeSequencesLeaveTheOutputAndStandardErrorKeepsItsColour)
{
    auto &execution = openWithScript("colours.py", "import sys\n"
                                                   "print('\\x1b[31mred\\x1b[0m plain')\n"
                                                   "name = input('\\x1b[1mName?\\x1b[0m ')\n"
                                                   "print('Hello', name)\n"
                                                   "print('\\x1b[33mwarning\\x1b[0m: careful', file=sys.stderr)\n");
    const auto surface = shownSurface(900, 320);
    auto *view = surface->outputView();
    execution.runActiveConfiguration();
    ASSERT_TRUE(spinUntil([&] { return model->run().runInputPrompt.has_value(); }));
    EXPECT_EQ(*model->run().runInputPrompt, "Name?");
    QTRY_COMPARE(surface->bar(), QuelboRunSurface::Bar::input);
    QTest::keyClicks(surface->inputField(), "Ada");
    QTest::keyClick(surface->inputField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !model->run().isRunning; }));
    QTRY_VERIFY(!view->isCatchingUp());
    view->sync();
    const auto lines = view->shownLines();
    QStringList shown = texts(lines);
    EXPECT_EQ(shown.mid(1, 4), (QStringList{"red plain", "Name? Ada", "Hello Ada", "warning: careful"}))
        << shown.join("|").toStdString();
    EXPECT_FALSE(view->toPlainText().contains(QChar(0x1b)));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[4].kind, Kind::error);
    EXPECT_EQ(lines[3].kind, Kind::standard);
}
