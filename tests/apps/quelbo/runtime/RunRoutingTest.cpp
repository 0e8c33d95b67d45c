// Where the user's code runs: the decision table, the custom interpreter
// messages, and the whole operation with the embedded interpreter.
#include "RuntimeTestSupport.h"

#include "support/TempHome.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using QuelboRunRouting::Place;

// Checks where user code runs, at two levels. The decision tests pass a project context through
// decide(), which calls plan() and then settle() without running the code, and compare the place,
// the failure and the step taken. The later tests call runUserCode() on the runner from
// startedRuntime() and replace the Helper with a bridge, either made of local functions or built
// from a real client. Those bridges refer to objects local to the test, so each such test puts an
// empty bridge back before it returns.
struct Decision {
    std::optional<Place> place;
    std::optional<QuelboUserCodeFailure> failure;
    bool helperAsked = false;
    bool console = false;
};

// result() waits for the plan, whose step then sets the two flags, and settle() turns the plan
// into a place for the given Helper state. No Helper is contacted: helperAsked means only that the
// plan calls for asking. With declared dependencies, input() and no usable Helper, for example,
// the step is askHelper and settle() gives embedded, so helperAsked is true beside an embedded
// place. When plan() itself fails, both flags stay false, which tells a refusal before the Helper
// question from one after it.
Decision decide(const QString &code, const QuelboRunProjectContext &project, bool helperUsable)
{
    Decision d;
    auto plan = QuelboRunRouting::plan(code, project).result();
    if (!plan) {
        d.failure = plan.error();
        return d;
    }
    d.console = plan->step == QuelboRunRouting::Step::embeddedConsole;
    d.helperAsked = plan->step == QuelboRunRouting::Step::askHelper;
    auto place = QuelboRunRouting::settle(*plan, helperUsable);
    if (place)
        d.place = *place;
    else
        d.failure = place.error();
    return d;
}

