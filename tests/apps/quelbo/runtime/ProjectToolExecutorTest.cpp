/*
 * Drives the project tool executor with real Python files in a temporary folder and a fake Helper
 * server that records the requests it gets. The fixture starts the shared embedded runtime and the
 * fake before a test body runs; a test then chooses whether the Helper counts as usable, writes
 * project files, waits for a future and checks exit code, output text and recorded requests. With
 * an unusable Helper, tasks and coverage fall to the bundled toolchain; with a usable one they go
 * over its HTTP routes. Two tests outside the fixture hand captured text straight to the parsers
 * of module and profiler output.
 */
#include "RuntimeTestSupport.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "tests/apps/quelbo/helper_client/FakeHelperClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Tools = QuelboProjectToolExecutor;

namespace {

// Creates missing parent folders first, so a name such as "build/generated.py" works in an empty
// project. WriteOnly truncates, so a second call for the same path replaces the old text. The
// fatal assertion leaves only this helper: the calling test is marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // The file is flushed and closed when it goes out of scope, so the bytes are on disk before a
    // Python run looks for them.
    file.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file. Comparisons therefore
// need an expected text that is not empty, as the tests that check an untouched file have.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Gives the names of matching folders directly under the system's temporary folder, for example
// "Quelbo-refactor-" plus any ending. Tests take the list before an operation and compare it
// afterwards, which shows that the operation removed its own scratch folder whether it succeeded
// or failed.
QStringList scratchFolders(const QString &kind)
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("Quelbo-") + kind + QStringLiteral("-*")}, QDir::Dirs);
}

// Plays the Helper's buffered run by really running the code with the
// system's Python in the project folder.
FakeHelper::Response runWithSystemPython(const FakeHelper::Request &request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // The script lies outside the project, so the project folder gains no extra file, and the
    // scratch folder goes away with this function. Python puts the script's own folder first on
    // its import path, so here the project is the working directory but not the first import
    // folder.
    QTemporaryDir scratch;
    const QString script = scratch.path() + QStringLiteral("/run.py");
    writeFile(script, body.value(QStringLiteral("code")).toString().toUtf8());
    QProcess python;
    python.setWorkingDirectory(body.value(QStringLiteral("projectPath")).toString());
    python.start(QStringLiteral("/usr/bin/python3.11"), {script});
    python.waitForFinished(60000);
    const int code = python.exitCode();
    // A failing program is still a 200 reply: "ok" and "exitCode" carry the failure, so the client
    // sees a completed run and not a failed request.
    return {200, json({{"ok", code == 0},
                       {"exitCode", code},
                       {"stdout", QString::fromUtf8(python.readAllStandardOutput())},
                       {"stderr", QString::fromUtf8(python.readAllStandardError())}})};
}

} // namespace

// Each test gets its own project folder, fake server and client, while the embedded interpreter is
// one per process and is shared by whatever tests run in it. Tests that change interpreter state
// must therefore rely on the executor to restore it.
class ToolExecutorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startedRuntime();
        // A fatal failure here keeps the test body from running, so no test works with a client
        // whose server did not start.
        ASSERT_TRUE(fake.start());
        client = makeFakeHelperClient(fake);
        // The record of primed analyses is held outside the client, so a new client alone does not
        // clear it. Without this reset an earlier test could leave a key behind and change how
        // many priming requests a later one sees.
        Tools::resetPrimedAnalysisKeys();
        project = dir.path();
    }

    // The status route answers 200 with "ok" true in both cases, and only "authenticated" differs.
    // An unusable Helper is thus one that responds but has not accepted the client, not one that
    // is silent.
    void helperUsable(bool usable)
    {
        fake.route(QStringLiteral("GET"), QStringLiteral("/v1/status"),
                   FakeHelper::Response{200, json({{"ok", true}, {"authenticated", usable}, {"version", "9.9.9"}})});
    }
    // Picks the requests whose path matches exactly, in recorded order. This keeps status checks
    // out of the counts, since those arrive on a path of their own.
    QList<FakeHelper::Request> sent(const QString &path) const
    {
        QList<FakeHelper::Request> matching;
        for (const auto &request : fake.requests())
            if (request.path == path)
                matching.append(request);
        return matching;
    }
    // Returns the full path, so a test can pass it on as a target or rewrite the file later with
    // writeFile.
    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = project + QLatin1Char('/') + name;
        writeFile(path, text);
        return path;
    }
    template <typename T>
    T await(QFuture<T> future)
    {
        return awaitResult(std::move(future), 180000);
    }
    // The blocking operations run off the main thread, as the Tasks do.
    template <typename F>
    auto offMain(F function)
    {
        // The function runs on a pool thread while this thread waits in await, so lambdas that
        // capture by reference still reach the test's live locals.
        return await(QtConcurrent::run(function));
    }

    // Declared before the client because members are destroyed in reverse order: the client goes
    // first, while its server still exists.
    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client;
    QTemporaryDir dir;
    QString project;
};

// --- Module runner ---------------------------------------------------------------

