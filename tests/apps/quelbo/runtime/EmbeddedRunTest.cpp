// Runs of real Python code in the embedded interpreter.
#include "RuntimeTestSupport.h"

#include "libs/utilities/QuelboLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// What the callbacks of one run delivered, kept apart from what its result returns, so that a test
// can compare the two. The callbacks write through a pointer or reference to it, so it has to live
// until the run has ended.
struct Captured {
    QString output;     // what onOutput received, in order
    QStringList prompts;
};

// Runs code in the shared runtime and blocks until its result is there. Because it blocks, a
// program that calls input() can only be answered from onPrompt; a test that has to act in the
// middle of a run calls the runner directly instead. Without a target or script path the code runs
// as a loose snippet, and a null captured drops the forwarded text.
QuelboEmbeddedPython::RunResult runCode(const QString &code, Captured *captured = nullptr,
                          std::optional<QuelboRunConfiguration> target = std::nullopt,
                          std::optional<QString> scriptPath = std::nullopt, bool interactive = true,
                          std::function<void(const QString &)> onPrompt = {})
{
    QuelboEmbeddedPython &runner = startedRuntime();
    // Pieces are appended as they come, so a test sees the joined text and does not depend on how
    // the output was cut up.
    auto onOutput = [captured](const QString &text) {
        if (captured)
            captured->output += text;
    };
    auto promptHandler = [captured, onPrompt](const QString &prompt) {
        if (captured)
            captured->prompts.append(prompt);
        // The prompt is recorded before the test's own handler runs, since that handler may submit
        // the answer and let the program go on.
        if (onPrompt)
            onPrompt(prompt);
    };
    return awaitResult(runner.runCode(code, interactive, scriptPath, target, false, onOutput, promptHandler));
}

} // namespace

// Three runs share one namespace: the second binds quelbo_x and the third reads it back. As at a
// Python prompt, the value of a bare expression is printed, so 1 + 2 gives "3" and a newline, both
// in the result and through the callback.
TEST(EmbeddedRun, ExpressionsPrintAndTheNamespacePersists)
{
    Captured captured;
    auto sum = runCode(QStringLiteral("1 + 2"), &captured);
    ASSERT_TRUE(sum) << qPrintable(embeddedPythonErrorMessage(sum.error()));
    EXPECT_EQ(sum->stdoutText, QStringLiteral("3\n"));
    EXPECT_EQ(captured.output, QStringLiteral("3\n"));
    EXPECT_TRUE(sum->hadOutput);

    // Blank lines and spaces around the statement must not turn into an indentation error. An
    // assignment has no value to print, so both streams stay empty and hadOutput is false.
    auto assign = runCode(QStringLiteral("  \n\nquelbo_x = 5   \n\n"));
    ASSERT_TRUE(assign);
    EXPECT_EQ(assign->stdoutText, QString());
    EXPECT_EQ(assign->stderrText, QString());
    EXPECT_FALSE(assign->hadOutput);

    auto read = runCode(QStringLiteral("quelbo_x"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stdoutText, QStringLiteral("5\n"));
}

// Each case answers one input() call from inside the prompt callback. The prompt arrives without
// its trailing space, "Name: " as "Name:", and the third case takes non-ASCII text through both
// directions.
TEST(EmbeddedRun, InputShowsThePromptAndReturnsTheTypedLine)
{
    QuelboEmbeddedPython &runner = startedRuntime();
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
                                  // Read before the answer is submitted: the runner must already
                                  // count as waiting when it announces the prompt, or an answer
                                  // given from the callback would come too early.
                                  waitingSeen = runner.isWaitingForInput();
                                  runner.submitInput(c.answer);
                              });
        ASSERT_TRUE(result);
        EXPECT_TRUE(waitingSeen);
        EXPECT_FALSE(runner.isWaitingForInput());
        // A list of exactly one entry. For input() without an argument that entry is an empty
        // prompt, which is not the same as no prompt at all.
        EXPECT_EQ(captured.prompts, QStringList{c.prompt});
        // The program prints repr() of what it read, so a stray newline or a lost space in the
        // answer would show between the quotes.
        EXPECT_EQ(result->stdoutText, c.expected);
        // The marker line never reaches the returned standard error.
        EXPECT_EQ(result->stderrText, QString());
    }
}

