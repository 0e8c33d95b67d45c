// Stop, cancellation and the sharing of the interpreter between the user's
// runs and the in-process tools.
#include "RuntimeTestSupport.h"

#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <csignal>
#include <sys/types.h>

namespace {

// A Python string literal of the text.
QString pythonString(const QString &text)
{
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslash
    // put before a quote would itself be doubled and the literal would end early. The text it's\n,
    // with a real backslash, becomes 'it\'s\\n'. Line breaks pass through unchanged, so the text
    // must hold none.
    return u'\'' + QString(text).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\'';
}

} // namespace

namespace {

// The output callback of a run keeps a reference to this object, so it has to stay in place and
// outlive the run's output.
struct Started {
    QString output;
    QFuture<QuelboEmbeddedPython::RunResult> future;
};

// Starts a program that prints "ready" once it is about to block, and waits
// for that line.
void startUntilReady(Started &started, const QString &code, const std::optional<QString> &scriptPath = std::nullopt)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    std::optional<QuelboRunConfiguration> target;
    if (scriptPath) {
        target = QuelboRunConfiguration{};
        target->scriptPath = scriptPath;
    }
    // Text streams into the struct as it arrives, which lets a test look at the output while the
    // program is still blocked and its future unfinished.
    started.future = runner.runCode(code, true, scriptPath, target, false,
                                         [&started](const QString &text) { started.output += text; }, {});
    // A failed assertion here leaves this helper, not the test that called it. The output
    // collected so far is printed to show how far the program got.
    ASSERT_TRUE(spinUntil([&] { return started.output.contains(QStringLiteral("ready")); }, 60000))
        << qPrintable(started.output);
}

// Shows that a stop has left the interpreter usable: a fresh run must start, print 42 and end with
// status 0, with nothing of the stopped program in its output.
void expectNextRunWorks()
{
    QuelboEmbeddedPython &runner = startedRuntime();
    auto next = awaitResult(runner.runCode(QStringLiteral("print(6 * 7)"), true, std::nullopt, std::nullopt,
                                                false, {}, {}));
    ASSERT_TRUE(next) << qPrintable(embeddedPythonErrorMessage(next.error()));
    EXPECT_EQ(next->stdoutText, QStringLiteral("42\n"));
    EXPECT_EQ(next->exitStatus, 0);
}

// Reads the state letter from the process's stat line. An empty read has no closing bracket and
// counts as still running.
bool processGone(pid_t pid)
{
    // Gone, or a zombie waiting to be reaped: either way it no longer runs.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name stands in brackets and may itself hold spaces or brackets, so the last ')'
    // is what marks its end. In "812 (sh) Z 800" it is at index 7, and the state letter two places
    // on, at index 9.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

} // namespace

// Runs the programs one after another in the same interpreter, so a program that was not fully
// stopped also spoils the cases after it. Each one blocks or loops in a different way, including
// one that swallows KeyboardInterrupt and one whose main code ends while a thread of its own goes
// on.
TEST(EmbeddedStop, EveryKindOfProgramEndsAndTheNextRunStarts)
{
    const struct {
        const char *name;
        const char *code;
    } programs[] = {
        {"busy loop", "print('ready', flush=True)\nwhile True:\n    pass\n"},
        {"sleep", "import time\nprint('ready', flush=True)\ntime.sleep(600)\n"},
        {"input", "print('ready', flush=True)\ninput('name? ')\n"},
        {"blocking accept",
         "import socket\ns = socket.socket()\ns.bind(('127.0.0.1', 0))\ns.listen()\n"
         "print('ready', flush=True)\ns.accept()\n"},
        {"select", "import select\nprint('ready', flush=True)\nselect.select([], [], [], 600)\n"},
        {"event wait", "import threading\nprint('ready', flush=True)\nthreading.Event().wait(600)\n"},
        {"program catching KeyboardInterrupt",
         "import time\nprint('ready', flush=True)\nwhile True:\n    try:\n        time.sleep(600)\n"
         "    except KeyboardInterrupt:\n        pass\n"},
        {"thread of the program", "import threading, time\n"
                                  "threading.Thread(target=lambda: threading.Event().wait(600)).start()\n"
                                  "print('ready', flush=True)\n"},
        {"output flood", "print('ready', flush=True)\nwhile True:\n    print('x' * 80)\n"},
    };
    QuelboEmbeddedPython &runner = startedRuntime();
    for (const auto &program : programs) {
        SCOPED_TRACE(program.name);
        Started started;
        startUntilReady(started, QString::fromUtf8(program.code));
        // The program has said "ready" by now, so the stop meets it in its loop or wait and not
        // during start-up.
        runner.forceStop();
        auto result = awaitResult(started.future);
        ASSERT_TRUE(result) << qPrintable(embeddedPythonErrorMessage(result.error()));
        // A stop is a successful result with its own mark, not an error. There is no exit status,
        // and stdoutText is empty although "ready" was printed: that text went to the output
        // callback.
        EXPECT_TRUE(result->stopped);
        EXPECT_EQ(result->exitStatus, std::nullopt);
        EXPECT_EQ(result->stdoutText, QString());
        // The worker must be given up even where its thread sits in a call that Python cannot
        // interrupt, such as accept.
        EXPECT_FALSE(runner.hasLiveWorker());
        expectNextRunWorks();
    }
}