TEST(ModuleRunnerOutput, ExitCodeMarker)
{
    struct Case {
        const char *stdoutText;
        const char *stderrText;
        int exitCode;
        const char *shown;
    };
    // The code comes from the last line that starts with the marker, and that line is cut before
    // the text is trimmed. With no such line, text on stderr such as "Traceback" gives 1.
    // 99999999999 is beyond a 32-bit int (at most 2147483647), so its line is still removed but
    // the code falls back to 1 because stderr holds "err". In "x __QUELBO_EXIT_CODE__=5" the
    // marker is not at the line's start, so it stays as ordinary output.
    const Case cases[] = {
        {"  hello\n__QUELBO_EXIT_CODE__=0\n", "", 0, "hello"},
        {"__QUELBO_EXIT_CODE__=3\n", "", 3, ""},
        {"out\n__QUELBO_EXIT_CODE__=-1\n", "", -1, "out"},
        // The module printed a line of the same form; the runner's own last line wins.
        {"__QUELBO_EXIT_CODE__=7\nmid\n__QUELBO_EXIT_CODE__=0\n", "", 0, "__QUELBO_EXIT_CODE__=7\nmid"},
        {"cut short", "Traceback", 1, "cut short"},
        {"cut short", "", 0, "cut short"},
        {"__QUELBO_EXIT_CODE__=99999999999\n", "err", 1, ""},
        {"x __QUELBO_EXIT_CODE__=5\n", "", 0, "x __QUELBO_EXIT_CODE__=5"},
    };
    for (const Case &c : cases) {
        const auto output = Tools::processOutputFromCapture(QString::fromUtf8(c.stdoutText), QString::fromUtf8(c.stderrText));
        EXPECT_EQ(output.exitCode, c.exitCode) << c.stdoutText;
        EXPECT_EQ(output.stdoutText, QString::fromUtf8(c.shown)) << c.stdoutText;
        EXPECT_EQ(output.stderrText, QString::fromUtf8(c.stderrText));
    }
}

// Each module gets the same two arguments. "a b" must arrive as one argument despite its space,
// and "-c" must reach the module instead of being read as an interpreter option.
TEST_F(ToolExecutorTest, ModuleExitsAndErrors)
{
    file(QStringLiteral("ends.py"), "print('  done  ')\n");
    file(QStringLiteral("three.py"), "import sys\nprint('x')\nsys.exit(3)\n");
    file(QStringLiteral("message.py"), "import sys\nsys.exit('bad input')\n");
    file(QStringLiteral("none.py"), "import sys\nsys.exit(None)\n");
    file(QStringLiteral("negative.py"), "import sys\nsys.exit(-1)\n");
    file(QStringLiteral("raises.py"), "raise ValueError('boom')\n");
    file(QStringLiteral("args.py"), "import sys, os\nprint(sys.argv[1:], os.getcwd())\n");
    struct Case {
        const char *module;
        int exitCode;
        QString stdoutText;
        const char *inStderr;
    };
    // Python's own rules for sys.exit apply: a string goes to stderr and gives 1, and None gives
    // 0. The -1 comes back as -1, where a process status on Linux would show 255. Output is
    // trimmed, so "  done  " is expected as "done". The folder is compared in canonical form
    // because os.getcwd() gives a path with symbolic links resolved.
    const QList<Case> cases{
        {"ends", 0, QStringLiteral("done"), ""},
        {"three", 3, QStringLiteral("x"), ""},
        {"message", 1, QString(), "bad input"},
        {"none", 0, QString(), ""},
        {"negative", -1, QString(), ""},
        {"raises", 1, QString(), "ValueError: boom"},
        {"args", 0, QStringLiteral("['a b', '-c'] ") + QFileInfo(project).canonicalFilePath(), ""},
    };
    // The "args" module reports the project as its working directory, so the run does change
    // directory somewhere. This process must still be where it was after all the runs.
    const QString cwdBefore = QDir::currentPath();
    for (const Case &c : cases) {
        auto output = offMain([&] {
            return Tools::runModule(QString::fromUtf8(c.module), {QStringLiteral("a b"), QStringLiteral("-c")}, project, true);
        });
        ASSERT_TRUE(output) << c.module << ": " << output.error().message.toStdString();
        EXPECT_EQ(output->exitCode, c.exitCode) << c.module;
        EXPECT_EQ(output->stdoutText, c.stdoutText) << c.module;
        EXPECT_TRUE(output->stderrText.contains(QString::fromUtf8(c.inStderr))) << c.module << output->stderrText.toStdString();
    }
    EXPECT_EQ(QDir::currentPath(), cwdBefore);
}

