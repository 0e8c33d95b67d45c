// The embedded road runs the user's program in the Python worker process: a
// crash, a hard exit or a program that ignores Stop ends that process and
// never this one.
#include "RuntimeTestSupport.h"

#include "apps/quelbo/runtime/QuelboPythonWorker.h"
#include "apps/quelbo/runtime/QuelboPythonWorkerFrames.h"
#include "bench/XvfbDisplay.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct Outcome {
    QuelboEmbeddedPython::ScriptResult result;
    QString output;
    QStringList prompts;
};

// Runs a script that calls input() (which keeps it on the embedded road),
// answering every prompt with "Ada".
Outcome runAnswering(const QString &code)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    QTemporaryDir dir;
    Outcome outcome;
    auto future = runner.runUserCode(
        code, dir.filePath("main.py"), std::nullopt, true,
        QuelboRunRouting::projectContext(QuelboProject{}, dir.path(), std::nullopt),
        [&outcome](const QString &text) { outcome.output += text; },
        [&outcome, &runner](const QString &prompt) {
            outcome.prompts.append(prompt);
            runner.submitInput(QStringLiteral("Ada"));
        });
    outcome.result = awaitResult(future);
    return outcome;
}

void expectNextRunWorks()
{
    const Outcome next = runAnswering(QStringLiteral("print('next', input('Again: '))"));
    ASSERT_TRUE(next.result) << qPrintable(next.result.error().message);
    EXPECT_EQ(next.result->first, "next Ada\n");
}

// Kills the warm worker from inside a run, so the next run starts in a
// fresh one: what a run imports stays in the worker it ran in (os._exit
// ends only the run, not the worker).
void endTheWarmWorker()
{
    const Outcome ended = runAnswering(QStringLiteral("input('Go: ')\nimport os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n"));
    ASSERT_TRUE(ended.result) << qPrintable(ended.result.error().message);
}

bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // A zombie has ended; only its parent's reaping is left.
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