// The program starts a shell, which starts a sleep in the background and prints its process id.
// Stop has to reach both, though the Python program itself knows the second one only as a number.
TEST(EmbeddedStop, ChildProcessesOfTheProgramAreEnded)
{
    Started started;
    startUntilReady(started, QStringLiteral("import subprocess, sys\n"
                                            "child = subprocess.Popen(['sh', '-c', 'sleep 600 & echo $!; wait'],"
                                            " stdout=subprocess.PIPE, text=True)\n"
                                            "grandchild = child.stdout.readline().strip()\n"
                                            "print('ready', child.pid, grandchild, flush=True)\n"
                                            "subprocess.run(['sleep', '600'])\n"));
    // The line reads like "ready 812 813": the mark, the shell and the shell's sleep.
    const QStringList words = started.output.trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 3) << qPrintable(started.output);
    const pid_t child = words.at(1).toInt(), grandchild = words.at(2).toInt();
    // toInt gives 0 for text that is no number. There is no /proc/0, so processGone(0) would be
    // true and the check after the stop would pass without proving anything.
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    // The grandchild must be seen running before the stop, or its absence afterwards would not
    // show that the stop ended it.
    ASSERT_FALSE(processGone(grandchild));

    startedRuntime().forceStop();
    auto result = awaitResult(started.future);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->stopped);
    // The run's result may come before the kernel has finished with both processes, so this waits
    // for them instead of looking once.
    EXPECT_TRUE(spinUntil([&] { return processGone(child) && processGone(grandchild); }));
    expectNextRunWorks();
}

TEST(EmbeddedStop, ALongCallHoldingTheInterpreterMakesTheNextRunWaitWithAMessage)
{
    // A C function called with the interpreter lock held, as a long
    // computation in C would be. "ready" comes from inside the call (its
    // shell writes it), so Stop always finds the program in there.
    Started started;
    // PyDLL, unlike CDLL, keeps the interpreter lock during the call. Python cannot print
    // meanwhile, so the shell writes to the program's output through its /proc descriptor. The
    // endless loop after the call makes sure that the program ends by the stop and not by itself.
    startUntilReady(started, QStringLiteral("import ctypes, os, sys\nlibc = ctypes.PyDLL(None)\n"
                                            "out = '/proc/%d/fd/%d' % (os.getpid(), sys.stdout.fileno())\n"
                                            "libc.system(('echo ready > %s; sleep 4' % out).encode())\n"
                                            "while True:\n    pass\n"));
    QuelboEmbeddedPython &runner = startedRuntime();
    runner.forceStop();
    QString waiting;
    // Asked for while the stopped program still holds the lock, so this run can do no more than
    // queue and report that it waits.
    auto next = runner.runCode(QStringLiteral("print('after the call')"), true, std::nullopt, std::nullopt, false,
                                    [&](const QString &text) { waiting += text; }, {});
    ASSERT_TRUE(spinUntil([&] { return waiting.contains(QuelboEmbeddedPython::stuckStopMessage()); }, 60000)) << qPrintable(waiting);
    // The message has to come while the first program is still in its call; afterwards it would
    // tell the user nothing.
    EXPECT_FALSE(started.future.isFinished());

    // When the call returns, the stop takes effect and the next run starts.
    auto stopped = awaitResult(started.future);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->stopped);
    auto result = awaitResult(next);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stdoutText, QStringLiteral("after the call\n"));
    // The whole text is compared, so the message must come exactly once and before the run's own
    // output. It goes to the callback alone: stdoutText above does not contain it.
    EXPECT_EQ(waiting, QuelboEmbeddedPython::stuckStopMessage() + QStringLiteral("after the call\n"));
}