TEST_F(ToolExecutorTest, ImportPathAndInterpreterStateAreRestored)
{
    // A project module shadowing a standard-library one, importing a helper of its own.
    file(QStringLiteral("this.py"), "import shadow_helper\nprint('project this')\n");
    file(QStringLiteral("shadow_helper.py"), "VALUE = 1\n");
    // The last argument decides whether the project folder is searched ahead of the standard
    // library. With true the name `this` finds the project's file, and its own import of
    // shadow_helper resolves in the same folder.
    auto shadowed = offMain([&] { return Tools::runModule(QStringLiteral("this"), {}, project, true); });
    ASSERT_TRUE(shadowed) << shadowed.error().message.toStdString();
    EXPECT_EQ(shadowed->stdoutText, QStringLiteral("project this"));
    // Same name, without the project in front: the standard library's `this` prints its poem.
    // Coming second, it also shows that the project's `this` from the run before is not used
    // again.
    auto standard = offMain([&] { return Tools::runModule(QStringLiteral("this"), {}, project, false); });
    ASSERT_TRUE(standard) << standard.error().message.toStdString();
    EXPECT_TRUE(standard->stdoutText.startsWith(QStringLiteral("The Zen of Python"))) << standard->stdoutText.toStdString();

    // Two probes see the same interpreter state: nothing leaks from the runs between them.
    const QString probe = QStringLiteral(
        "import sys, os\nprint(len(sys.path), repr(sys.argv), os.getcwd(), 'shadow_helper' in sys.modules)\n");
    // The probe prints the length of sys.path, the arguments, the working directory and whether
    // shadow_helper is loaded, so an entry, argument or module left behind changes its text.
    auto before = offMain([&] { return Tools::runScript(probe, 60); });
    auto imported = offMain([&] { return Tools::runModule(QStringLiteral("this"), {QStringLiteral("x")}, project, true); });
    // The second run between the probes ends by SystemExit after an import, so the clean-up is
    // tested on the failing path as well as on the normal one.
    file(QStringLiteral("fails.py"), "import shadow_helper\nraise SystemExit(4)\n");
    auto failing = offMain([&] { return Tools::runModule(QStringLiteral("fails"), {}, project, true); });
    auto after = offMain([&] { return Tools::runScript(probe, 60); });
    ASSERT_TRUE(before && imported && failing && after);
    EXPECT_EQ(failing->exitCode, 4);
    EXPECT_EQ(before->stdoutText, after->stdoutText);
    // Equality alone would not be enough. A project run had already imported shadow_helper before
    // the first probe, so a leak could print True in both. The last word must therefore be False.
    EXPECT_TRUE(after->stdoutText.endsWith(QStringLiteral("False"))) << "the project's module stayed imported";
}

TEST_F(ToolExecutorTest, OverrunIsInterruptedAndReported)
{
    // The script never ends by itself, so only the limit of one second can finish this call.
    auto output = offMain([] { return Tools::runScript(QStringLiteral("while True:\n    pass\n"), 1); });
    ASSERT_FALSE(output);
    // The error has two layers: `code` is the executor's own kind, while domain and domainCode
    // name the embedded interpreter as the source. The message repeats the limit that was passed
    // in, here 1s.
    EXPECT_EQ(output.error().code, QuelboProjectToolErrorCode::embeddedTimedOut);
    EXPECT_EQ(output.error().domain(), QStringLiteral("QuelboEmbeddedPython"));
    EXPECT_EQ(output.error().domainCode, 2);
    EXPECT_EQ(output.error().message, QStringLiteral("The embedded Python interpreter did not answer within 1s."));
    // The loop was interrupted: the interpreter takes the next run.
    ASSERT_TRUE(spinUntil([] { return !QuelboEmbeddedPython::shared().hasLiveWorker(); }, 30000));
    // Started only after hasLiveWorker has turned false, because the error above tells that the
    // limit passed, not that the worker has ended.
    auto next = offMain([] { return Tools::runScript(QStringLiteral("print('free')\n"), 60); });
    ASSERT_TRUE(next) << next.error().message.toStdString();
    EXPECT_EQ(next->stdoutText, QStringLiteral("free"));
}

// --- Project tasks ----------------------------------------------------------------

TEST_F(ToolExecutorTest, LocalTestTaskSeesTheEditedTest)
{
    // A missing tool fails the test where a skip would let an incomplete set-up pass unnoticed.
    if (!QuelboToolchain::isAvailable(QuelboToolchainCapability::test))
        GTEST_FAIL() << "the set-up installs this, yet: no pytest in the toolchain";
    helperUsable(false);
    file(QStringLiteral("calc.py"), "def add(a, b):\n    return a + b\n");
    const QString test = file(QStringLiteral("test_calc.py"),
                              "from calc import add\n\ndef test_passes():\n    assert add(1, 2) == 3\n\n"
                              "def test_fails():\n    assert add(2, 2) == 5\n");
    // "-p no:cacheprovider" turns off pytest's cache plugin, so the run leaves no cache folder in
    // the project and the second run cannot draw on results of the first.
    auto first = await(Tools::runProjectTask(*client, QuelboProjectTask::test, project, {QStringLiteral("-p"), QStringLiteral("no:cacheprovider")}, true, std::nullopt));
    ASSERT_TRUE(first) << first.error().message.toStdString();
    // The future succeeds although a test fails: a red test run is a completed task with `ok`
    // false and pytest's exit code 1. An error result is kept for a task that could not be carried
    // out.
    EXPECT_FALSE(first->ok);
    EXPECT_EQ(first->exitCode, 1);
    EXPECT_TRUE(first->stdoutText.contains(QStringLiteral("1 failed, 1 passed"))) << first->stdoutText.toStdString();
    EXPECT_EQ(first->pythonExecutable, QStringLiteral("Bundled Python 3.11"));
    // The marker line is how the runner passes on the exit code, so it must be cut from the text
    // that the user sees.
    EXPECT_FALSE(first->stdoutText.contains(QStringLiteral("__QUELBO_EXIT_CODE__")));

    // Both the test and the module it imports change; a different size keeps
    // the bytecode caches honest even within the same second.
    writeFile(test, "from calc import add\n\ndef test_passes():\n    assert add(1, 2) == 3\n\n"
                    "def test_fixed():\n    assert add(2, 2) == 4  # fixed\n");
    writeFile(project + QStringLiteral("/calc.py"), "def add(a, b):\n    return b + a  # swapped\n");
    // Both runs take place in the same test process. An old copy of the test module would bring
    // back test_fails and exit code 1, so "2 passed" shows that the edited text was read.
    auto second = await(Tools::runProjectTask(*client, QuelboProjectTask::test, project, {QStringLiteral("-p"), QStringLiteral("no:cacheprovider")}, true, std::nullopt));
    ASSERT_TRUE(second) << second.error().message.toStdString();
    EXPECT_TRUE(second->ok) << second->stdoutText.toStdString();
    EXPECT_EQ(second->exitCode, 0);
    EXPECT_TRUE(second->stdoutText.contains(QStringLiteral("2 passed"))) << second->stdoutText.toStdString();
}