// Missing parent folders are created first, so a test can name a nested path such as bin/python in
// an empty temporary folder. The file is closed when the function returns, so its bytes can be
// read by then. A failed ASSERT leaves only this function, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(RunRouting, DecisionTable)
{
    QTemporaryDir dir;
    const QString python = dir.path() + "/bin/python";
    // An ordinary file is enough for the custom interpreter path to be accepted here, since
    // decide() never starts it.
    writeFile(python, "#!/bin/sh\n");

    const struct {
        const char *name;
        bool hasRoot;
        bool custom;
        bool usesInput;
        bool requiresHelper;
        bool declaresDependencies;
        bool helperUsable;
        std::optional<Place> place;  // nothing: fails with "Quelbo Helper is not running"
        bool helperAsked;
        // Embedded is reached by three roads that these flags keep apart: without a root both are
        // false, input() without dependencies sets console, and a Helper that was needed but is
        // not usable leaves helperAsked set.
        bool console;
    } cases[] = {
        {"no root", false, false, true, false, false, true, Place::embedded, false, false},
        {"no root, custom", false, true, false, false, false, true, std::nullopt, false, false},
        {"input, no dependencies", true, false, true, false, false, true, Place::embedded, false, true},
        {"input, dependencies, helper", true, false, true, false, true, true, Place::helper, true, false},
        {"input, dependencies, no helper", true, false, true, false, true, false, Place::embedded, true, false},
        {"input, requires helper", true, false, true, true, false, true, Place::helper, true, false},
        {"no input, helper", true, false, false, false, false, true, Place::helper, true, false},
        {"no input, no helper", true, false, false, false, false, false, Place::embedded, true, false},
        {"custom, helper", true, true, true, false, false, true, Place::helper, true, false},
        {"custom, no helper", true, true, true, false, false, false, std::nullopt, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuelboRunProjectContext project;
        project.customInterpreterMode = c.custom;
        // Set in every row, so the rows with custom mode off show that a path alone does not rule
        // out the embedded interpreter.
        project.customInterpreterPath = python;
        if (c.hasRoot)
            project.projectRoot = dir.path();
        project.requiresHelper = [&](const QString &) { return c.requiresHelper; };
        // A ready future carries the row's flag, so the answer does not depend on what the folder
        // holds.
        project.declaresDependencies = [&](const QString &) { return QtFuture::makeReadyFuture(c.declaresDependencies); };
        // This code never calls input(), yet its rows are decided as if it did: the word in the
        // text is enough, and a comment counts.
        const QString code = c.usesInput ? "# input (here only in a comment)\nx = 1" : "print('hi')";
        const Decision d = decide(code, project, c.helperUsable);
        EXPECT_EQ(d.place, c.place);
        if (!c.place) {
            ASSERT_TRUE(d.failure);
            EXPECT_EQ(d.failure->error, QuelboUserCodeError::unavailable);
            EXPECT_EQ(d.failure->message, "Quelbo Helper is not running");
        }
        EXPECT_EQ(d.helperAsked, c.helperAsked);
        EXPECT_EQ(d.console, c.console);
    }
}

TEST(RunRouting, CustomInterpreterPathMessages)
{
    QTemporaryDir dir;
    const struct {
        // The rows fail one check each: blank, not a full path, not found, not a file. The third
        // path ends in a space that its message lacks, so the path is trimmed before it is
        // reported.
        QString path;
        QString message;
    } cases[] = {
        {"   \n ", "Custom interpreter is not configured"},
        {"bin/python", "Custom interpreter needs a full path, starting with \u201C/\u201D"},
        {dir.path() + "/missing/python ", "Custom interpreter was not found at " + dir.path() + "/missing/python"},
        {dir.path(), "Custom interpreter path is not a file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        QuelboRunProjectContext project;
        project.customInterpreterMode = true;
        project.customInterpreterPath = c.path;
        project.projectRoot = dir.path();
        // The Helper counts as usable, so the refusal can come only from the path.
        const Decision d = decide("print(1)", project, true);
        ASSERT_TRUE(d.failure);
        EXPECT_EQ(d.failure->error, QuelboUserCodeError::installFailed);
        EXPECT_EQ(d.failure->message, c.message);
        // False because plan() failed before any step was chosen: a bad path is reported without
        // asking about the Helper.
        EXPECT_FALSE(d.helperAsked);
    }
}

TEST(RunRouting, ProjectContextReadsTheFolder)
{
    QTemporaryDir plain, withDeps, helperOnly;
    writeFile(withDeps.path() + "/requirements.txt", "requests==2.31\n");
    writeFile(helperOnly.path() + "/pyproject.toml", "[project]\nname = \"x\"\n\n[tool.quelbo]\nrequires-helper = true\n");

    QuelboProject project;
    // The space before the bracket is legal Python and must still count as a use of input().
    const QString code = "name = input ('Name')";
    auto place = [&](const QString &root, bool helperUsable) {
        return decide(code, QuelboRunRouting::projectContext(project, root, std::nullopt), helperUsable);
    };
    EXPECT_TRUE(place(plain.path(), true).console);
    EXPECT_EQ(place(withDeps.path(), true).place, Place::helper);
    EXPECT_EQ(place(withDeps.path(), false).place, Place::embedded);
    // This pyproject.toml declares no dependencies, so requires-helper alone moves the run from
    // the console to the Helper.
    EXPECT_EQ(place(helperOnly.path(), true).place, Place::helper);

    // Without a project folder the package folder stands in.
    const auto context = QuelboRunRouting::projectContext(project, std::nullopt, withDeps.path());
    EXPECT_EQ(context.projectRoot, withDeps.path());
}

TEST(RunRouting, DeclaredDependenciesComeFromTheLastScanWhenTheCallerHasOne)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/requirements.txt", "requests==2.31\n");
    const QString code = "name = input('Name')";
    QuelboProject project;

    // The last scan answers without reading the folder: it still says no
    // dependencies although requirements.txt now declares one.
    QuelboProjectStructure scanned;
    EXPECT_TRUE(decide(code, QuelboRunRouting::projectContext(project, dir.path(), std::nullopt, &scanned), true).console);
    // Only the scan changes here, not the folder, and the same code now goes to the Helper.
    scanned.declaredDependencies = QStringList{"requests==2.31"};
    EXPECT_EQ(decide(code, QuelboRunRouting::projectContext(project, dir.path(), std::nullopt, &scanned), true).place,
              Place::helper);

    // Without one the manifests are read; a scan of the package folder
    // stand-in is never taken for the project's.
    EXPECT_EQ(decide(code, QuelboRunRouting::projectContext(project, std::nullopt, dir.path(), &scanned), true).place,
              Place::helper);
}

TEST(RunRouting, ManifestsThatAreNotRegularFilesDoNotHangTheDecision)
{
    // A pyproject.toml that is a FIFO (no writer ever opens it) or a link to
    // /dev/zero: both count as absent.
    QTemporaryDir fifo, zero;
    // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so a plain read of
    // either could block the decision for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.path() + "/pyproject.toml").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", zero.path() + "/pyproject.toml"));
    ASSERT_TRUE(QFile::link("/dev/zero", zero.path() + "/requirements.txt"));
    for (const QString &root : {fifo.path(), zero.path()}) {
        SCOPED_TRACE(qPrintable(root));
        // The console is chosen only when no dependencies and no need for the Helper are found, so
        // it shows that the manifests were passed over.
        EXPECT_TRUE(decide("x = input()", QuelboRunRouting::projectContext(QuelboProject{}, root, std::nullopt), true).console);
        EXPECT_FALSE(QuelboProjectStore::projectRequiresHelper(root));
    }
}

// Follows one run that falls back to the embedded interpreter and one that is refused. The running
// state must be set while output arrives and be cleared by the time the result is there, whether
// the run worked or not.
TEST(RunRouting, ScriptRunsEmbeddedWhenTheHelperIsNotRunningAndClearsTheRunningState)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    QTemporaryDir dir;
    int statusAsked = 0;
    QuelboRunHelperBridge bridge;
    bridge.statusUsable = [&] {
        ++statusAsked;
        // The promise is finished before its future is returned, so the runner receives an answer
        // that is already complete.
        QPromise<bool> promise;
        promise.start();
        promise.addResult(false);
        promise.finish();
        return promise.future();
    };
    runner.setHelperBridge(bridge);

    QuelboRunProjectContext project = QuelboRunRouting::projectContext(QuelboProject{}, dir.path(), std::nullopt);
    QString forwarded;
    bool executingDuring = false;
    std::optional<QString> fileDuring;
    auto future = runner.runUserCode("print('routed')", dir.path() + "/main.py", std::nullopt, true, project,
                                            [&](const QString &text) {
                                                forwarded += text;
                                                // Sampled inside the output callback because the
                                                // state exists only during the run; after
                                                // awaitResult() it would already be cleared.
                                                executingDuring = runner.isExecuting();
                                                fileDuring = runner.currentExecutingFile();
                                            },
                                            {});
    auto result = awaitResult(future);
    ASSERT_TRUE(result) << qPrintable(result.error().message);
    EXPECT_EQ(result->first, "routed\n");
    EXPECT_EQ(forwarded, "routed\n");
    // Code without input() in a project folder takes the askHelper step, so the status is
    // requested, and one request must serve the whole run.
    EXPECT_EQ(statusAsked, 1);
    EXPECT_TRUE(executingDuring);
    EXPECT_EQ(fileDuring, dir.path() + "/main.py");
    EXPECT_FALSE(runner.isExecuting());
    EXPECT_EQ(runner.currentExecutingFile(), std::nullopt);

    // A refused run clears the state too.
    QuelboProject custom;
    custom.interpreterMode = QuelboInterpreterMode::custom;
    // A relative path fails the path check, so this run ends with installFailed rather than with
    // the error for a Helper that is not running.
    custom.customInterpreterPath = "relative/python";
    auto refused = awaitResult(runner.runUserCode("print(1)", std::nullopt, std::nullopt, true,
                                                         QuelboRunRouting::projectContext(custom, dir.path(), std::nullopt), {}, {}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error, QuelboUserCodeError::installFailed);
    EXPECT_FALSE(runner.isExecuting());
    runner.setHelperBridge(QuelboRunHelperBridge{});
}

// The bridge plays a whole Helper program inside one call, to show how quiet polls turn into
// requests for input.
TEST(RunRouting, HelperRunForwardsOutputAndAsksForInputOncePerQuietPeriod)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    QTemporaryDir dir;
    // Declared dependencies keep an input() script away from the embedded console.
    writeFile(dir.path() + "/requirements.txt", "rich\n");
    QuelboHelperRunRequest seen;
    QuelboRunHelperBridge bridge;
    bridge.statusUsable = [] {
        QPromise<bool> promise;
        promise.start();
        promise.addResult(true);
        promise.finish();
        return promise.future();
    };
    bridge.runPythonStreaming = [&](const QuelboHelperRunRequest &request) {
        seen = request;
        // The Helper's program: output, two quiet polls, output, a quiet poll.
        request.onOutput("Name? ");
        request.onIdle();
        request.onIdle();
        request.onOutput("Hi\n");
        request.onIdle();
        QPromise<std::expected<QuelboUserCodeOutput, QString>> promise;
        promise.start();
        promise.addResult(std::make_pair(QString("Name? Hi\n"), QString("warn\n")));
        promise.finish();
        return promise.future();
    };
    runner.setHelperBridge(bridge);

    QString output;
    int prompts = 0;
    QuelboProject project;
    auto result = awaitResult(runner.runUserCode(
        "n = input('Name? ')\nprint('Hi')", dir.path() + "/app.py", std::nullopt, true,
        QuelboRunRouting::projectContext(project, dir.path(), std::nullopt), [&](const QString &t) { output += t; },
        [&](const QString &p) {
            // The program's own prompt, "Name? ", has already arrived as output, so the callback
            // is given no text.
            EXPECT_EQ(p, QString());
            ++prompts;
        }));
    runner.setHelperBridge(QuelboRunHelperBridge{});
    ASSERT_TRUE(result);
    // The result is the pair the Helper returned, not a collection of the forwarded output: "warn"
    // never went through onOutput and is still here.
    EXPECT_EQ(*result, std::make_pair(QString("Name? Hi\n"), QString("warn\n")));
    EXPECT_EQ(output, "Name? Hi\n");
    // Three polls give two prompts: the first poll after "Name? " asks, the second belongs to the
    // same quiet period, and "Hi" starts a new one in which the last poll asks again.
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(seen.projectRoot, dir.path());
    EXPECT_EQ(seen.fileName, dir.path() + "/app.py");
    EXPECT_EQ(seen.customInterpreterPath, std::nullopt);
}