// Traces a small program twice, after a run that ended by itself and after one that was stopped in
// a blocking call. A stalled trace function would keep the traced run from finishing.
TEST(EmbeddedStop, ATraceFunctionStillWorksAfterRunsAndStops)
{
    // Coverage and debuggers install a trace function; an interrupt still
    // signalled for a thread that no longer takes it must not stall them.
    const QString traced = QStringLiteral("import sys\n"
                                          "def tracer(frame, event, arg):\n    return tracer\n"
                                          "def answer():\n    return 41\n"
                                          "sys.settrace(tracer)\nvalue = answer() + 1\nsys.settrace(None)\n"
                                          "print(value)\n");
    QuelboEmbeddedPython &runner = startedRuntime();
    // The traced call returns 41 and the program adds 1, so 42 shows that it ran through to its
    // last line with the tracer installed.
    const auto expectTracedRunWorks = [&] {
        auto result = awaitResult(runner.runCode(traced, true, std::nullopt, std::nullopt, false, {}, {}));
        ASSERT_TRUE(result) << qPrintable(embeddedPythonErrorMessage(result.error()));
        EXPECT_EQ(result->stdoutText, QStringLiteral("42\n"));
    };
    ASSERT_TRUE(awaitResult(runner.runCode(QStringLiteral("x = 1"), true, std::nullopt, std::nullopt, false, {}, {})));
    expectTracedRunWorks();

    // A program left behind in a blocking call keeps its interrupt pending.
    Started started;
    startUntilReady(started, QStringLiteral("import socket\ns = socket.socket()\ns.bind(('127.0.0.1', 0))\n"
                                            "s.listen()\nprint('ready', flush=True)\ns.accept()\n"));
    runner.forceStop();
    ASSERT_TRUE(awaitResult(started.future));
    expectTracedRunWorks();
}

TEST(EmbeddedStop, OutputOfALeftBehindProgramNeverReachesALaterRun)
{
    // The program's thread is blocked in a call Python cannot interrupt and
    // is left behind; when the call returns it would print.
    Started started;
    // The runs share one interpreter and so its builtins module. Storing the other end of the
    // socket pair there lets the next run reach it and keeps it open; if it were closed, recv
    // would return at once. The finally block prints however recv ends.
    startUntilReady(started, QStringLiteral("import socket\n"
                                            "a, b = socket.socketpair()\n"
                                            "import builtins\nbuiltins.quelbo_wake_left_behind = b\n"
                                            "print('ready', flush=True)\n"
                                            "try:\n    a.recv(1)\nfinally:\n    print('late output', flush=True)\n"));
    QuelboEmbeddedPython &runner = startedRuntime();
    runner.forceStop();
    ASSERT_TRUE(awaitResult(started.future));
    // The thread still sits in recv, yet it no longer counts as a live worker, so the next run may
    // start.
    EXPECT_FALSE(runner.hasLiveWorker());

    // The next run wakes the left-behind thread and gives it time to print.
    auto next = awaitResult(runner.runCode(
        QStringLiteral("import builtins, time\nbuiltins.quelbo_wake_left_behind.send(b'x')\n"
                       "del builtins.quelbo_wake_left_behind\ntime.sleep(0.5)\nprint('mine')"),
        true, std::nullopt, std::nullopt, false, {}, {}));
    ASSERT_TRUE(next);
    // Both ways out are checked: the late text must not get into the later run's result, nor into
    // the callback of the run that was stopped.
    EXPECT_EQ(next->stdoutText, QStringLiteral("mine\n"));
    EXPECT_FALSE(started.output.contains(QStringLiteral("late output")));
}

// Covers both states a run can be in when its future is cancelled: one is looping in the
// interpreter, the other is queued behind it.
TEST(EmbeddedStop, CancellingTheFutureStopsTheRunOrDropsItWhileItWaits)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    Started started;
    startUntilReady(started, QStringLiteral("print('ready', flush=True)\nwhile True:\n    pass\n"));
    bool queuedRan = false;
    auto queued = runner.runCode(QStringLiteral("print('queued')"), true, std::nullopt, std::nullopt, false,
                                      [&](const QString &) { queuedRan = true; }, {});
    // The queued run is cancelled first. Were the running one cancelled before it, the queued run
    // could start in the gap and set queuedRan.
    queued.cancel();
    started.future.cancel();
    // A cancelled future has no result to wait for, so the end of the run is seen by the worker
    // going away.
    ASSERT_TRUE(spinUntil([&] { return !runner.hasLiveWorker(); }));
    EXPECT_TRUE(started.future.isCanceled());
    EXPECT_TRUE(queued.isCanceled());
    EXPECT_FALSE(queuedRan);
    expectNextRunWorks();
}