TEST_F(ToolExecutorTest, LocalCompileAndAnalyzeTasks)
{
    helperUsable(false);
    file(QStringLiteral("good.py"), "x = 1\n");
    auto clean = await(Tools::runProjectTask(*client, QuelboProjectTask::compile, project, {}, true, std::nullopt));
    ASSERT_TRUE(clean) << clean.error().message.toStdString();
    EXPECT_TRUE(clean->ok) << clean->stdoutText.toStdString() << clean->stderrText.toStdString();

    file(QStringLiteral("bad.py"), "def broken(:\n");
    // A file the exclusion pattern skips would fail too if it were compiled.
    file(QStringLiteral(".venv/skipped.py"), "def also_broken(:\n");
    // bad.py alone must cause the failure. The broken file under .venv is there to show that the
    // skipping works: if it were compiled, its name would turn up in the output.
    auto broken = await(Tools::runProjectTask(*client, QuelboProjectTask::compile, project, {}, true, std::nullopt));
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->ok);
    EXPECT_EQ(broken->exitCode, 1);
    // Both streams are joined so that the checks hold whichever of them names the file.
    const QString compileOutput = broken->stdoutText + broken->stderrText;
    EXPECT_TRUE(compileOutput.contains(QStringLiteral("bad.py"))) << compileOutput.toStdString();
    EXPECT_FALSE(compileOutput.contains(QStringLiteral("skipped.py"))) << compileOutput.toStdString();

    if (!QuelboToolchain::isAvailable(QuelboToolchainCapability::analyze))
        GTEST_FAIL() << "the set-up installs this, yet: no node or Pyright in the toolchain";
    // The files with syntax errors go first, as the analysis would mark them too and the lists
    // below would no longer show only the two findings of interest.
    QFile::remove(project + QStringLiteral("/bad.py"));
    QDir(project + QStringLiteral("/.venv")).removeRecursively();
    file(QStringLiteral("typed.py"), "value: int = 'text'\n");
    file(QStringLiteral("undefined.py"), "print(not_defined)\n");
    // The files each check marks: without the project's own configuration
    // only what is certain, with one what it asks for.
    const auto markedFiles = [&] {
        // Runs the analysis and returns the names of the marked files. A file is added once for
        // each diagnostic, so two findings in one file would list it twice; each of the sample
        // files is expected to give exactly one.
        auto analyzed = await(Tools::runProjectTask(*client, QuelboProjectTask::analyze, project, {}, true, std::nullopt));
        EXPECT_TRUE(analyzed) << analyzed.error().message.toStdString();
        // The check and return are written out because a fatal assertion can be used only in a
        // function that returns void, and this lambda returns a list.
        if (!analyzed)
            return QStringList{};
        EXPECT_FALSE(analyzed->ok);
        EXPECT_EQ(analyzed->pythonExecutable, QStringLiteral("Bundled Python 3.11"));
        const QJsonObject report = QJsonDocument::fromJson(analyzed->stdoutText.toUtf8()).object();
        QStringList marked;
        for (const QJsonValue &d : report.value(QStringLiteral("generalDiagnostics")).toArray())
            marked.append(QFileInfo(d[QStringLiteral("file")].toString()).fileName());
        // Sorting makes the comparison independent of the order in which the analyzer reports
        // files.
        marked.sort();
        return marked;
    };
    // The undefined name is reported, while assigning a text to an int in typed.py is not, as the
    // project has no configuration yet.
    EXPECT_EQ(markedFiles(), QStringList{QStringLiteral("undefined.py")});
    // The configuration sets no option. Its presence alone lets the type mismatch in typed.py
    // through to the report.
    file(QStringLiteral("pyrightconfig.json"), "{}\n");
    EXPECT_EQ(markedFiles(), (QStringList{QStringLiteral("typed.py"), QStringLiteral("undefined.py")}));
}