TEST(RunRouting, WithNoHelperInstalledTheRealStatusRequestFallsBackToEmbedded)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    TempHome home;  // an empty runtime folder: no Helper listens, none is installed
    // Declared after the temporary home, so the client is created with that home in place and
    // destroyed before it goes.
    QuelboHelperClient client;
    runner.setHelperBridge(QuelboEmbeddedPython::helperBridge(client));
    QTemporaryDir dir;
    auto result = awaitResult(runner.runUserCode("print('embedded after all')", dir.path() + "/main.py", std::nullopt,
                                                        true, QuelboRunRouting::projectContext(QuelboProject{}, dir.path(), std::nullopt),
                                                        {}, {}));
    ASSERT_TRUE(result) << qPrintable(result.error().message);
    EXPECT_EQ(result->first, "embedded after all\n");

    // A custom interpreter cannot fall back: the run is refused.
    QuelboProject custom;
    custom.interpreterMode = QuelboInterpreterMode::custom;
    custom.customInterpreterPath = "/usr/bin/python3.11";
    auto refused = awaitResult(runner.runUserCode("print(1)", std::nullopt, std::nullopt, true,
                                                         QuelboRunRouting::projectContext(custom, dir.path(), std::nullopt), {}, {}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Quelbo Helper is not running");
    // Done while the client still exists, since the bridge being replaced was built from it.
    runner.setHelperBridge(QuelboRunHelperBridge{});
}