TEST(EmbeddedStop, ToolRunsBesideTheProgramWithoutDisturbingIt)
{
    namespace Tools = QuelboProjectToolExecutor;
    QuelboEmbeddedPython &runner = startedRuntime();
    int helperStops = 0;
    QuelboRunHelperBridge bridge;
    // Counts the requests to stop a Helper run, so the test can tell a tool's own time-out from a
    // stop that reaches further.
    bridge.stopActiveRun = [&helperStops] { ++helperStops; };
    runner.setHelperBridge(bridge);
    // runScript returns only when its script has ended, so it runs on a pool thread while this
    // thread waits for the future.
    const auto offMain = [](auto function) {
        auto future = QtConcurrent::run(function);
        return awaitResult(future);
    };

    // While the user's program waits for input, a tool runs in its own
    // process: the program's directory, arguments and modules stay its own.
    QStringList prompts;
    // The attribute set on sys is a marker: a tool run in the same interpreter would see it. The
    // prompt callback tells when the program has reached input().
    auto program = runner.runCode(QStringLiteral("import sys\nsys.seen_by = 'program'\nprint(repr(input('name? ')))"), true,
                                  std::nullopt, std::nullopt, false, {}, [&](const QString &p) { prompts.append(p); });
    ASSERT_TRUE(spinUntil([&] { return !prompts.isEmpty(); }));
    auto beside = offMain([] {
        // The user's program runs inside this process, so a differing process id and a missing
        // seen_by show that the tool has a process and modules of its own.
        return Tools::runScript(QStringLiteral("import os, sys\nprint('tool', os.getpid() != %1, getattr(sys, 'seen_by', None))")
                                    .arg(QCoreApplication::applicationPid()),
                                60);
    });
    ASSERT_TRUE(beside) << beside.error().message.toStdString();
    // A tool's text comes back without its final line break, whereas a user run keeps it, as in
    // "'Ada'\n" below.
    EXPECT_EQ(beside->stdoutText, QStringLiteral("tool True None"));
    runner.submitInput(QStringLiteral("Ada"));
    auto answered = awaitResult(program);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->stdoutText, QStringLiteral("'Ada'\n"));

    // A tool's time-out stops that tool alone: no Helper run is stopped.
    auto overrun = offMain([] { return Tools::runScript(QStringLiteral("while True:\n    pass\n"), 1); });
    ASSERT_FALSE(overrun);
    EXPECT_EQ(overrun.error().code, QuelboProjectToolErrorCode::embeddedTimedOut);
    ASSERT_TRUE(spinUntil([&] { return !runner.hasLiveWorker(); }));
    EXPECT_EQ(helperStops, 0);

    // A user run asked for while a tool runs need not wait for it: the tool
    // ends only once the user's run has left its flag.
    QTemporaryDir flags;
    const QString flag = flags.filePath(QStringLiteral("user-ran"));
    // The flag path is captured by value because the function runs on another thread. If the
    // user's run had to wait for the tool, neither could go on and the tool would run into its
    // limit of 60.
    auto tool = QtConcurrent::run([flag] {
        return Tools::runScript(
            QStringLiteral("import os, time\nwhile not os.path.exists(%1):\n    time.sleep(0.01)\nprint('tool')").arg(pythonString(flag)), 60);
    });
    auto user = awaitResult(runner.runCode(QStringLiteral("open(%1, 'w').close()\nprint('user')").arg(pythonString(flag)), true,
                                           std::nullopt, std::nullopt, false, {}, {}));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->stdoutText, QStringLiteral("user\n"));
    auto toolResult = awaitResult(tool);
    ASSERT_TRUE(toolResult);
    EXPECT_EQ(toolResult->stdoutText, QStringLiteral("tool"));
    // The runner is shared with other tests, and the bridge set above refers to the local
    // helperStops, so it has to be replaced before that variable goes away.
    runner.setHelperBridge(QuelboRunHelperBridge{});
}