TEST_F(ToolExecutorTest, CustomInterpreterWithoutHelperIsRefused)
{
    helperUsable(false);
    // The given interpreter is the only thing that differs from the compile task that works
    // locally with no Helper. A chosen interpreter is thus never swapped silently for the bundled
    // one; the task ends with the Helper's unavailable error.
    auto result = await(Tools::runProjectTask(*client, QuelboProjectTask::compile, project, {}, true, QStringLiteral("/usr/bin/python3")));
    ASSERT_FALSE(result);
    ASSERT_TRUE(result.error().helperError);
    EXPECT_EQ(result.error().helperError->code, QuelboExternalHelperErrorCode::unavailable);
    EXPECT_EQ(result.error().message, QStringLiteral("Quelbo Helper is not running"));
}

TEST_F(ToolExecutorTest, LocalRuffTaskNeedsTheRuffExecutable)
{
    helperUsable(false);
    auto result = await(Tools::runProjectTask(*client, QuelboProjectTask::ruff, project, {}, true, std::nullopt));
    ASSERT_FALSE(result);
    if (QuelboToolchain::isAvailable(QuelboToolchainCapability::lint))
        GTEST_SKIP() << "this toolchain has ruff";
    // A missing executable is reported as an error of the toolchain, not as a finished task with
    // `ok` false, and the text is the one the toolchain gives for its lint capability.
    EXPECT_EQ(result.error().domain(), QStringLiteral("QuelboBundledToolchain"));
    EXPECT_EQ(result.error().domainCode, 1);
    EXPECT_EQ(result.error().message, QuelboToolchain::unavailableMessage(QuelboToolchainCapability::lint));
}

TEST_F(ToolExecutorTest, HelperTasksGetOnlyTheUsersArgumentsAndAnalyzeIsPrimedOnce)
{
    helperUsable(true);
    // Captured by reference below, so the count carries over from one request to the next.
    int primingFailures = 1;
    fake.route(QStringLiteral("POST"), QStringLiteral("/v1/project/task"), [&](const FakeHelper::Request &request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // The counter moves only for a "--version" request, because && stops at the first false
        // part. The first such request sees 1 and gets the 500; the second sees 0 and gets the
        // normal reply.
        if (body.value(QStringLiteral("arguments")).toArray() == QJsonArray{QStringLiteral("--version")} && primingFailures-- > 0)
            return FakeHelper::Response{500, json({{"ok", false}, {"stderr", "not yet"}})};
        return FakeHelper::Response{200, json({{"ok", true}, {"exitCode", 0}, {"stdout", "done"}, {"stderr", ""},
                                               {"pythonExecutable", "/venv/bin/python"}})};
    });
    const auto bodies = [&] {
        QList<QJsonObject> out;
        for (const auto &request : sent(QStringLiteral("/v1/project/task")))
            out.append(QJsonDocument::fromJson(request.body).object());
        return out;
    };

    // mypy is sent once, with no priming request before it, and with an empty argument list
    // because the user gave none.
    auto mypy = await(Tools::runProjectTask(*client, QuelboProjectTask::mypy, project, {}, true, std::nullopt));
    ASSERT_TRUE(mypy) << mypy.error().message.toStdString();
    EXPECT_EQ(mypy->stdoutText, QStringLiteral("done"));
    EXPECT_EQ(mypy->pythonExecutable, QStringLiteral("/venv/bin/python"));
    ASSERT_EQ(bodies().size(), 1);
    EXPECT_EQ(bodies()[0].value(QStringLiteral("task")).toString(), QStringLiteral("mypy"));
    EXPECT_EQ(bodies()[0].value(QStringLiteral("arguments")).toArray(), QJsonArray{});

    // Failed priming, then the task; the next analyze primes again, the third does not.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(await(Tools::runProjectTask(*client, QuelboProjectTask::analyze, project, {QStringLiteral("src")}, true, std::nullopt)));
    // Each request is reduced to its task and first argument, which tells a priming call from the
    // real one. The mypy request at index 0 is left out, and the others each have an argument, so
    // first() has something to return.
    QStringList shapes;
    for (const QJsonObject &body : bodies().mid(1))
        shapes.append(body.value(QStringLiteral("task")).toString() + QLatin1Char(' ')
                      + body.value(QStringLiteral("arguments")).toArray().first().toString());
    // Three calls make five requests. Round one primes, fails and still runs the task; round two
    // primes again because a failure is not remembered as done; round three goes straight to the
    // task.
    EXPECT_EQ(shapes, (QStringList{QStringLiteral("analyze --version"), QStringLiteral("analyze src"),
                                   QStringLiteral("analyze --version"), QStringLiteral("analyze src"),
                                   QStringLiteral("analyze src")}));
}

// --- Coverage ---------------------------------------------------------------------