TEST(PythonWorker, AProgramThatEndsItsProcessEndsOnlyItsRun)
{
    const struct {
        const char *name;
        const char *code;
        std::optional<QuelboExitStatus> status;
        const char *endText;  // empty: the run ends as a normal run does
        const char *output;
    } cases[] = {
        {"segfault", "name = input('Name: ')\nprint('Hello', name, flush=True)\nimport ctypes\nctypes.string_at(0)\n", QuelboExitStatus::killedBySignal(11),
         "Python exited with signal 11 (SIGSEGV).", "Hello Ada\n"},
        // Deep enough to run out of the C stack once the limit allows it;
        // the process ends at once, so what it printed last may be lost.
        {"C stack overflow",
         "name = input('Name: ')\nimport sys\nsys.setrecursionlimit(10**8)\n"
         "nested = []\nfor _ in range(10**6):\n    nested = [nested]\nrepr(nested)\n",
         QuelboExitStatus::killedBySignal(11), "Python exited with signal 11 (SIGSEGV).", ""},
        {"os._exit", "name = input('Name: ')\nprint('Hello', name, flush=True)\nimport os\nos._exit(3)\n", QuelboExitStatus::exited(3), "",
         "Hello Ada\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runAnswering(QString::fromUtf8(c.code));
        ASSERT_TRUE(outcome.result) << qPrintable(outcome.result.error().message);
        EXPECT_EQ(outcome.prompts, QStringList{"Name:"});
        EXPECT_EQ(outcome.result->first, c.output);
        EXPECT_EQ(outcome.result->exitStatus, c.status);
        if (*c.endText)
            EXPECT_TRUE(outcome.result->second.endsWith(QString::fromUtf8(c.endText) + "\n"))
                << qPrintable(outcome.result->second);
        else
            EXPECT_EQ(outcome.result->second, QString());
        expectNextRunWorks();
    }
}

TEST(PythonWorker, StopEndsProgramsPythonCannotInterruptWithinASecond)
{
    const struct {
        const char *name;
        const char *code;
    } cases[] = {
        {"long C call", "input()\nprint('ready', flush=True)\nsum(range(10**10))\n"},
        // The child is started where the run does not track it, so only the
        // worker's process group reaches it.
        {"blocked accept",
         "input()\nimport socket, subprocess\n"
         "child = subprocess.Popen(['sh', '-c', 'sleep 600 & echo $!'], stdout=subprocess.PIPE, text=True)\n"
         "print('ready', child.stdout.readline().strip(), flush=True)\n"
         "server = socket.socket()\nserver.bind(('127.0.0.1', 0))\nserver.listen()\nserver.accept()\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuelboEmbeddedPython &runner = startedRuntime();
        QTemporaryDir dir;
        QString output;
        auto future = runner.runUserCode(
            QString::fromUtf8(c.code), dir.filePath("main.py"), std::nullopt, true,
            QuelboRunRouting::projectContext(QuelboProject{}, dir.path(), std::nullopt),
            [&output](const QString &text) { output += text; },
            [&runner](const QString &) { runner.submitInput(QString()); });
        ASSERT_TRUE(spinUntil([&] { return output.contains("ready"); }, 60000)) << qPrintable(output);
        // Let the program get into its call.
        spinUntil([] { return false; }, 200);
        runner.forceStop();
        ASSERT_TRUE(spinUntil([&] { return future.isFinished(); }, 60000));
        const auto result = future.result();
        ASSERT_TRUE(result) << qPrintable(result.error().message);
        EXPECT_FALSE(result->exitStatus);
        const QStringList words = output.trimmed().split(' ');
        if (words.size() == 2) {
            const qint64 grandchild = words.at(1).toLongLong();
            EXPECT_TRUE(spinUntil([&] { return processGone(grandchild); }, 5000)) << grandchild;
        }
        expectNextRunWorks();
    }
}

TEST(PythonWorker, FramesSplitAnywhereArriveWhole)
{
    namespace Frames = QuelboPythonWorkerFrames;
    const QByteArray stream = Frames::encode(Frames::Kind::output, "héllo\n") + Frames::encode(Frames::Kind::stop)
        + Frames::encode(Frames::Kind::end, "{}");
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        QByteArray buffer = stream.left(cut);
        QList<Frames::Frame> frames = Frames::takeFrames(buffer);
        buffer += stream.mid(cut);
        frames += Frames::takeFrames(buffer);
        ASSERT_EQ(frames.size(), 3) << cut;
        EXPECT_EQ(frames.at(0).kind, Frames::Kind::output);
        EXPECT_EQ(frames.at(0).payload, "héllo\n");
        EXPECT_EQ(frames.at(1).kind, Frames::Kind::stop);
        EXPECT_TRUE(frames.at(1).payload.isEmpty());
        EXPECT_EQ(frames.at(2).payload, "{}");
        EXPECT_TRUE(buffer.isEmpty());
    }
}

// The worker carries the interpreter in itself: compiled modules loaded from
// files at run time (the standard library's and a package's) find every
// function of the interpreter's interface there. _testcapi reaches nearly all
// of it.
TEST(PythonWorker, CompiledModulesLoadedAtRunTimeFindTheInterpreter)
{
    const Outcome outcome = runAnswering(QStringLiteral(
        "input('Go: ')\n"
        "import _testcapi, _ctypes, _decimal, _sqlite3, _ssl, _lzma\n"
        "from decimal import Decimal\n"
        "print(Decimal(1) / 4, _testcapi.INT_MAX > 0, _ctypes.__file__.endswith('.so'))\n"));
    ASSERT_TRUE(outcome.result) << qPrintable(outcome.result.error().message);
    EXPECT_EQ(outcome.result->second, QString());
    EXPECT_EQ(outcome.result->first, "0.25 True True\n");
    EXPECT_EQ(outcome.result->exitStatus, QuelboExitStatus::exited(0));
}

// A run in the worker imports the shipped packages, none of them loaded
// before the program asks.
TEST(PythonWorker, ThePromisedPackagesImportInTheWorker)
{
    endTheWarmWorker();
    const Outcome outcome = runAnswering(QStringLiteral(
        "input('Go: ')\n"
        "import sys\n"
        "promised = ('numpy', 'pandas', 'matplotlib', 'requests')\n"
        "print([m for m in promised if m in sys.modules])\n"
        "import numpy, pandas, matplotlib, requests\n"
        "print(int(numpy.ones(3).sum()), len(pandas.Series([1, 2, 3])), requests.codes.ok)\n"));
    ASSERT_TRUE(outcome.result) << qPrintable(outcome.result.error().message);
    EXPECT_EQ(outcome.result->second, QString());
    EXPECT_EQ(outcome.result->first, "[]\n3 3 200\n");
}

// plt.show() opens the figure in a Tk window on the display and returns when
// the window closes; the run ends with the program. The program closes its
// figure once the window is on screen.
TEST(PythonWorker, PltShowOpensATkWindowAndTheRunEndsWithTheProgram)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbDisplay display;
    ASSERT_NE(display.name, QStringLiteral(":"));
    // The worker process may be older than the display (it is kept warm
    // from run to run): the program is told the display as a window's
    // environment would tell it.
    const Outcome outcome = runAnswering(QStringLiteral(
        "input('Go: ')\n"
        "import os\n"
        "os.environ['DISPLAY'] = '%1'\n"
        "import matplotlib.pyplot as plt\n"
        "fig = plt.figure()\n"
        "plt.plot([1, 2, 3])\n"
        "window = fig.canvas.manager.window\n"
        "def shown(event):\n"
        "    if event.widget is window:\n"
        "        print('shown', window.winfo_ismapped(), window.title(), flush=True)\n"
        "        window.after_idle(plt.close, fig)\n"
        "window.bind('<Map>', shown)\n"
        "print(plt.get_backend(), flush=True)\n"
        "plt.show()\n"
        "print('after show')\n").arg(display.name));
    ASSERT_TRUE(outcome.result) << qPrintable(outcome.result.error().message);
    EXPECT_EQ(outcome.result->second, QString()) << qPrintable(outcome.result->second);
    EXPECT_EQ(outcome.result->first, "TkAgg\nshown 1 Figure 1\nafter show\n");
    EXPECT_EQ(outcome.result->exitStatus, QuelboExitStatus::exited(0));
    // The worker's Tk is tied to this display, which ends with the test: a
    // later run in that worker would abort once Tk met the closed display.
    endTheWarmWorker();
}
