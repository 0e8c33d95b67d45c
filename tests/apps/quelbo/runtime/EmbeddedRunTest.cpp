// Runs of real Python code in the embedded interpreter.
#include "RuntimeTestSupport.h"

#include "libs/utilities/ZoLogger.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Captured {
    QString output;     // what onOutput received, in order
    QStringList prompts;
};

VYNExe::RunResult runCode(const QString &code, Captured *captured = nullptr,
                          std::optional<QuelboRunConfiguration> target = std::nullopt,
                          std::optional<QString> scriptPath = std::nullopt, bool interactive = true,
                          std::function<void(const QString &)> onPrompt = {})
{
    VYNExe &runner = startedRuntime();
    auto onOutput = [captured](const QString &text) {
        if (captured)
            captured->output += text;
    };
    auto promptHandler = [captured, onPrompt](const QString &prompt) {
        if (captured)
            captured->prompts.append(prompt);
        if (onPrompt)
            onPrompt(prompt);
    };
    return awaitResult(runner.repl_execute(code, interactive, scriptPath, target, false, onOutput, promptHandler));
}

} // namespace

TEST(EmbeddedRun, ExpressionsPrintAndTheNamespacePersists)
{
    Captured captured;
    auto sum = runCode(QStringLiteral("1 + 2"), &captured);
    ASSERT_TRUE(sum) << qPrintable(vynExeErrorMessage(sum.error()));
    EXPECT_EQ(sum->stdoutText, QStringLiteral("3\n"));
    EXPECT_EQ(captured.output, QStringLiteral("3\n"));
    EXPECT_TRUE(sum->hadOutput);

    auto assign = runCode(QStringLiteral("  \n\nquelbo_x = 5   \n\n"));
    ASSERT_TRUE(assign);
    EXPECT_EQ(assign->stdoutText, QString());
    EXPECT_EQ(assign->stderrText, QString());
    EXPECT_FALSE(assign->hadOutput);

    auto read = runCode(QStringLiteral("quelbo_x"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stdoutText, QStringLiteral("5\n"));
}

TEST(EmbeddedRun, InputShowsThePromptAndReturnsTheTypedLine)
{
    VYNExe &runner = startedRuntime();
    struct Case {
        const char *code;
        QString answer;
        QString prompt;
        QString expected;
    };
    const Case cases[] = {
        {"name = input(\"Name: \")\nprint(repr(name))", QStringLiteral("Ada"), QStringLiteral("Name:"), QStringLiteral("'Ada'\n")},
        {"print(repr(input()))", QStringLiteral("x y"), QString(), QStringLiteral("'x y'\n")},
        {"print(repr(input('Größe? ')))", QStringLiteral("é ü"), QStringLiteral("Größe?"), QStringLiteral("'é ü'\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Captured captured;
        bool waitingSeen = false;
        auto result = runCode(QString::fromUtf8(c.code), &captured, std::nullopt, std::nullopt, true,
                              [&](const QString &) {
                                  waitingSeen = runner.isWaitingForInput();
                                  runner.submitInput(c.answer);
                              });
        ASSERT_TRUE(result);
        EXPECT_TRUE(waitingSeen);
        EXPECT_FALSE(runner.isWaitingForInput());
        EXPECT_EQ(captured.prompts, QStringList{c.prompt});
        EXPECT_EQ(result->stdoutText, c.expected);
        // The marker line never reaches the returned standard error.
        EXPECT_EQ(result->stderrText, QString());
    }
}

TEST(EmbeddedRun, StopDuringInputEndsCleanly)
{
    // Output printed before the prompt arrives first; a stop then wakes the
    // blocked input() by closing its pipe.
    VYNExe &runner = startedRuntime();
    Captured captured;
    auto future = runner.repl_execute(QStringLiteral("print('before', flush=True)\nvalue = input('> ')\nprint(repr(value))"),
                                      true, std::nullopt, std::nullopt, false,
                                      [&](const QString &t) { captured.output += t; },
                                      [&](const QString &p) { captured.prompts.append(p); });
    ASSERT_TRUE(spinUntil([&] { return !captured.prompts.isEmpty(); }));
    EXPECT_EQ(captured.output, QStringLiteral("before\n"));
    runner.forceStop();
    auto result = awaitResult(future);
    ASSERT_TRUE(result);
    // A stopped run returns nothing, and nothing more was forwarded.
    EXPECT_EQ(result->stdoutText, QString());
    EXPECT_EQ(result->stderrText, QString());
    EXPECT_EQ(captured.output, QStringLiteral("before\n"));
    EXPECT_FALSE(runner.isWaitingForInput());
    EXPECT_FALSE(runner.hasLiveWorker());

    auto next = runCode(QStringLiteral("print('next run')"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->stdoutText, QStringLiteral("next run\n"));
}

TEST(EmbeddedRun, TwoHundredThousandAccentedCharactersArriveByteExact)
{
    // Written in uneven pieces so that characters are split between pipe reads.
    Captured captured;
    auto result = runCode(QStringLiteral("import sys\n"
                                         "data = 'é' * 200000\n"
                                         "i = 0\n"
                                         "step = 4093\n"
                                         "while i < len(data):\n"
                                         "    sys.stdout.write(data[i:i + step])\n"
                                         "    sys.stdout.flush()\n"
                                         "    i += step\n"),
                          &captured);
    ASSERT_TRUE(result);
    const QByteArray expected = QString(200000, QChar(0xE9)).toUtf8();
    EXPECT_EQ(captured.output.toUtf8(), expected);
    EXPECT_EQ(result->stdoutText.toUtf8(), expected);
    EXPECT_FALSE(captured.output.contains(QChar(0xFFFD)));
}

TEST(EmbeddedRun, TracebackGoesToStandardErrorWithTheFilesLineNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.py"));
    // Leading blank lines must not shift the reported lines.
    const QString code = QStringLiteral("\n\nimport math\n\ndef divide():\n    return 1 / 0\n\nprint('start')\ndivide()\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(code.toUtf8());
    file.close();

    Captured captured;
    auto result = runCode(code, &captured, std::nullopt, path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stdoutText, QStringLiteral("start\n"));
    EXPECT_EQ(captured.output, QStringLiteral("start\n"));  // the traceback is not forwarded
    const QString err = result->stderrText;
    EXPECT_TRUE(err.startsWith(QStringLiteral("Traceback (most recent call last):"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("File \"%1\", line 9, in <module>").arg(path))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("File \"%1\", line 6, in divide").arg(path))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("return 1 / 0"))) << qPrintable(err);
    EXPECT_TRUE(err.trimmed().endsWith(QStringLiteral("ZeroDivisionError: division by zero"))) << qPrintable(err);
    EXPECT_FALSE(err.contains(QStringLiteral("__thread_exec_func")));
}

TEST(EmbeddedRun, SyntaxErrorIsReportedWithItsLine)
{
    auto result = runCode(QStringLiteral("x = 1\nif x\n    pass\n"), nullptr, std::nullopt, QStringLiteral("/tmp/quelbo-missing/bad.py"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->stderrText.contains(QStringLiteral("line 2"))) << qPrintable(result->stderrText);
    EXPECT_TRUE(result->stderrText.contains(QStringLiteral("SyntaxError"))) << qPrintable(result->stderrText);
}

TEST(EmbeddedRun, ConfigurationAppliesDuringTheRunAndSysExitRestoresEverything)
{
    QTemporaryDir dir;
    const QString workdir = QDir(dir.path()).canonicalPath();
    QuelboRunConfiguration target;
    target.scriptPath = workdir + QStringLiteral("/tool.py");
    target.workingDirectoryPath = workdir;
    target.arguments = {QStringLiteral("--flag"), QStringLiteral("value")};
    target.environmentVariables.insert(QStringLiteral("QUELBO_TEST_VAR"), QStringLiteral("on"));

    auto before = runCode(QStringLiteral("import os, sys\nprint(repr(sys.argv), os.getcwd(), len(sys.path))"));
    ASSERT_TRUE(before);

    auto during = runCode(QStringLiteral("import os, sys\n"
                                         "print(sys.argv[1:])\n"
                                         "print(os.getcwd())\n"
                                         "print(sys.path[0])\n"
                                         "print(os.environ['QUELBO_TEST_VAR'])\n"
                                         "print(__name__, __file__)\n"
                                         "sys.exit(3)\n"
                                         "print('not reached')\n"),
                          nullptr, target, QStringLiteral("ignored.py"));
    ASSERT_TRUE(during);
    EXPECT_EQ(during->stdoutText, QStringLiteral("['--flag', 'value']\n%1\n%1\non\n__main__ %1/tool.py\n").arg(workdir));
    EXPECT_EQ(during->stderrText, QString());  // sys.exit is not an error

    auto after = runCode(QStringLiteral("import os, sys\nprint(repr(sys.argv), os.getcwd(), len(sys.path))"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->stdoutText, before->stdoutText);
    auto leftovers = runCode(QStringLiteral("import os\nprint('QUELBO_TEST_VAR' in os.environ, '__name__' in globals(), '__file__' in globals())"));
    ASSERT_TRUE(leftovers);
    EXPECT_EQ(leftovers->stdoutText, QStringLiteral("False False False\n"));
}

TEST(EmbeddedRun, NonInteractiveRunReadsItsOutputFromFilesAtTheEnd)
{
    Captured captured;
    auto result = runCode(QStringLiteral("print('to file')\nraise ValueError('bad value')"), &captured, std::nullopt,
                          std::nullopt, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(captured.output, QString());
    EXPECT_EQ(result->stdoutText, QStringLiteral("to file\n"));
    EXPECT_TRUE(result->stderrText.contains(QStringLiteral("ValueError: bad value"))) << qPrintable(result->stderrText);

    // A second run replaces the files instead of appending.
    auto second = runCode(QStringLiteral("print('again')"), nullptr, std::nullopt, std::nullopt, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->stdoutText, QStringLiteral("again\n"));
    EXPECT_EQ(second->stderrText, QString());
}

TEST(EmbeddedRun, StopEndsABusyLoopPromptlyAndTheNextRunWorks)
{
    VYNExe &runner = startedRuntime();
    Captured captured;
    auto future = runner.repl_execute(QStringLiteral("print('spinning', flush=True)\nwhile True:\n    pass\n"), true,
                                      std::nullopt, std::nullopt, false, [&](const QString &t) { captured.output += t; }, {});
    ASSERT_TRUE(spinUntil([&] { return captured.output.contains(QStringLiteral("spinning")); }));
    // The interface stays live while user code spins: we are spinning the
    // event loop here and output arrived.
    QElapsedTimer timer;
    timer.start();
    runner.forceStop();
    auto result = awaitResult(future);
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stdoutText, QString());
    EXPECT_FALSE(runner.hasLiveWorker());

    auto next = runCode(QStringLiteral("print(21 * 2)"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->stdoutText, QStringLiteral("42\n"));
}

TEST(EmbeddedRun, StopEndsALongSleepPromptly)
{
    VYNExe &runner = startedRuntime();
    Captured captured;
    auto future = runner.repl_execute(QStringLiteral("import time\nfrom time import sleep\nprint('napping', flush=True)\n"
                                                     "sleep(100)\ntime.sleep(100)\n"),
                                      true, std::nullopt, std::nullopt, false, [&](const QString &t) { captured.output += t; }, {});
    ASSERT_TRUE(spinUntil([&] { return captured.output.contains(QStringLiteral("napping")); }));
    QElapsedTimer timer;
    timer.start();
    runner.forceStop();
    ASSERT_TRUE(awaitResult(future));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(runner.hasLiveWorker());

    // Short and fractional sleeps still last as long as asked.
    QElapsedTimer nap;
    nap.start();
    auto slept = runCode(QStringLiteral("import time\ntime.sleep(0.3)\ntime.sleep(0)\nprint('ok')"));
    ASSERT_TRUE(slept);
    EXPECT_EQ(slept->stdoutText, QStringLiteral("ok\n"));
    EXPECT_GE(nap.elapsed(), 300);
}

TEST(EmbeddedRun, ProgramThatSwallowsTheFirstStopBlocksNewRunsUntilTheSecond)
{
    VYNExe &runner = startedRuntime();
    Captured captured;
    auto future = runner.repl_execute(QStringLiteral("import time\n"
                                                     "print('ready', flush=True)\n"
                                                     "while True:\n"
                                                     "    try:\n"
                                                     "        while True:\n"
                                                     "            time.sleep(0.01)\n"
                                                     "    except KeyboardInterrupt:\n"
                                                     "        pass\n"),
                                      true, std::nullopt, std::nullopt, false, [&](const QString &t) { captured.output += t; }, {});
    ASSERT_TRUE(spinUntil([&] { return captured.output.contains(QStringLiteral("ready")); }));
    runner.forceStop();
    spinUntil([] { return false; }, 200);
    EXPECT_FALSE(future.isFinished());
    EXPECT_TRUE(runner.hasLiveWorker());

    auto refused = awaitResult(runner.repl_execute(QStringLiteral("print(1)"), true, std::nullopt, std::nullopt, false, {}, {}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error, VYNExeError::workerStillRunning);

    runner.forceStop();  // insists with SystemExit
    ASSERT_TRUE(awaitResult(future));
    EXPECT_FALSE(runner.hasLiveWorker());
}

TEST(EmbeddedRun, StopWithoutARunOnlyLogs)
{
    VYNExe &runner = startedRuntime();
    QStringList lines;
    ALog().setObserver([&lines](const ZoLogEntry &entry) { lines.append(entry.message); });
    runner.forceStop();
    ALog().setObserver(std::nullopt);
    EXPECT_TRUE(lines.contains(QStringLiteral("   - Stopped file: unknown"))) << qPrintable(lines.join('\n'));
    EXPECT_FALSE(runner.isExecuting());
    EXPECT_EQ(runner.currentExecutingFile(), std::nullopt);
}

TEST(EmbeddedRun, InterpreterIsTheSystemPythonWithOurSearchPathOnly)
{
    VYNExe &runner = startedRuntime();
    EXPECT_TRUE(runner.pythonVersionText().startsWith(QStringLiteral("Python 3.11."))) << qPrintable(runner.pythonVersionText());
    auto result = runCode(QStringLiteral("import sys, site, os\n"
                                         "print(sys.executable)\n"
                                         "print(site.ENABLE_USER_SITE)\n"
                                         "print(any('.local' in p for p in sys.path))\n"
                                         "print(sys.path[0].endswith('/python-stdlib'))\n"
                                         "print(sys.getdefaultencoding(), sys.flags.utf8_mode)\n"
                                         "import pytest, black, json\n"
                                         "print('tools import')\n"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stdoutText, QStringLiteral("/usr/bin/python3.11\nFalse\nFalse\nTrue\nutf-8 1\ntools import\n"))
        << qPrintable(result->stderrText);
}

TEST(EmbeddedRun, PromptSplitBetweenWritesOrSpanningLinesIsRecognisedOnce)
{
    VYNExe &runner = startedRuntime();
    const struct {
        const char *name;
        const char *code;
        QString prompt;
    } cases[] = {
        {"split marker",
         "import sys, time\n"
         "sys.stderr.write('note\\n__TARNO_INPUT_PROMPT__Na'); sys.stderr.flush()\n"
         "time.sleep(0.1)\n"
         "sys.stderr.write('me__END__\\n'); sys.stderr.flush()\n"
         "print(repr(sys.stdin.readline()))\n",
         QStringLiteral("Name")},
        {"two-line prompt", "print(repr(input('Pick one\\n1) a 2) b: ')))\n", QStringLiteral("Pick one\n1) a 2) b:")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Captured captured;
        auto result = runCode(QString::fromUtf8(c.code), &captured, std::nullopt, std::nullopt, true,
                              [&](const QString &) { runner.submitInput(QStringLiteral("a")); });
        ASSERT_TRUE(result);
        EXPECT_EQ(captured.prompts, QStringList{c.prompt});
        EXPECT_TRUE(result->stdoutText.startsWith(QStringLiteral("'a"))) << qPrintable(result->stdoutText);
        EXPECT_FALSE(result->stderrText.contains(QStringLiteral("__TARNO_INPUT_PROMPT__"))) << qPrintable(result->stderrText);
    }
}