TEST_F(ToolExecutorTest, CoverageHonoursTheOmitSettings)
{
    if (!QuelboToolchain::isAvailable(QuelboToolchainCapability::coverage))
        GTEST_FAIL() << "the set-up installs this, yet: no coverage in the toolchain";
    helperUsable(false);
    file(QStringLiteral("shapes.py"), "def area(w, h):\n    return w * h\n\ndef unused():\n    return 0\n");
    file(QStringLiteral("build/generated.py"), "VALUE = 1\n");
    file(QStringLiteral(".venv/lib/vendored.py"), "VALUE = 2\n");
    // The test file puts both excluded folders on the import path and imports from them. Their
    // modules really run, so their absence from the report is due to the omit settings and not to
    // their never being loaded.
    file(QStringLiteral("test_shapes.py"),
         "import sys, os\nsys.path.insert(0, os.path.join(os.path.dirname(__file__), 'build'))\n"
         "sys.path.insert(0, os.path.join(os.path.dirname(__file__), '.venv', 'lib'))\n"
         "import generated, vendored\nfrom shapes import area\n\ndef test_area():\n    assert area(2, 3) == 6\n");

    // No file is named here, yet the run goes ahead because the flag after it is true; the
    // project's test is what gets measured.
    auto result = await(Tools::runCoverage(*client, project, std::nullopt, true, std::nullopt));
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->exitCode, 0) << result->output.toStdString();
    EXPECT_TRUE(result->output.contains(QStringLiteral("shapes.py"))) << result->output.toStdString();
    EXPECT_FALSE(result->output.contains(QStringLiteral("generated.py"))) << result->output.toStdString();
    EXPECT_FALSE(result->output.contains(QStringLiteral("vendored.py")));
    EXPECT_FALSE(result->output.contains(QStringLiteral("__QUELBO_EXIT_CODE__")));
    // At most one blank line may separate the parts of the joined output.
    EXPECT_FALSE(result->output.contains(QStringLiteral("\n\n\n")));
    EXPECT_EQ(result->pythonExecutable, QStringLiteral("Bundled Python 3.11"));
    ASSERT_TRUE(result->coverageJSON);
    // The JSON report keeps its data under "files", keyed by paths relative to the project, which
    // is why the prefix checks below can use "build/" and ".venv/".
    const QJsonObject files = QJsonDocument::fromJson(result->coverageJSON->toUtf8()).object().value(QStringLiteral("files")).toObject();
    EXPECT_TRUE(files.contains(QStringLiteral("shapes.py"))) << result->coverageJSON->toStdString();
    for (const QString &name : files.keys()) {
        EXPECT_FALSE(name.startsWith(QStringLiteral("build/")) || name.startsWith(QStringLiteral(".venv/"))) << name.toStdString();
    }
    // The whole coverage run stayed local, as the Helper was not usable.
    EXPECT_TRUE(sent(QStringLiteral("/v1/project/coverage")).isEmpty());
}

TEST_F(ToolExecutorTest, CoverageOfNothingAsksForAFileFirst)
{
    helperUsable(false);
    if (!QuelboToolchain::isAvailable(QuelboToolchainCapability::coverage))
        GTEST_FAIL() << "the set-up installs this, yet: no coverage in the toolchain";
    auto result = await(Tools::runCoverage(*client, project, std::nullopt, false, std::nullopt));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("Open a Python file before running coverage."));
    // Coverage writes its data to .coverage, so the file's absence shows that the request was
    // turned down before anything was run.
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("/.coverage"))) << "a module ran";
}

TEST_F(ToolExecutorTest, CoverageGoesToAUsableHelperWithoutLocalFallback)
{
    helperUsable(true);
    // The Helper answers its status check as usable and then fails the coverage call itself, which
    // is the case where a fallback to the local toolchain could hide the error.
    fake.route(QStringLiteral("POST"), QStringLiteral("/v1/project/coverage"), FakeHelper::Response{500, json({{"ok", false}, {"stderr", "no"}})});
    auto result = await(Tools::runCoverage(*client, project, project + QStringLiteral("/a.py"), false, std::nullopt));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, QuelboProjectToolErrorCode::helperFailed);
    // Status checks alone would make the two counts equal. A higher total means that a request
    // beyond them reached the Helper.
    EXPECT_GT(fake.requests().size(), sent(QStringLiteral("/v1/status")).size()) << "the Helper was not asked";
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("/.coverage")));
}

// --- Buffer transforms --------------------------------------------------------------

TEST_F(ToolExecutorTest, ExtractVariableReturnsNewTextAndLeavesTheFileAlone)
{
    if (!QuelboToolchain::isAvailable(QuelboToolchainCapability::refactor))
        GTEST_FAIL() << "the set-up installs this, yet: no rope in the toolchain";
    // The file's text differs from the editor's on purpose: a result built from the disk would
    // lack the `1 + 2 * 3` expression, and a write to the file would show in the later comparison.
    const QByteArray onDisk = "def f():\n    return 0\n";
    const QString path = file(QStringLiteral("shapes.py"), onDisk);
    // The editor's text (unsaved) with a non-BMP character before the selection:
    // offsets are UTF-16 units, as the editor counts them.
    const QString text = QStringLiteral("def f():\n    s = '\U0001F600'\n    return 1 + 2 * 3\n");
    // The emoji takes two UTF-16 units, so "2 * 3" starts at 37 here but at 36 when counted in
    // Python's code points. Passed on without conversion, the offset would select " * 3" and the
    // line break after it.
    const int start = text.indexOf(QStringLiteral("2 * 3"));
    const QStringList before = scratchFolders(QStringLiteral("refactor"));

    auto result = await(Tools::extractWithRope(text, start, 5, path, false, QStringLiteral("product")));
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->toolLabel, QStringLiteral("bundled Rope"));
    EXPECT_EQ(result->text, QStringLiteral("def f():\n    s = '\U0001F600'\n    product = 2 * 3\n    return 1 + product\n"));
    EXPECT_EQ(readFile(path), onDisk);
    EXPECT_EQ(scratchFolders(QStringLiteral("refactor")), before);

    // The first three characters are the keyword "def", which is no expression or statement that
    // could be extracted, so the refactoring must refuse. The scratch folder has to go on this
    // path too.
    auto failed = await(Tools::extractWithRope(text, 0, 3, path, true, QStringLiteral("m")));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().domain(), QStringLiteral("QuelboRopeRefactor"));
    EXPECT_NE(failed.error().domainCode, 0);
    EXPECT_FALSE(failed.error().message.isEmpty());
    EXPECT_EQ(scratchFolders(QStringLiteral("refactor")), before);
}

