/*
 * Checks the project snapshot and health findings that QuelboProjectStore produces, using
 * temporary folders and a fake Helper server instead of a real one. The snapshot tests pass the
 * store three inputs: a Helper status, an environment reply and callbacks standing in for the
 * embedded interpreter, with the first two left empty when the Helper is meant to be absent or not
 * yet asked. One test covers the asynchronous refresh through its signal. The last one skips
 * scanning and calls evaluateHealth with hand-filled inputs, so that each finding's text, severity
 * and position can be compared.
 */
#include "ProjectStoreFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "tests/apps/quelbo/helper_client/FakeHelperClient.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// GoogleTest builds a new fixture object for each test, so the fake server, its client and the
// folders a test makes are not carried over into the next one.
class ProjectSnapshotTest : public ProjectStoreTest {
protected:
    void SetUp() override
    {
        ProjectStoreTest::SetUp();
        // The client is made before any test calls fake.start(). Tests that need a Helper start it
        // later and use this same client, while a test that never starts it gets an empty status
        // from client->status().
        client = makeFakeHelperClient(fake);
    }
    // The base class cleans up while client and fake still exist, because members are destroyed
    // only after TearDown has returned.
    void TearDown() override
    {
        ProjectStoreTest::TearDown();
    }

    // What a workspace asks the Helper before it builds a snapshot.
    std::optional<QuelboHelperWire::ProjectEnvironment> environment(const QString &root)
    {
        auto reply = client->environment().projectEnvironment(QUrl::fromLocalFile(root), false, std::nullopt);
        // Drops any error detail and leaves an empty optional, the same form snapshot() accepts
        // when the environment has not been asked for.
        return reply ? std::optional(*reply) : std::nullopt;
    }

    // What the embedded interpreter reports in these tests.
    const QuelboProjectStore::EmbeddedRuntime embedded{[] { return QStringList{"pytest", "Requests"}; },
                                                       [] { return QString("Python 3.11.2"); }};

    // Gives a project with two declared dependencies, one script at the root and one test file.
    // main.py is what later yields the detected run configuration, and no .venv is written, so the
    // existence of an environment has to come from the Helper's reply.
    QString projectWithRequirements()
    {
        const QString root = makeFolder("code/app");
        writeFile(root + "/requirements.txt", "requests>=2\nrich==13.0\n");
        writeFile(root + "/main.py", "print('x')\n");
        writeFile(root + "/tests/test_main.py", "def test_x():\n    pass\n");
        return root;
    }

    FakeHelper fake;
    // Declared after fake and therefore destroyed before it, so the client never outlives the
    // server it was made for.
    std::unique_ptr<QuelboHelperClient> client;
};

} // namespace

TEST_F(ProjectSnapshotTest, WithoutProjectFolder)
{
    QuelboProjectStore store(std::nullopt, false);
    // With no folder the interpreter fields are still filled from the embedded callbacks, while
    // structure and run configuration stay empty.
    const auto s = store.snapshot(std::nullopt, std::nullopt, embedded);
    EXPECT_EQ(s.projectName, "No Project");
    EXPECT_FALSE(s.projectPath.has_value());
    EXPECT_FALSE(s.structure.has_value());
    EXPECT_EQ(s.health.severity, QuelboProjectHealthSeverity::error);
    // An assertion that stops the test, since the next lines index the first issue.
    ASSERT_EQ(s.health.issues.size(), 1);
    EXPECT_EQ(s.health.issues[0].id, "project.missing");
    EXPECT_EQ(s.health.issues[0].message, "Open a project folder to enable project tools.");
    EXPECT_EQ(s.interpreterPath, "Embedded runtime");
    EXPECT_EQ(s.pythonVersion, "Python 3.11.2");
    EXPECT_FALSE(s.selectedRunConfiguration.has_value());
}