TEST(EmbeddedRun, StopDuringInputEndsCleanly)
{
    // Output printed before the prompt arrives first; a stop then wakes the
    // blocked input() by closing its pipe.
    QuelboEmbeddedPython &runner = startedRuntime();
    Captured captured;
    // Started on the runner itself, because the runCode helper returns only after the run has
    // ended and the stop has to come while input() is blocked. The callbacks refer to the local
    // captured, which stays in scope until the result has been awaited.
    auto future = runner.runCode(QStringLiteral("print('before', flush=True)\nvalue = input('> ')\nprint(repr(value))"),
                                      true, std::nullopt, std::nullopt, false,
                                      [&](const QString &t) { captured.output += t; },
                                      [&](const QString &p) { captured.prompts.append(p); });
    // Once the prompt has arrived the program has reached input(), so the stop below hits a
    // blocked read and not a run that is still starting.
    ASSERT_TRUE(spinUntil([&] { return !captured.prompts.isEmpty(); }));
    EXPECT_EQ(captured.output, QStringLiteral("before\n"));
    runner.forceStop();
    auto result = awaitResult(future);
    ASSERT_TRUE(result);
    // A stopped run returns nothing, and nothing more was forwarded.
    EXPECT_EQ(result->stdoutText, QString());
    EXPECT_EQ(result->stderrText, QString());
    // Same text as before the stop: the print after input() must not run, neither with an empty
    // answer nor with a partial one.
    EXPECT_EQ(captured.output, QStringLiteral("before\n"));
    EXPECT_FALSE(runner.isWaitingForInput());
    EXPECT_FALSE(runner.hasLiveWorker());

    // A stop must leave the interpreter usable, so an ordinary run right after it has to succeed
    // and see only its own output.
    auto next = runCode(QStringLiteral("print('next run')"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->stdoutText, QStringLiteral("next run\n"));
}

TEST(EmbeddedRun, TwoHundredThousandAccentedCharactersArriveByteExact)
{
    // Written in uneven pieces so that characters are split between pipe reads.
    Captured captured;
    // One é is two bytes in UTF-8, so the data is 400000 bytes, written as 48 pieces of 4093
    // characters (8186 bytes) and a last one of 3536. Those sizes do not line up with round buffer
    // sizes, so a read can end between the two bytes of a character.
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
    // U+FFFD is what a decoder puts in place of a broken sequence. Decoding each read by itself,
    // without carrying a half character over to the next, would produce it here.
    EXPECT_FALSE(captured.output.contains(QChar(0xFFFD)));
}

TEST(EmbeddedRun, TracebackGoesToStandardErrorWithTheFilesLineNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.py"));
    // Leading blank lines must not shift the reported lines.
    const QString code = QStringLiteral("\n\nimport math\n\ndef divide():\n    return 1 / 0\n\nprint('start')\ndivide()\n");
    // The same text is put on disk under the path given to the run, because Python takes the
    // source lines shown in a traceback from the named file. Without it the check for "return 1 /
    // 0" could not hold.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(code.toUtf8());
    // Closing flushes the text, so the file is complete before the run may read it.
    file.close();

    Captured captured;
    auto result = runCode(code, &captured, std::nullopt, path);
    // An exception in the program is not a failure of the call: the result is present and carries
    // the traceback as standard error.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stdoutText, QStringLiteral("start\n"));
    EXPECT_EQ(captured.output, QStringLiteral("start\n"));  // the traceback is not forwarded
    const QString err = result->stderrText;
    EXPECT_TRUE(err.startsWith(QStringLiteral("Traceback (most recent call last):"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("File \"%1\", line 9, in <module>").arg(path))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("File \"%1\", line 6, in divide").arg(path))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("return 1 / 0"))) << qPrintable(err);
    EXPECT_TRUE(err.trimmed().endsWith(QStringLiteral("ZeroDivisionError: division by zero"))) << qPrintable(err);
    // The script defines no such function, so its name in the traceback would mean that a frame
    // from outside the script is shown to the user.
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
    // os.getcwd() gives the path with symbolic links resolved. The canonical form keeps the
    // comparison right when the temporary folder is reached through a link.
    const QString workdir = QDir(dir.path()).canonicalPath();
    QuelboRunConfiguration target;
    // The file is not created: the code is passed as text, and this path only decides what the
    // program sees as its own name and folder.
    target.scriptPath = workdir + QStringLiteral("/tool.py");
    target.workingDirectoryPath = workdir;
    target.arguments = {QStringLiteral("--flag"), QStringLiteral("value")};
    target.environmentVariables.insert(QStringLiteral("QUELBO_TEST_VAR"), QStringLiteral("on"));

    // Taken as text before the configured run and compared with the same line afterwards, so a
    // leftover argument, a changed folder or one more sys.path entry makes the two differ.
    auto before = runCode(QStringLiteral("import os, sys\nprint(repr(sys.argv), os.getcwd(), len(sys.path))"));
    ASSERT_TRUE(before);

    // The run ends through sys.exit(3), so the restoring must also happen when the program is left
    // by an exception. The script path "ignored.py" gives way to the target's: __file__ comes out
    // as tool.py in the working folder.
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
    // One arg() call fills every %1: the current folder, the first sys.path entry and the folder
    // of __file__ are all the working directory.
    EXPECT_EQ(during->stdoutText, QStringLiteral("['--flag', 'value']\n%1\n%1\non\n__main__ %1/tool.py\n").arg(workdir));
    EXPECT_EQ(during->stderrText, QString());  // sys.exit is not an error

    auto after = runCode(QStringLiteral("import os, sys\nprint(repr(sys.argv), os.getcwd(), len(sys.path))"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->stdoutText, before->stdoutText);
    // These names were set for the configured run only. A snippet without a target shares its
    // namespace with later snippets, so a leftover __file__ would be visible here.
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
    // The callback was passed but must stay silent: without the interactive flag the text is
    // available in the result alone.
    EXPECT_EQ(captured.output, QString());
    EXPECT_EQ(result->stdoutText, QStringLiteral("to file\n"));
    EXPECT_TRUE(result->stderrText.contains(QStringLiteral("ValueError: bad value"))) << qPrintable(result->stderrText);

    // A second run replaces the files instead of appending.
    auto second = runCode(QStringLiteral("print('again')"), nullptr, std::nullopt, std::nullopt, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->stdoutText, QStringLiteral("again\n"));
    // The first run left a ValueError in its standard error. This one writes nothing there, so the
    // error text must be cleared even when no new text replaces it.
    EXPECT_EQ(second->stderrText, QString()) << qPrintable(second->stderrText);
}

TEST(EmbeddedRun, StopWithoutARunOnlyLogs)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    QStringList lines;
    // The observer keeps a reference to the local list, so it is removed right after the stop and
    // before the list goes out of scope.
    ALog().setObserver([&lines](const QuelboLogEntry &entry) { lines.append(entry.message); });
    runner.forceStop();
    ALog().setObserver(std::nullopt);
    // With no run in progress there is no file to name, and the log says "unknown" in its place.
    EXPECT_TRUE(lines.contains(QStringLiteral("   - Stopped file: unknown"))) << qPrintable(lines.join('\n'));
    EXPECT_FALSE(runner.isExecuting());
    EXPECT_EQ(runner.currentExecutingFile(), std::nullopt);
}