TEST_F(ToolExecutorTest, RuffModesAreUnavailableEvenWithAUsableHelper)
{
    if (QuelboToolchain::executablePath(QStringLiteral("ruff")))
        GTEST_SKIP() << "this toolchain has ruff";
    // A usable Helper makes no difference: the missing executable is reported first, and no task
    // is sent to the Helper for either mode.
    helperUsable(true);
    for (bool imports : {false, true}) {
        auto result = await(Tools::transformWithRuff(*client, QStringLiteral("x=1\n"), project + QStringLiteral("/a.py"), project, imports, std::nullopt));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain(), QStringLiteral("QuelboBundledToolchain"));
        // The flag selects the capability, and with it the wording: sorting imports and formatting
        // each have a message of their own.
        EXPECT_EQ(result.error().message, QuelboToolchain::unavailableMessage(
                                              imports ? QuelboToolchainCapability::imports : QuelboToolchainCapability::format));
    }
    EXPECT_TRUE(sent(QStringLiteral("/v1/project/task")).isEmpty());
}

TEST_F(ToolExecutorTest, ReformatAndOptimizeImportsWithTheToolchain)
{
    if (!QuelboToolchain::isAvailable(QuelboToolchainCapability::format)
        || !QuelboToolchain::isAvailable(QuelboToolchainCapability::imports))
        GTEST_FAIL() << "the set-up installs this, yet: no black or isort in the toolchain";
    const QByteArray onDisk = "original = True\n";
    // The path tells the formatter which file the text belongs to. Its content is never the input
    // here, and it must be unchanged after all three calls, the failing one included.
    const QString path = file(QStringLiteral("messy.py"), onDisk);
    const QStringList before = scratchFolders(QStringLiteral("format"));

    // With the last flag false the text goes to Black, which evens out the spacing, indents by
    // four and puts two blank lines before the function. With true, as below, the imports are
    // sorted.
    auto formatted = await(Tools::formatWithToolchain(QStringLiteral("x=[1,2 ,3]\ndef f( a ):\n  return a\n"), path, project, false));
    ASSERT_TRUE(formatted) << formatted.error().message.toStdString();
    EXPECT_EQ(formatted->text, QStringLiteral("x = [1, 2, 3]\n\n\ndef f(a):\n    return a\n"));
    EXPECT_EQ(formatted->toolLabel, QStringLiteral("bundled Black"));

    auto sorted = await(Tools::formatWithToolchain(QStringLiteral("import sys\nimport os\n\nprint(os, sys)\n"), path, project, true));
    ASSERT_TRUE(sorted) << sorted.error().message.toStdString();
    EXPECT_EQ(sorted->text, QStringLiteral("import os\nimport sys\n\nprint(os, sys)\n"));

    auto broken = await(Tools::formatWithToolchain(QStringLiteral("def (:\n"), path, project, false));
    ASSERT_FALSE(broken);
    // Text that cannot be parsed gives an error with the formatter's own message, so the caller
    // gets no half-formatted text to put in the editor.
    EXPECT_EQ(broken.error().code, QuelboProjectToolErrorCode::formatterFailed);
    EXPECT_TRUE(broken.error().message.contains(QStringLiteral("cannot format"))) << broken.error().message.toStdString();

    EXPECT_EQ(readFile(path), onDisk);
    EXPECT_EQ(scratchFolders(QStringLiteral("format")), before);
}

// --- Profiler ---------------------------------------------------------------------