TEST_F(ProjectSnapshotTest, HelperDownFallsBackToTheEmbeddedInterpreter)
{
    const QString root = projectWithRequirements();
    QuelboProjectStore store(root, false);
    // This is the configured mode. The snapshot reports the mode actually in effect, which falls
    // back to embedded when there is no Helper, while health is still judged against the
    // configured one; that is why helper.missing is expected below.
    store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    // Nothing listens: the status probe gives nothing.
    const auto status = client->status();
    ASSERT_FALSE(status.has_value());
    const auto s = store.snapshot(status, std::nullopt, embedded);
    EXPECT_EQ(s.interpreterMode, QuelboInterpreterMode::embedded);
    EXPECT_EQ(s.interpreterPath, "Embedded runtime");
    EXPECT_EQ(s.helperStatus, "Off");
    EXPECT_FALSE(s.canCreateVirtualEnvironment);
    EXPECT_TRUE(s.packagesInspected);
    // Both embedded packages count here, but only Requests matches a declared dependency. That
    // gives an installed count of 1 and leaves rich missing, reported with its full specifier,
    // "rich==13.0".
    EXPECT_EQ(s.packageCount, 2);
    ASSERT_TRUE(s.dependencyStatus.has_value());
    EXPECT_EQ(s.dependencyStatus->installedCount, 1);
    EXPECT_EQ(s.dependencyStatus->missingDependencies, QStringList{"rich==13.0"});
    EXPECT_TRUE(s.health.issueIDs().contains("helper.missing"));
    EXPECT_TRUE(s.health.issueIDs().contains("dependencies.missing"));
    EXPECT_EQ(s.selectedRunConfiguration->id, "detected-entry-point");
    EXPECT_TRUE(s.selectedRunConfigurationIsDetected);
    EXPECT_TRUE(s.languageCompletionWords.contains("pytest"));
    // rich is not installed, so its presence shows that completion words also draw on declared
    // dependencies; pytest shows that they draw on installed ones.
    EXPECT_TRUE(s.languageCompletionWords.contains("rich"));
}

TEST_F(ProjectSnapshotTest, HelperUpWithAndWithoutEnvironment)
{
    ASSERT_TRUE(fake.start());
    // The authenticated flag is what turns the Helper "On". A reply without it is covered by
    // UnauthenticatedHelperIsOffButKeepsItsVersion.
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok": true, "version": "1.4.0", "authenticated": true})"});
    const QString root = projectWithRequirements();
    // This route is not used until environment(root) is called further down, so the first snapshot
    // is taken without its data. "Rich" again differs in case from the declared name, and ruff is
    // undeclared but feeds the tool status.
    fake.route("POST", "/v1/project/environment",
               FakeHelper::Response{200, QJsonDocument(QJsonObject{
                                                           {"ok", true},
                                                           {"projectPath", root},
                                                           {"pythonExecutable", root + "/.venv/bin/python"},
                                                           {"virtualEnvironment", root + "/.venv"},
                                                           {"venvExists", true},
                                                           {"installedPackages", QJsonArray{"requests", "Rich", "ruff"}},
                                                           {"runEnvironmentVariables", QJsonObject{{"VIRTUAL_ENV", root + "/.venv"}}},
                                                       })
                                             .toJson()});
    QuelboProjectStore store(root, false);
    store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    const auto status = client->status();
    ASSERT_TRUE(status.has_value());

    // The Helper is up but no environment is given. The interpreter path is then derived from the
    // root as .venv/bin/python, packages count as not inspected rather than as missing, and
    // creating the environment is offered.
    const auto without = store.snapshot(status, std::nullopt, embedded);
    EXPECT_EQ(without.interpreterMode, QuelboInterpreterMode::helperVirtualEnvironment);
    EXPECT_EQ(without.interpreterPath, root + "/.venv/bin/python");
    EXPECT_EQ(without.virtualEnvironmentPath, root + "/.venv");
    EXPECT_EQ(without.pythonVersion, "Not created");
    EXPECT_FALSE(without.packagesInspected);
    EXPECT_EQ(without.packageCount, 0);
    EXPECT_TRUE(without.canCreateVirtualEnvironment);
    EXPECT_EQ(without.helperStatus, "On");
    EXPECT_EQ(without.helperVersion, QString("1.4.0"));
    EXPECT_TRUE(without.health.issueIDs().contains("venv.missing"));
    EXPECT_EQ(without.projectToolStatus.summaryText(), "Not inspected");

    const auto env = environment(root);
    ASSERT_TRUE(env.has_value());
    // Same store and status, now with the environment reply. Both declared packages are found,
    // giving an installed count of 2 with ruff left out, and venv.missing disappears because the
    // reply says the environment exists.
    const auto with = store.snapshot(status, env, embedded);
    EXPECT_EQ(with.pythonVersion, "External Python");
    EXPECT_TRUE(with.virtualEnvironmentExists);
    EXPECT_FALSE(with.canCreateVirtualEnvironment);
    EXPECT_TRUE(with.canInstallProjectDependencies);
    EXPECT_EQ(with.dependencyInstallDisplayName, QString("requirements.txt"));
    EXPECT_EQ(with.dependencyStatus->installedCount, 2);
    EXPECT_TRUE(with.dependencyStatus->missingDependencies.isEmpty());
    EXPECT_TRUE(with.projectToolStatus.ruffAvailable);
    EXPECT_EQ(with.runEnvironmentVariables.value("VIRTUAL_ENV"), root + "/.venv");
    EXPECT_FALSE(with.health.issueIDs().contains("venv.missing"));
    EXPECT_FALSE(with.health.issueIDs().contains("dependencies.missing"));
}