TEST(EmbeddedRun, InterpreterIsTheSystemPythonWithOurSearchPathOnly)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    EXPECT_TRUE(runner.pythonVersionText().startsWith(QStringLiteral("Python 3.11."))) << qPrintable(runner.pythonVersionText());
    // User packages on Linux live under .local, so both the site flag and the path itself are
    // checked for them. The imports at the end show that the tools and Tk load; if one fails, its
    // traceback is printed with the failed comparison.
    auto result = runCode(QStringLiteral("import sys, site, os\n"
                                         "print(sys.executable)\n"
                                         "print(site.ENABLE_USER_SITE)\n"
                                         "print(any('.local' in p for p in sys.path))\n"
                                         "print(sys.path[0].endswith('/python-stdlib'))\n"
                                         "print(sys.getdefaultencoding(), sys.flags.utf8_mode)\n"
                                         "import pytest, black, json\n"
                                         "print('tools import')\n"
                                         "import tkinter, turtle\n"
                                         "print('tk', tkinter.TkVersion)\n"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stdoutText,
              QStringLiteral("/usr/bin/python3.11\nFalse\nFalse\nTrue\nutf-8 1\ntools import\ntk 8.6\n"))
        << qPrintable(result->stderrText);
}

// The interpreter ships the packages the Welcome page names, loaded only when
// a program imports them, and none of the build machine's other packages.
TEST(EmbeddedRun, ThePromisedPackagesImportOnDemandAndTheMachinesOthersAreAbsent)
{
    // The first line looks at sys.modules before the imports, which shows that nothing loaded the
    // packages earlier. The last one uses find_spec, which searches for a module without importing
    // it. The sums check that the packages work: 0+1+2+3+4 is 10, and 1+2 is 3.
    auto result = runCode(QStringLiteral(
        "import sys, importlib.util\n"
        "promised = ('numpy', 'pandas', 'matplotlib', 'requests')\n"
        "print('loaded at start:', [m for m in promised if m in sys.modules])\n"
        "import numpy, pandas, matplotlib, requests\n"
        "print(int(numpy.arange(5).sum()), pandas.DataFrame({'a': [1, 2]}).a.sum())\n"
        "print(matplotlib.get_data_path().startswith(matplotlib.__path__[0]))\n"
        "print(matplotlib.rcParams['backend'], requests.__name__)\n"
        "print('machine:', [m for m in ('gi', 'apt', 'dbus', 'yaml', 'jwt') if importlib.util.find_spec(m)])\n"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stdoutText, QStringLiteral("loaded at start: []\n10 3\nTrue\nTkAgg requests\nmachine: []\n"))
        << qPrintable(result->stderrText);
}

// Prompts travel on standard error between two markers. The first case writes such a marker by
// hand in two halves with a pause, so the reader gets "Na" and "me" separately; the second has a
// line break inside the prompt.
TEST(EmbeddedRun, PromptSplitBetweenWritesOrSpanningLinesIsRecognisedOnce)
{
    QuelboEmbeddedPython &runner = startedRuntime();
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
        // One entry per case: the halves must be joined into "Name", with no early prompt for the
        // unfinished part.
        EXPECT_EQ(captured.prompts, QStringList{c.prompt});
        // Only the start is compared, because readline() keeps the newline of the answer and
        // input() drops it: 'a\n' in one case, 'a' in the other.
        EXPECT_TRUE(result->stdoutText.startsWith(QStringLiteral("'a"))) << qPrintable(result->stdoutText);
        EXPECT_FALSE(result->stderrText.contains(QStringLiteral("__TARNO_INPUT_PROMPT__"))) << qPrintable(result->stderrText);
    }
}