TEST_F(ToolExecutorTest, ProfilerReportsRowsOutputAndExitCode)
{
    // The profiler runs its program through the Helper's run route, so the fake has to execute the
    // code for there to be a real report to parse.
    fake.route(QStringLiteral("POST"), QStringLiteral("/v1/python/run"), runWithSystemPython);
    // The atexit line prints after the report and so must not appear in the output. The function
    // name has non-ASCII letters, which have to survive the trip through JSON and the process's
    // output. The error at the end checks that a failing program still yields its profile.
    const QString target = file(QStringLiteral("work.py"),
                                "import atexit, sys\n"
                                "atexit.register(lambda: print('after the report'))\n"
                                "def größe(n):\n    return sum(range(n))\n"
                                "print('result', größe(10), sys.argv[1:])\n"
                                "raise RuntimeError('late failure')\n");
    QuelboRunConfiguration configuration;
    configuration.arguments = {QStringLiteral("--fast")};
    // A folder of blanks only must not stop the run from starting.
    configuration.workingDirectoryPath = QStringLiteral("   ");

    auto result = await(Tools::runProfiler(*client, project, target, configuration, std::nullopt));
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->exitCode, 1);
    // range(10) adds up to 45, and the list shows that the configured argument reached the program
    // without the script's own name.
    EXPECT_TRUE(result->output.startsWith(QStringLiteral("result 45 ['--fast']"))) << result->output.toStdString();
    EXPECT_TRUE(result->output.contains(QStringLiteral("RuntimeError: late failure")));
    EXPECT_FALSE(result->output.contains(QStringLiteral("after the report")));
    EXPECT_GT(result->totalCalls, 0);
    const auto row = std::find_if(result->entries.begin(), result->entries.end(),
                                  [](const QuelboProfilerEntry &e) { return e.function == QStringLiteral("größe"); });
    // Fatal because the lines below dereference the iterator.
    ASSERT_NE(row, result->entries.end());
    EXPECT_EQ(row->calls, 1);
    // The function is on the third line of the target. Together with the file check this shows
    // that rows refer to the user's source and not to the wrapper that runs it.
    EXPECT_EQ(row->line, 3);
    EXPECT_EQ(row->file, target);

    // The Helper is sent the profiling wrapper under a name of its own, so the request must not
    // point to a script inside the project.
    const QJsonObject body = QJsonDocument::fromJson(sent(QStringLiteral("/v1/python/run")).last().body).object();
    EXPECT_EQ(body.value(QStringLiteral("filename")).toString(), QStringLiteral("quelbo_profiler.py"));
    EXPECT_FALSE(body.contains(QStringLiteral("scriptRelativePath")));

    writeFile(target, "import sys\nsys.exit(2)\n");
    auto exited = await(Tools::runProfiler(*client, project, target, configuration, std::nullopt));
    ASSERT_TRUE(exited);
    EXPECT_EQ(exited->exitCode, 2);
}

TEST_F(ToolExecutorTest, SystemExitEndsWithTheInterpretersOwnStatusEverywhere)
{
    // A run, a module run and a profiled run share one reading of SystemExit:
    // each gives the status python3.11 itself exits with.
    fake.route(QStringLiteral("POST"), QStringLiteral("/v1/python/run"), runWithSystemPython);
    const char *const codes[] = {"", "3", "'bad input'", "''", "0"};
    for (const char *code : codes) {
        SCOPED_TRACE(code);
        const QString target = file(QStringLiteral("ends.py"), QByteArray("raise SystemExit(") + code + ")\n");
        // The system's interpreter supplies the expected status and message, so no exit code is
        // written by hand. For example, 'bad input' gives status 1 and that text on stderr.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3.11"), {target});
        ASSERT_TRUE(python.waitForFinished(60000));
        const QString message = QString::fromUtf8(python.readAllStandardError());

        auto run = await(QuelboEmbeddedPython::shared().runCode(QString::fromUtf8(readFile(target)), false, target,
                                                                 std::nullopt, false, {}, {}));
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitStatus, python.exitCode());
        // Compared in full, line break included, so a traceback or any other added line would fail
        // the check.
        EXPECT_EQ(run->stderrText, message);

        auto module = offMain([&] { return Tools::runModule(QStringLiteral("ends"), {}, project, true); });
        ASSERT_TRUE(module) << module.error().message.toStdString();
        EXPECT_EQ(module->exitCode, python.exitCode());
        EXPECT_EQ(module->stderrText, message);

        auto profiled = await(Tools::runProfiler(*client, project, target, {}, std::nullopt));
        ASSERT_TRUE(profiled) << profiled.error().message.toStdString();
        EXPECT_EQ(profiled->exitCode, python.exitCode());
        // The profiler returns its output trimmed, so the message loses its final line break
        // before the comparison.
        EXPECT_EQ(profiled->output, message.trimmed());
    }
}

TEST(ProfilerReport, WithoutAReport)
{
    struct Case {
        const char *stdoutText;
        const char *stderrText;
        const char *message;
    };
    // Text that lacks a complete report becomes the error message itself. "partial" and the stderr
    // line are joined by a line break, and a begin marker with no end marker is kept as plain
    // text.
    for (const Case &c : {Case{"", "", "The profiler did not return a report."},
                          Case{"partial", "Python exited with code 1.", "partial\nPython exited with code 1."},
                          Case{"__QUELBO_PROFILE_BEGIN__{}", "", "__QUELBO_PROFILE_BEGIN__{}"}}) {
        auto result = Tools::profilerResult(QString::fromUtf8(c.stdoutText), QString::fromUtf8(c.stderrText));
        ASSERT_FALSE(result);
        ASSERT_TRUE(result.error().helperError);
        EXPECT_EQ(result.error().helperError->code, QuelboExternalHelperErrorCode::installFailed);
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
    }
    // Both markers are present and the JSON is valid, but it holds nothing besides the duration.
    // That counts as a report that cannot be decoded, a different error from having no report.
    auto malformed = Tools::profilerResult(QStringLiteral("__QUELBO_PROFILE_BEGIN__{\"duration\":1}__QUELBO_PROFILE_END__"), {});
    ASSERT_FALSE(malformed);
    EXPECT_EQ(malformed.error().code, QuelboProjectToolErrorCode::decodingFailed);
}