TEST_F(ProjectSnapshotTest, UnauthenticatedHelperIsOffButKeepsItsVersion)
{
    ASSERT_TRUE(fake.start());
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok": true, "version": "1.2.0"})"});
    QuelboProjectStore store(makeFolder("code/plain"), false);
    // The status is passed on even though it is not authenticated: the snapshot treats the Helper
    // as unavailable but can still show the version it reported.
    const auto s = store.snapshot(client->status(), std::nullopt, embedded);
    EXPECT_FALSE(s.helperAvailable);
    EXPECT_EQ(s.helperStatus, "Off");
    EXPECT_EQ(s.helperVersion, QString("1.2.0"));
}

TEST_F(ProjectSnapshotTest, CustomInterpreterWarnings)
{
    const QString root = makeFolder("code/custom");
    QuelboProjectStore store(root, false);
    store.project.interpreterMode = QuelboInterpreterMode::custom;

    // One store goes through three custom paths in turn, with a new snapshot after each change. In
    // this first step the mode falls back to embedded and no interpreter warning is raised, yet
    // health still reports the missing custom interpreter.
    store.project.customInterpreterPath = "";
    auto s = store.snapshot(std::nullopt, std::nullopt, embedded);
    EXPECT_EQ(s.interpreterMode, QuelboInterpreterMode::embedded);
    EXPECT_FALSE(s.interpreterWarning.has_value());
    EXPECT_TRUE(s.health.issueIDs().contains("interpreter.custom.missing"));
    EXPECT_FALSE(s.health.issueIDs().contains("interpreter.warning"));

    // Three spaces keep the custom mode, so the path is checked and found not to exist, and
    // interpreter.warning now appears. interpreter.custom.missing stays, so a blank path is still
    // treated as none being chosen.
    store.project.customInterpreterPath = "   ";
    s = store.snapshot(std::nullopt, std::nullopt, embedded);
    EXPECT_EQ(s.interpreterMode, QuelboInterpreterMode::custom);
    EXPECT_EQ(s.interpreterWarning, QString("Custom interpreter does not exist."));
    EXPECT_EQ(s.pythonVersion, "Custom Python (version not inspected)");
    EXPECT_TRUE(s.health.issueIDs().contains("interpreter.warning"));
    EXPECT_TRUE(s.health.issueIDs().contains("interpreter.custom.missing"));

    // A file that exists on Unix systems, which gets past the existence check and reaches the next
    // condition: no Helper status was given, and custom interpreters need one.
    store.project.customInterpreterPath = "/bin/sh";
    s = store.snapshot(std::nullopt, std::nullopt, embedded);
    EXPECT_EQ(s.interpreterWarning, QString("Custom interpreter requires Quelbo Helper."));
}

TEST_F(ProjectSnapshotTest, RefreshScansOffTheMainThreadAndPublishesOnIt)
{
    const QString root = projectWithRequirements();
    QuelboProjectStore store(root, false);
    QSignalSpy spy(&store, &QuelboProjectStore::snapshotReady);
    store.refreshSnapshot(std::nullopt, std::nullopt, embedded);
    // Sent straight after the first call, before the event loop has run, so it replaces a request
    // whose result has not been published.
    store.refreshSnapshot(std::nullopt, std::nullopt, embedded);
    // Returns at the first signal, or fails after 60 seconds. It also runs the event loop, which
    // queued results need in order to arrive.
    ASSERT_TRUE(spy.wait(60000));
    // Keeps the event loop running a little longer, so that a second signal from the replaced
    // request would be counted below.
    QTest::qWait(50);
    ASSERT_EQ(spy.count(), 1); // the superseded request publishes nothing
    const auto s = spy.at(0).at(0).value<QuelboProjectSnapshot>();
    EXPECT_EQ(s.projectName, "app");
    EXPECT_TRUE(s.structure.has_value());
}