namespace {

// A script file in a folder of its own, run as the run command runs it.
struct ScriptFolder {
    // Removed together with this object, so the ScriptFolder has to outlive the runs that use its
    // files.
    QTemporaryDir dir;

    // Creates or replaces a file and returns its full path. The text is on disk on return, because
    // the local QFile closes at the end of the function. EXPECT is used since the ASSERT macros
    // need a function that returns void.
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = QDir(dir.path()).canonicalPath() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    // Reads the file anew on each call, so a script rewritten between two runs is picked up. The
    // target names the file by its full path and makes its folder the working directory, which
    // lets scripts import modules lying beside them.
    QuelboEmbeddedPython::RunResult run(const QString &name, Captured *captured = nullptr)
    {
        const QString path = QDir(dir.path()).canonicalPath() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QuelboRunConfiguration target;
        target.scriptPath = path;
        target.workingDirectoryPath = QDir(dir.path()).canonicalPath();
        return runCode(QString::fromUtf8(file.readAll()), captured, target, name);
    }
};

} // namespace

TEST(EmbeddedRun, TheExitStatusIsPartOfTheResult)
{
    // Python's own rules for an exit: None counts as 0, a number is passed on, a text is printed
    // to standard error with status 1, and an uncaught exception is also 1. The -1 must arrive as
    // it is, not cut to 255 as a process exit status would be.
    const struct {
        const char *code;
        std::optional<int> status;
        const char *stderrPart;
    } cases[] = {
        {"print('fine')", 0, ""},
        {"import sys\nsys.exit(3)", 3, ""},
        {"import sys\nsys.exit(-1)", -1, ""},
        {"import sys\nsys.exit(None)", 0, ""},
        {"import sys\nsys.exit('bad input')", 1, "bad input"},
        {"raise ValueError('broken')", 1, "ValueError: broken"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        auto result = runCode(QString::fromUtf8(c.code));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->exitStatus, c.status);
        EXPECT_FALSE(result->stopped);
        // An empty text is contained in any other, so the rows without a message check just the
        // status.
        EXPECT_TRUE(result->stderrText.contains(QString::fromUtf8(c.stderrPart))) << qPrintable(result->stderrText);
    }
}

