// The Run surface over a real window model: the empty state, output taken
// in as it arrives, the finish line, and runs of the embedded interpreter
// answered and stopped from the surface.
#include "apps/quelbo/workspace/run/ExecutionFixture.h"

#include "apps/quelbo/helper_client/QuelboExternalHelperClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/dock/QuelboDockBar.h"
#include "apps/quelbo/workspace/dock/QuelboDockButton.h"
#include "apps/quelbo/workspace/dock/QuelboRunOutputView.h"
#include "apps/quelbo/workspace/dock/QuelboRunSurface.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QThreadPool>
#include <QTimer>

#include <unistd.h>

namespace {

using Kind = QuelboRunLine::Kind;

class RunSurfaceTest : public ExecutionTest {
protected:
    QuelboNativeWorkspaceExecution &openWithScript(const QString &name, const QByteArray &code)
    {
        write(name, code);
        auto &execution = open(false);
        QuelboRunConfiguration configuration;
        configuration.id = QStringLiteral("script");
        configuration.name = name;
        configuration.scriptRelativePath = name;
        model->projectStore().setRunConfigurations({configuration}, QStringLiteral("script"));
        model->setUsesCurrentSelectedFileRunConfiguration(false);
        return execution;
    }
    // Sets the run state as the orchestration does and announces it.
    void setOutput(const QString &output, bool running, std::optional<double> duration = std::nullopt)
    {
        auto &run = model->mutableRun();
        run.output = output;
        run.isRunning = running;
        run.lastRunDuration = duration;
        model->publish();
    }
    void append(const QString &text)
    {
        model->mutableRun().output += text;
        Q_EMIT model->runOutputAppended(text);
        model->publish();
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
    model->openFile(url("main.py"));
    QuelboRunSurface surface(*model);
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
}

TEST_F(RunSurfaceTest, AppendsAreTakenInWithoutRebuildingAndTheFinishLineFollows)
{
    open(false);
    QuelboRunSurface surface(*model);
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
    model->mutableRun().isRunning = false;
    model->mutableRun().lastRunDuration = 1.24;
    model->publish();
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

// A finished run's output is searched for what the project lacks off the
// window's thread: the card comes once the search is done, goes while a
// program runs, and an output replaced meanwhile ends without it.
TEST_F(RunSurfaceTest, TheRecoveryCardFollowsTheFinishedOutput)
{
    open(false);
    QuelboRunSurface surface(*model);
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
    QThreadPool::globalInstance()->waitForDone();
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
    QuelboRunSurface surface(*model);
    auto *view = surface.outputView();
    const QString &notice = QuelboExternalHelperClient::outputDroppedNotice;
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
        model->mutableRun().runSegments = {};
        view->sync();
        setOutput(c.streamed, true);
        QTRY_VERIFY(!view->isCatchingUp());
        const qint64 rebuilds = view->rebuildCount();

        auto &run = model->mutableRun();
        run.runSegments = QuelboRunSegmentList(c.standardOutput, c.standardError);
        run.output = c.standardError.isEmpty() ? c.standardOutput : c.standardOutput + c.standardError;
        run.isRunning = false;
        run.lastRunDuration = 0.5;
        model->publish();
        QTRY_VERIFY(!view->isCatchingUp());
        EXPECT_EQ(view->rebuildCount() != rebuilds, c.laidInAnew);
        EXPECT_EQ(view->shownLines(), QuelboRunLine::lines(run.runSegments.segments(), run.output, false, 0.5));
    }
}

TEST_F(RunSurfaceTest, FollowsTheTailUnlessTheUserScrolledUp)
{
    open(false);
    QuelboRunSurface surface(*model);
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
    ++model->mutableRun().scrollOutputToken;
    model->publish();
    view->sync();
    EXPECT_EQ(bar->value(), bar->maximum());
    setOutput(QString(), false);
}

TEST_F(RunSurfaceTest, AnsweringInputAfterTenThousandLines)
{
    auto &execution = openWithScript(
        "ask.py", "for i in range(10000):\n    print('line', i)\nname = input('Name? ')\nprint('Hello', name)\n");
    QuelboRunSurface surface(*model);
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
    QuelboRunSurface surface(*model);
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
    EXPECT_LE(view->document()->characterCount(), model->run().output.size() + 200);
    EXPECT_TRUE(view->document()->lastBlock().text().startsWith("Process stopped.")
                || view->document()->lastBlock().previous().text().startsWith("Process stopped."));
    EXPECT_LT(residentMegabytes() - before, 1024.0) << "memory grew without bound";
}