// Every finding's identifier, words and severity.
TEST_F(ProjectSnapshotTest, HealthFindings)
{
    using S = QuelboProjectHealthSeverity;
    const QString root = makeFolder("code/health");
    // The store has no project folder of its own; the root that matters is the one in
    // HealthInputs, so findings depend on what each case passes in.
    QuelboProjectStore store(std::nullopt, false);

    QuelboProjectStructure bare; // no manifest, no source, no tests
    QuelboProjectStructure pixi;
    pixi.pixiPath = root + "/pixi.toml";
    pixi.dependencyToolName = "Pixi";
    // Non-zero source and test counts keep source.missing and tests.missing out of every case
    // built on this structure or its copies.
    pixi.topLevelPythonFileCount = 1;
    pixi.testFileCount = 2;
    // A copy of pixi, so it keeps the file counts and the tool name. Clearing pixiPath is enough
    // to remove the unsupported metadata finding, and with no declared dependencies set,
    // requirements.empty appears instead.
    QuelboProjectStructure reqs = pixi;
    reqs.pixiPath.reset();
    reqs.requirementsPath = root + "/requirements.txt";
    reqs.fileScanLimitReached = true;
    // The venv.missing message lists these by their last path part, as "env, .venv311".
    reqs.localVirtualEnvironmentPaths = {root + "/env", root + "/.venv311"};

    QuelboProjectStructure healthy = pixi;
    healthy.pixiPath.reset();
    healthy.requirementsPath = root + "/requirements.txt";
    // Together with the absent scan limit, this one declared dependency is what separates a
    // project without findings from reqs.
    healthy.declaredDependencies = {"requests"};

    QuelboPythonRequirementStatus incompatible{">=3.12", std::nullopt, false};
    QuelboDependencyStatus three{5, 2, {"a", "b", "c"}};
    QuelboDependencyStatus one{1, 0, {"a"}};
    // Neither the script nor the working directory is created under root, so this configuration
    // gives two separate findings. The module one below names neither and gives none.
    QuelboRunConfiguration deleted{"r", "R", root + "/gone.py", {}, {}, root + "/nowhere", {}, {}};
    QuelboRunConfiguration module{"m", "M", {}, {}, QString("pkg"), {}, {}, {}};

    struct Case {
        const char *name;
        // Its structure member is a raw pointer to the locals above, which therefore have to stay
        // alive until the loop has finished.
        QuelboProjectStore::HealthInputs in;
        QList<QuelboProjectHealthIssue> expected;
        S severity;
    };
    // Builds the inputs for a case from a common base: existing root, Pixi structure and bookmark
    // access, which alone yields just the Pixi warning. Each case then changes only what it is
    // about, on its own copy.
    auto with = [&](auto change) {
        QuelboProjectStore::HealthInputs in;
        in.root = root;
        in.structure = &pixi;
        in.accessStatus = QuelboProjectAccessStatus::bookmark;
        change(in);
        return in;
    };
    // The expected issues are listed in the order evaluateHealth must return them, since they are
    // compared by index. The first case has no root, and its interpreter warning and saved-path
    // access must not add findings.
    const QList<Case> cases = {
        {"no root ignores the rest",
         [] {
             QuelboProjectStore::HealthInputs in;
             in.interpreterWarning = "w";
             in.accessStatus = QuelboProjectAccessStatus::savedPath;
             return in;
         }(),
         {{"project.missing", "Open a project folder to enable project tools.", S::error}},
         S::error},
        {"pixi only", with([](auto &) {}),
         {{"dependencies.unsupportedMetadata",
           "Pixi dependency metadata was detected from pixi.toml, but Quelbo needs pyproject.toml, setup.py, setup.cfg, "
           "or requirements.txt to install dependencies.",
           S::warning}},
         S::warning},
        {"bare folder", with([&](auto &in) { in.structure = &bare; }),
         {{"manifest.missing", "Add pyproject.toml, setup.py, setup.cfg, or requirements.txt for reproducible dependencies.",
           S::warning},
          {"source.missing", "No Python source was detected at the project root.", S::warning},
          {"tests.missing", "Add a tests/ folder, test/ folder, or test_*.py files to make the project test workflow useful.",
           S::warning}},
         S::warning},
        {"access, terminal, requirements, deps, python",
         with([&](auto &in) {
             in.structure = &reqs;
             in.accessStatus = QuelboProjectAccessStatus::savedPath;
             in.terminalWorkingDirectory = root + "/missing";
             // Given directly and not worked out from the structure, so dependencies.missing can
             // appear beside requirements.empty. The 3 in the message is the number of missing
             // names.
             in.dependencyStatus = three;
             in.pythonRequirementStatus = incompatible;
         }),
         {{"project.access.pathOnly", "Reopen the project folder to persist sandbox-safe access.", S::warning},
          {"terminal.workingDirectory.missing", "The terminal working directory does not exist.", S::warning},
          {"requirements.empty", "requirements.txt does not declare installable dependencies.", S::warning},
          {"dependencies.missing", "3 declared dependency are missing from the project environment.", S::warning},
          {"python.version.incompatible", "current Python does not satisfy requires-python >=3.12.", S::warning},
          {"source.scanLimited", "Project file counts are based on the first 2,000 scanned items.", S::warning}},
         S::warning},
        {"helper venv missing with local envs",
         with([&](auto &in) {
             in.structure = &reqs;
             in.configuredMode = QuelboInterpreterMode::helperVirtualEnvironment;
             // With the Helper available, the configured mode leads to venv.missing; the next case
             // leaves this unset and gets helper.missing instead. A single error among warnings is
             // enough to make the overall severity an error.
             in.helperAvailable = true;
             in.accessStatus = QuelboProjectAccessStatus::bookmarkMissing;
             in.dependencyStatus = one;
         }),
         {{"project.access.bookmarkMissing", "Project folder access needs to be refreshed.", S::warning},
          {"venv.missing",
           "Create the project .venv or install project dependencies before running project tasks. Existing local env: "
           "env, .venv311.",
           S::error},
          {"requirements.empty", "requirements.txt does not declare installable dependencies.", S::warning},
          {"dependencies.missing", "1 declared dependency is missing from the project environment.", S::warning},
          {"source.scanLimited", "Project file counts are based on the first 2,000 scanned items.", S::warning}},
         S::error},
        {"interpreter and run problems",
         with([&](auto &in) {
             // Without a structure, the manifest, source, test and scan limit findings are
             // skipped, leaving only interpreter, Helper and run problems.
             in.structure = nullptr;
             in.interpreterWarning = "Custom interpreter does not exist.";
             in.configuredMode = QuelboInterpreterMode::helperVirtualEnvironment;
             in.runConfiguration = deleted;
         }),
         {{"interpreter.warning", "Custom interpreter does not exist.", S::error},
          {"helper.missing", "Start Quelbo Helper to use the project .venv.", S::error},
          {"run.script.missing", "The selected run script does not exist.", S::error},
          {"run.workingDirectory.missing", "The run working directory does not exist.", S::error}},
         S::error},
        {"module configuration and a healthy project",
         with([&](auto &in) {
             in.structure = &healthy;
             in.runConfiguration = module;
         }),
         {},
         S::ok},
    };
    for (const auto &c : cases) {
        // Adds the case name to any failure in this pass, as the assertions themselves are the
        // same for all cases.
        SCOPED_TRACE(c.name);
        const auto health = store.evaluateHealth(c.in);
        EXPECT_EQ(health.severity, c.expected.isEmpty() && c.severity == S::ok ? S::ok : c.severity);
        // The sizes must agree before the loop indexes both lists. A mismatch prints the
        // identifiers actually returned and ends the whole test, so later cases are not run.
        ASSERT_EQ(health.issues.size(), c.expected.size()) << health.issueIDs().join(", ").toStdString();
        for (qsizetype i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(health.issues[i].id, c.expected[i].id);
            EXPECT_EQ(health.issues[i].message, c.expected[i].message);
            EXPECT_EQ(health.issues[i].severity, c.expected[i].severity);
        }
    }
}