TEST(EmbeddedRun, AMultiprocessingPoolRunsAFunctionOfTheScript)
{
    ScriptFolder folder;
    // With the spawn method a worker is a new interpreter that loads the script from its file and
    // looks square up by name. So the script must exist on disk, and the main guard keeps the
    // workers from starting pools themselves.
    folder.write(QStringLiteral("pool.py"), "import multiprocessing, os\n"
                                            "def square(n):\n"
                                            "    return n * n\n"
                                            "def shout(n):\n"
                                            "    print('worker', n, flush=True)\n"
                                            "if __name__ == '__main__':\n"
                                            "    with multiprocessing.Pool(2) as pool:\n"
                                            "        print(pool.map(square, range(6)))\n"
                                            "    p = multiprocessing.Process(target=shout, args=(7,))\n"
                                            "    p.start()\n"
                                            "    p.join()\n"
                                            "    print(multiprocessing.get_start_method(), p.exitcode)\n");
    Captured captured;
    auto result = folder.run(QStringLiteral("pool.py"), &captured);
    ASSERT_TRUE(result);
    // The order is fixed: the pool has finished before the process starts, and join() waits for
    // the worker's line before the last print. "worker 7" also shows that a child's output reaches
    // the run.
    EXPECT_EQ(result->stdoutText, QStringLiteral("[0, 1, 4, 9, 16, 25]\nworker 7\nspawn 0\n"))
        << qPrintable(result->stderrText);
    EXPECT_EQ(result->exitStatus, 0);
    // The script's module does not outlive its run.
    auto after = runCode(QStringLiteral("import sys\nprint(hasattr(sys.modules.get('__main__'), 'square'))"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->stdoutText, QStringLiteral("False\n"));
}

// The resource tracker a pool starts ends with its run, not at the next one.
TEST(EmbeddedRun, TheResourceTrackerEndsWithItsRun)
{
    ScriptFolder folder;
    // The pool registers its semaphores with a tracker process, and the script prints that
    // process's id after the pool is closed, for the test to look up.
    folder.write(QStringLiteral("tracked.py"), "import multiprocessing\n"
                                               "from multiprocessing import resource_tracker\n"
                                               "if __name__ == '__main__':\n"
                                               "    with multiprocessing.Pool(1) as pool:\n"
                                               "        pool.map(abs, [-1])\n"
                                               "    print(resource_tracker._resource_tracker._pid)\n");
    auto result = folder.run(QStringLiteral("tracked.py"));
    ASSERT_TRUE(result);
    bool number = false;
    const int tracker = result->stdoutText.trimmed().toInt(&number);
    // Had no tracker been started the script would print None, toInt() would fail with 0, and the
    // check for a missing /proc entry would pass without testing anything.
    ASSERT_TRUE(number && tracker > 0) << qPrintable(result->stdoutText) << qPrintable(result->stderrText);
    // An ended process keeps its /proc entry until its parent has waited for it, so the tracker
    // must be both finished and reaped by the time the run returns.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(tracker))) << "resource tracker " << tracker;
}

// A lock kept in a reference cycle of the script outlives the script's
// last reference to it; it is cleaned up with its own run, so nothing of it
// reaches the next run's standard error.
TEST(EmbeddedRun, ARunsSemaphoresAreCleanedUpWithItsRun)
{
    ScriptFolder folder;
    // The holder refers to itself, so its reference count does not drop to zero when the script's
    // names go. Only the cycle collector can free it, and the lock with it.
    folder.write(QStringLiteral("locked.py"), "import multiprocessing\n"
                                              "class Holder:\n"
                                              "    pass\n"
                                              "if __name__ == '__main__':\n"
                                              "    holder = Holder()\n"
                                              "    holder.itself = holder\n"
                                              "    holder.lock = multiprocessing.Lock()\n"
                                              "    print('locked')\n");
    auto locked = folder.run(QStringLiteral("locked.py"));
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->stdoutText, QStringLiteral("locked\n")) << qPrintable(locked->stderrText);
    // Collecting here forces out anything the previous run left behind, so a late complaint about
    // its lock would land in this run's standard error, which has to be empty.
    auto next = runCode(QStringLiteral("import gc\ngc.collect()\nprint('next')"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->stdoutText, QStringLiteral("next\n"));
    EXPECT_EQ(next->stderrText, QString()) << qPrintable(next->stderrText);
}

TEST(EmbeddedRun, EachScriptRunStartsClean)
{
    ScriptFolder folder;
    folder.write(QStringLiteral("helper.py"), "VALUE = 'first'\n");
    // basicConfig() does nothing when the root logger already has a handler. The formats "one" and
    // "two" therefore tell whether the logging set-up of the first run survived into the second.
    folder.write(QStringLiteral("main.py"), "import logging, helper\n"
                                            "logging.basicConfig(level=logging.INFO, format='one %(message)s')\n"
                                            "logging.info(helper.VALUE)\n"
                                            "print(helper.VALUE, 'leftover' in globals())\n"
                                            "leftover = True\n");
    auto first = folder.run(QStringLiteral("main.py"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stdoutText, QStringLiteral("first False\n"));
    EXPECT_EQ(first->stderrText, QStringLiteral("one first\n"));

    // The edited module is imported afresh; the earlier run's logging set-up
    // and names are gone.
    folder.write(QStringLiteral("helper.py"), "VALUE = 'second, edited'\n");
    folder.write(QStringLiteral("main.py"), "import logging, helper\n"
                                            "logging.basicConfig(level=logging.INFO, format='two %(message)s')\n"
                                            "logging.info(helper.VALUE)\n"
                                            "print(helper.VALUE, 'leftover' in globals())\n");
    // The new helper text is longer than the old one, so bytecode cached for the first version
    // does not match by size, even if both files were written within the same second.
    auto second = folder.run(QStringLiteral("main.py"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->stdoutText, QStringLiteral("second, edited False\n"));
    EXPECT_EQ(second->stderrText, QStringLiteral("two second, edited\n"));
}

// What one run sets in the process it runs in (variables, the import path,
// the recursion limit) is gone for the next one.
TEST(EmbeddedRun, ARunLeavesNothingOfItsProcessStateToTheNext)
{
    ScriptFolder folder;
    folder.write(QStringLiteral("first.py"), "import os, sys\n"
                                             "os.environ['QUELBO_LEFT_BY_A_RUN'] = 'yes'\n"
                                             "os.environ.pop('HOME', None)\n"
                                             "sys.path.append('/quelbo/other-project/.quelbo-packages')\n"
                                             "sys.setrecursionlimit(123)\n"
                                             "print('set')\n");
    folder.write(QStringLiteral("second.py"), "import os, sys\n"
                                              "print(os.environ.get('QUELBO_LEFT_BY_A_RUN'), 'HOME' in os.environ)\n"
                                              "print([p for p in sys.path if 'other-project' in p])\n"
                                              "print(sys.getrecursionlimit() != 123)\n");
    // Read before the first script removes HOME from the environment, since the second must find
    // it just as it was here, set or unset.
    const bool homeSet = qEnvironmentVariableIsSet("HOME");
    auto first = folder.run(QStringLiteral("first.py"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stdoutText, QStringLiteral("set\n")) << first->stderrText.toStdString();
    auto second = folder.run(QStringLiteral("second.py"));
    ASSERT_TRUE(second);
    // None means the first run's variable is gone. The recursion limit is only compared with 123,
    // so the test does not depend on what the normal limit is.
    EXPECT_EQ(second->stdoutText, QStringLiteral("None %1\n[]\nTrue\n").arg(homeSet ? "True" : "False"))
        << second->stderrText.toStdString();
}

TEST(EmbeddedRun, ChildProcessesWriteToTheRunAndDoNotSeeTheInterpretersHome)
{
    Captured captured;
    // Child processes write to the inherited file descriptors and know nothing of sys.stdout, so
    // their lines arrive only if the descriptors themselves lead to the run. The flush puts
    // "parent" ahead of them. The env output is captured because a PYTHONHOME or PYTHONPATH meant
    // for this interpreter would mislead another Python started as a child.
    auto result = runCode(QStringLiteral("import os, subprocess\n"
                                         "print('parent', flush=True)\n"
                                         "subprocess.run(['sh', '-c', 'echo child; echo oops >&2'])\n"
                                         "os.system('echo system')\n"
                                         "env = subprocess.run(['env'], capture_output=True, text=True).stdout\n"
                                         "print('PYTHONHOME=' in env, 'PYTHONPATH=' in env)\n"),
                          &captured);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stdoutText, QStringLiteral("parent\nchild\nsystem\nFalse False\n"));
    EXPECT_EQ(captured.output, result->stdoutText);
    EXPECT_EQ(result->stderrText, QStringLiteral("oops\n"));
}

TEST(EmbeddedRun, OutputAfterATypedAheadAnswerFollowsItsPrompt)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    // Output and prompts come over different streams, so a wrong order may show only now and then;
    // repeating the run makes it more likely to be caught.
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        // Both callbacks append to one list, which keeps their order relative to each other. Two
        // separate lists would lose it.
        QStringList events;
        auto future = runner.runCode(QStringLiteral("print('before')\nname = input('Name: ')\nprint('after', name)\n"),
                                          true, std::nullopt, std::nullopt, false,
                                          [&](const QString &text) { events.append(QStringLiteral("out:") + text); },
                                          [&](const QString &prompt) { events.append(QStringLiteral("prompt:") + prompt); });
        // Typed before the program asks.
        runner.submitInput(QStringLiteral("Ada"));
        auto result = awaitResult(future);
        ASSERT_TRUE(result);
        EXPECT_EQ(events.join(QLatin1Char('|')), QStringLiteral("out:before\n|prompt:Name:|out:after Ada\n"));
    }
}

// Repeats a tiny program so often that a descriptor, thread or piece of text left over by each run
// would add up or show in the next result. Each run prints its own number, so output from a
// neighbouring run is noticed.
TEST(EmbeddedRun, TwoThousandRunsInOneProcess)
{
    QElapsedTimer nap;
    for (int i = 0; i < 2000; ++i) {
        const bool last = i == 1999;
        // The clock covers the last run alone, the only one that sleeps for 0.3 seconds; the
        // others sleep for 0.
        if (last)
            nap.start();
        auto result = runCode(QStringLiteral("import time\ntime.sleep(%1)\nprint(%2)").arg(last ? "0.3" : "0").arg(i));
        // Stops at the first bad run, since the ones after it would most likely fail for the same
        // reason and bury the message.
        ASSERT_TRUE(result) << i;
        ASSERT_EQ(result->stdoutText, QString::number(i) + QLatin1Char('\n')) << qPrintable(result->stderrText);
        ASSERT_EQ(result->stderrText, QString());
    }
    // The sliced sleep still lasts as long as asked.
    EXPECT_GE(nap.elapsed(), 300);
}

TEST(EmbeddedRun, EndingTheProcessEndsOnlyTheRun)
{
    // The program shares the application's process: a hard exit of its own
    // must end the program, keep what it printed, and leave the application
    // (here, the test process) running.
    const struct {
        const char *code;
        // Follows the shell's convention for a program ended by a signal, 128 plus the signal
        // number: os.abort() raises SIGABRT, which is 6, giving 134.
        int status;
        const char *output;
    } cases[] = {
        {"import os\nprint('before', flush=True)\nos._exit(0)\nprint('after')", 0, "before\n"},
        {"import os\nprint('before', flush=True)\nos._exit(5)", 5, "before\n"},
        // From another thread, while the main one would go on for a long time.
        {"import os, threading, time\n"
         "threading.Thread(target=lambda: os._exit(7)).start()\n"
         "time.sleep(600)\nprint('never')",
         7, ""},
        {"import os\nprint('before', flush=True)\nos.abort()", 134, "before\n"},
        // A forked child still ends for real, with its own status.
        {"import os\npid = os.fork()\nif pid == 0:\n    os._exit(4)\n"
         "print('child', os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))",
         0, "child 4\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        auto result = runCode(QString::fromUtf8(c.code));
        ASSERT_TRUE(result);
        // In the fork case the 4 belongs to the child and appears only in the printed text; the
        // run's own status stays 0. In the thread case the exit must also end the main thread's
        // sleep, or the test would wait ten minutes.
        EXPECT_EQ(result->exitStatus, c.status) << qPrintable(result->stderrText);
        EXPECT_EQ(result->stdoutText, QString::fromUtf8(c.output));
        // The program ended itself, which must stay distinguishable from a run ended through
        // forceStop().
        EXPECT_FALSE(result->stopped);
    }
    // The interpreter must still work after these hard exits, including the abort.
    auto next = runCode(QStringLiteral("print(6 * 7)"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->stdoutText, QStringLiteral("42\n"));
}
