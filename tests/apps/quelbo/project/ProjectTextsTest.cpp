/*
 * Pins down the exact wording and the small decisions behind the texts shown for a project. Most
 * tests fill a plain structure or record by hand, pass it to a function that derives a status or
 * text, and compare the result word for word, so a change of wording must be made here too. They
 * run from version requirements and tool detection through structure, task and run configuration
 * texts to formatting helpers and completion words. A temporary home is used only where
 * pyproject.toml is read from disk.
 */
#include "apps/quelbo/project/QuelboDependencyStatus.h"
#include "apps/quelbo/project/QuelboProjectStructureTexts.h"
#include "apps/quelbo/project/QuelboProjectTaskRecord.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "apps/quelbo/project/QuelboProjectToolStatus.h"
#include "apps/quelbo/project/QuelboPythonRequirementStatus.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"
#include "apps/quelbo/project/QuelboProjectStore.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace Texts = QuelboProjectStructureTexts;

TEST(PythonRequirementTest, Matching)
{
    // "~=3.10" accepts later 3.x versions, while "~=3.10.2" stays within 3.10. A version shorter
    // than the wildcard does not match it: "3" fits "==3.*" but not "==3.11.*". A bare "3.11"
    // means equality, with missing parts read as zero. An unreadable clause such as "latest" makes
    // the answer unknown, unless another clause already fails, as ">=4" does for 3.11. No clauses
    // at all is unknown too, and "!=*" excludes everything.
    struct Case {
        const char *requirement;
        const char *version;
        std::optional<bool> expected;
    } cases[] = {
        {">=3.9", "3.11.4", true},
        {">=3.12,<4", "3.11.4", false},
        {"~=3.10", "3.11.2", true},
        {"~=3.10.2", "3.11.0", false},
        {"~=3.10.2", "3.10.9", true},
        {"==3.11.*", "3.11.4", true},
        {"==3.11.*", "3.12.0", false},
        {"!=3.11.*", "3.11.4", false},
        {"==3.*", "3", true},
        {"==3.11.*", "3", false},
        {"!=3.11.*", "3", true},
        {"3.11", "3.11.0", true},
        {">=3.9, latest", "3.11", std::nullopt},
        {">=4, latest", "3.11", false},
        {"", "3.11", std::nullopt},
        {" , ,", "3.11", std::nullopt},
        {"!=*", "3.11", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.requirement) + " / " + c.version);
        const auto version = QuelboPythonRequirementStatus::versionComponents(c.version);
        ASSERT_TRUE(version.has_value());
        // Compares optionals, so a definite false and an unknown result are told apart.
        EXPECT_EQ(QuelboPythonRequirementStatus::matches(*version, c.requirement), c.expected);
    }
    // The version is picked out of surrounding text, and of more than three parts just the first
    // three are kept.
    EXPECT_EQ(QuelboPythonRequirementStatus::versionComponents("Python 3.11.4 (main)"), (QList<qint64>{3, 11, 4}));
    EXPECT_EQ(QuelboPythonRequirementStatus::versionComponents("3.12.1.2"), (QList<qint64>{3, 12, 1}));
    EXPECT_FALSE(QuelboPythonRequirementStatus::versionComponents("Not created").has_value());

    QuelboProjectStructure structure;
    structure.requiredPythonVersion = ">=3.12";
    // The text holds no version, yet a status is still made, with both the current version and the
    // verdict left empty.
    const auto unknown = QuelboPythonRequirementStatus::make(&structure, "Not created");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_FALSE(unknown->currentVersion.has_value());
    EXPECT_FALSE(unknown->matchesRequirement.has_value());
    const auto known = QuelboPythonRequirementStatus::make(&structure, "Python 3.11.4");
    EXPECT_EQ(known->currentVersion, QString("3.11.4"));
    // An empty optional does not equal false, so this demands a definite mismatch: 3.11.4 is below
    // 3.12.
    EXPECT_EQ(known->matchesRequirement, false);
}

TEST(ToolStatusTest, DetectionAndTexts)
{
    QuelboProjectStructure structure;
    // All four lines count as declared, but the "-r" line and the git address are reported neither
    // as installed nor as missing. Names are compared without case and with "-" equal to "_", so
    // PYTEST_COV satisfies pytest-cov.
    structure.declaredDependencies = {"Requests>=2", "-r base.txt", "pytest-cov", "git+https://x.org/y.git"};
    structure.coverageConfigPath = "/p/.coveragerc";
    structure.requirementFilePaths = {"/p/requirements.in", "/p/requirements/dev.IN"};
    structure.dependencyToolName = "Poetry";
    structure.dependencyGroupDependencies = {"poetry"};

    auto dependencies = QuelboDependencyStatus::make(&structure, {"requests", "PYTEST_COV"});
    ASSERT_TRUE(dependencies.has_value());
    EXPECT_EQ(dependencies->declaredCount, 4);
    EXPECT_EQ(dependencies->installedCount, 2);
    EXPECT_TRUE(dependencies->missingDependencies.isEmpty());
    // Nothing declared is installed now. Missing entries keep their declared spelling, version
    // part included.
    dependencies = QuelboDependencyStatus::make(&structure, {"zope.interface"});
    EXPECT_EQ(dependencies->missingDependencies, (QStringList{"Requests>=2", "pytest-cov"}));

    // Module names stand for their tools here: basedpyright counts as pyright, piptools as
    // pip-tools, and "Pytest" matches despite its capital.
    const auto status = QuelboProjectToolStatus::make({"basedpyright", "piptools", "Pytest"}, true, &structure);
    EXPECT_TRUE(status.pyrightAvailable);
    EXPECT_TRUE(status.pipToolsAvailable);
    EXPECT_TRUE(status.pytestAvailable);
    // The coverage file, the .in requirement files and the tool name each make a tool expected.
    // "poetry" from the dependency group does not add a second entry beside "Poetry". Only
    // pip-tools of the three is installed, hence 1/3.
    EXPECT_EQ(status.expectedToolNames, (QStringList{"coverage.py", "pip-tools", "Poetry"}));
    EXPECT_EQ(status.summaryText(), "1/3 configured tools installed");
    EXPECT_EQ(status.detailText(), "Missing tools: coverage.py, Poetry");
    EXPECT_EQ(QuelboProjectToolStatusPresentation::of(status).statusColor(), QuelboProjectStatusColor::orange);

    // Without a structure no tool is expected, so the summary counts against all 21 known tools
    // and the colour stays neutral.
    const auto none = QuelboProjectToolStatus::make({"pytest", "ruff"}, true, nullptr);
    EXPECT_TRUE(none.expectedToolNames.isEmpty());
    EXPECT_EQ(none.summaryText(), "2/21 installed");
    EXPECT_TRUE(none.detailText().endsWith("Rye, and Pipenv."));
    EXPECT_EQ(QuelboProjectToolStatusPresentation::of(none).statusColor(), QuelboProjectStatusColor::secondary);

    // Copies the status and overrides just the expected names, so the texts derived from them can
    // be checked without another detection.
    auto expected = none;
    expected.expectedToolNames = {"pytest", "poetry"};
    EXPECT_EQ(expected.missingToolNames(), QStringList{"poetry"});
    expected.expectedToolNames = {"pytest"};
    EXPECT_EQ(expected.summaryText(), "1/1 configured tool installed");
    EXPECT_EQ(expected.detailText(), "All configured project tools are installed.");
    EXPECT_EQ(QuelboProjectToolStatusPresentation::of(expected).statusColor(), QuelboProjectStatusColor::green);

    // Before an inspection the test task asks for a refresh, but compiling is reported as
    // available, and packaging has no text at all.
    const auto uninspected = QuelboProjectToolStatus::make({}, false, nullptr);
    EXPECT_EQ(uninspected.summaryText(), "Not inspected");
    EXPECT_EQ(uninspected.availabilityText(QuelboProjectTask::test),
              QString("Refresh Helper status to inspect Run Tests tool availability in the active project environment."));
    EXPECT_EQ(uninspected.availabilityText(QuelboProjectTask::compile), QString("Compile Project tool is available."));
    EXPECT_FALSE(uninspected.availabilityText(QuelboProjectTask::package).has_value());
    EXPECT_EQ(none.availabilityText(QuelboProjectTask::ruff), QString("Ruff Check tool is available."));
    EXPECT_EQ(none.availabilityText(QuelboProjectTask::analyze),
              QString("Install pyright or basedpyright in the project environment to run project analysis."));
    EXPECT_EQ(naturalLanguageList({"a", "b"}), "a and b");
    EXPECT_EQ(naturalLanguageList({}), "no tools");
}

TEST(StructureTextsTest, SummariesAndDetails)
{
    TempHome home;
    QuelboProjectStructure s;
    s.pyprojectPath = "/p/pyproject.toml";
    s.requirementsPath = "/p/requirements.txt";
    s.requirementFilePaths = {"/p/requirements.txt", "/p/requirements/dev.txt"};
    // Seven names overrun both limits: groups show four and "+3 more", dependencies show five and
    // "+2 more". The detail text for groups lists all seven.
    s.dependencyGroupNames = {"a", "b", "c", "d", "e", "f", "g"};
    s.declaredDependencies = {"a", "b", "c", "d", "e", "f", "g"};
    s.topLevelPythonFileCount = 1;
    s.notebookFileCount = 1;
    s.pythonFileCount = 57;
    // A scan that hit its limit has only a lower bound, so counts get a plus sign: 57 reads "57+".
    // The noun still follows the number, as in "1+ notebook".
    s.fileScanLimitReached = true;
    s.entryPointPath = "/p/app/__main__.py";
    s.gitPath = "/p/.git";
    EXPECT_EQ(Texts::manifestText(s), "pyproject.toml");
    EXPECT_EQ(Texts::dependencySourceText(s), QString("requirements.txt"));
    EXPECT_EQ(Texts::requirementFilesText(s), "2 files");
    EXPECT_EQ(Texts::requirementFilesDetail(s), "requirements.txt\nrequirements/dev.txt");
    EXPECT_EQ(Texts::dependencyGroupsText(s), "a, b, c, d, +3 more");
    EXPECT_EQ(Texts::declaredDependencyNamesText(s), "a, b, c, d, e, +2 more");
    EXPECT_EQ(Texts::declaredDependenciesText(s), "7 dependencies");
    EXPECT_EQ(Texts::sourceLocationText(s), "1 top-level script");
    EXPECT_EQ(Texts::sourceRootText(s), "project root");
    EXPECT_EQ(Texts::sourceRootDetail(s), "A single top-level Python file was detected and can be used as a script-style project.");
    EXPECT_EQ(Texts::notebooksText(s), "1+ notebook");
    EXPECT_EQ(Texts::pythonFilesText(s), "57+ Python files");
    EXPECT_EQ(Texts::entryPointText(s), "app/__main__.py");
    EXPECT_EQ(Texts::gitDetail(s), "Git metadata detected at /p/.git. Branch could not be resolved.");
    EXPECT_EQ(Texts::dependencyGroupsDetail(s), "Groups: a, b, c, d, e, f, g");

    QuelboProjectStructure lockOnly;
    // A lockfile alone is named as the manifest, but it is not a source of declared dependencies.
    lockOnly.lockfilePath = "/p/poetry.lock";
    EXPECT_EQ(Texts::manifestText(lockOnly), "Lockfile only");
    EXPECT_FALSE(Texts::dependencySourceText(lockOnly).has_value());
    EXPECT_EQ(Texts::lockSourceText(lockOnly), QString("poetry.lock"));
    EXPECT_EQ(Texts::testsLocationText(lockOnly), "Not detected");
    EXPECT_EQ(Texts::toolConfigurationDetail(lockOnly),
              "No pytest, ruff, mypy, Black, isort, Pyright, BasedPyright, coverage.py, or pre-commit configuration detected.");

    // The pyright flavour is read from pyproject.toml each time.
    const QString root = home.path() + "/proj";
    QDir().mkpath(root + "/pkg/tests");
    QFile(root + "/pkg/__init__.py").open(QIODevice::WriteOnly);
    QFile pyproject(root + "/pyproject.toml");
    ASSERT_TRUE(pyproject.open(QIODevice::WriteOnly));
    // A subtable is enough to select basedpyright; no plain [tool.basedpyright] table is present.
    // The file is closed before the texts are read so that its content is on disk.
    pyproject.write("[tool.basedpyright.analysis]\nx = 1\n");
    pyproject.close();
    QuelboProjectStructure tools;
    tools.pyrightConfigPath = root + "/pyproject.toml";
    tools.ruffConfigPath = root + "/ruff.toml";
    tools.testsPath = root + "/pkg/tests";
    EXPECT_EQ(Texts::configuredToolNames(tools), (QStringList{"ruff", "basedpyright"}));
    EXPECT_EQ(Texts::toolConfigurationDetail(tools), "ruff: ruff.toml\nbasedpyright: pyproject.toml");
    EXPECT_EQ(Texts::testsLocationText(tools), "pkg/tests/");
    // The flavour follows the file that is configured now. The pyproject.toml with the
    // basedpyright table still exists but no longer decides.
    tools.pyrightConfigPath = root + "/pyrightconfig.json";
    EXPECT_EQ(Texts::toolConfigurationDetail(tools), "ruff: ruff.toml\npyright: pyrightconfig.json");
    // With a source folder set, the tests location is still given from the project root, not from
    // that folder.
    tools.sourcePath = root + "/pkg";
    EXPECT_EQ(Texts::testsLocationText(tools), "pkg/tests/");
}

TEST(TaskRecordTextsTest, SummaryDetailAndDiagnostics)
{
    QuelboProjectTaskRecord record;
    record.task = QuelboProjectTask::ruff;
    record.ok = false;
    record.exitCode = 1;
    record.finishedAt = QDateTime(QDate(2026, 1, 2), QTime(9, 12), Qt::LocalTime);
    // Built with the same system locale and short format as the expected text needs, so the test
    // holds under any time format.
    const QString time = QLocale::system().toString(QTime(9, 12), QLocale::ShortFormat);
    EXPECT_EQ(record.summaryText(), "Ruff Failed, exit 1, " + time);
    // Stopped takes precedence over failed in both texts, though ok is still false and the exit
    // code 1.
    record.stopped = true;
    record.duration = 2.44;
    // The argument with a space must come out in quotes, so the line can be read back as separate
    // arguments.
    record.arguments = QStringList{"-m", "ruff", "check", "my file.py"};
    record.stdoutPreview = "out";
    EXPECT_EQ(record.summaryText(), "Ruff Stopped, exit 1, 2.4 s, " + time);
    EXPECT_EQ(record.detailText(), "Ruff Check stopped\nExit code: 1\nFinished: " + time +
                                       "\nDuration: 2.4 s\nArguments: -m ruff check \"my file.py\"\n\nstdout:\nout");

    QList<QuelboProjectDiagnostic> diagnostics;
    // Yields one error (i = 0), two warnings (1 and 2) and six informational entries (3 to 8),
    // nine in all.
    for (int i = 0; i < 9; ++i) {
        QuelboProjectDiagnostic d;
        d.filePath = "/p/app/main.py";
        // Without a relative path the detail shows just the file name, "main.py".
        d.relativePath = i == 0 ? std::optional<QString>("app/main.py") : std::nullopt;
        d.line = 12;
        d.column = 5;
        d.severity = i == 0 ? "error" : i < 3 ? "warning" : "Information";
        d.message = "Cannot access attribute";
        // An empty rule is treated like an absent one and adds no parentheses.
        d.rule = i == 0 ? std::optional<QString>("reportAttributeAccessIssue") : QString("");
        diagnostics << d;
    }
    record.diagnostics = diagnostics;
    EXPECT_EQ(record.diagnosticsSummary(), "1 error, 2 warnings, 6 info");
    const QStringList lines = record.diagnosticsDetail().split('\n');
    // Eight of the nine diagnostics are listed, and the ninth line is "+1 more".
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "Error: app/main.py:12:5 Cannot access attribute (reportAttributeAccessIssue)");
    EXPECT_EQ(lines[3], "Info: main.py:12:5 Cannot access attribute");
    EXPECT_EQ(lines[8], "+1 more");
    EXPECT_TRUE(record.diagnosticsColorIsRed());
    // With exactly eight left, all are listed and the "more" line disappears.
    record.diagnostics->removeLast();
    EXPECT_EQ(record.diagnosticsDetail().split('\n').size(), 8);
    // An empty list, unlike one never set, means the analysis ran and found nothing.
    record.diagnostics = QList<QuelboProjectDiagnostic>{};
    EXPECT_EQ(record.diagnosticsSummary(), "No diagnostics");
    EXPECT_EQ(record.diagnosticsDetail(), "No diagnostics.");
    EXPECT_EQ(quelboProjectTaskShortTitle(QuelboProjectTask::compile), "Build");
    EXPECT_EQ(quelboProjectTaskTitle(QuelboProjectTask::package), "Build Package");
}

TEST(RunConfigurationTextsTest, DisplayAndDetail)
{
    // The current editor entry is named by its relative path, then by the file name of its script,
    // and only without either by its stored name.
    QuelboRunConfiguration c{"current-editor", "Current Editor", {}, QString("src/app.py"), {}, {}, {}, {}};
    EXPECT_EQ(c.displayName(), "src/app.py");
    c.scriptRelativePath.reset();
    c.scriptPath = "/u/p/tool.py";
    EXPECT_EQ(c.displayName(), "tool.py");
    c.scriptPath.reset();
    EXPECT_EQ(c.displayName(), "Current Editor");

    QuelboRunConfiguration s{"s", "Dashboard", {}, QString("app.py"), QString("streamlit"), {}, {"--server.port", "8502"},
                             {{"B", "2"}, {"A", "1"}}};
    // A streamlit entry runs through the module, so "run" and the script are put ahead of the
    // user's own arguments.
    EXPECT_EQ(s.effectiveArguments(), (QStringList{"run", "app.py", "--server.port", "8502"}));
    // The first flag marks the entry as detected, and the folder passed in stands in for the
    // missing working directory. With the last flag false the variables are only counted.
    EXPECT_EQ(s.detailText(true, QString("/u/p"), false),
              "Source: Detected project entry point\nRun configuration: Dashboard\n"
              "Runs: python -m streamlit run app.py --server.port 8502\n"
              "Working directory: /u/p\nArguments: run app.py --server.port 8502\nEnvironment: 2 variables");
    // With the last flag true the variables are listed, sorted by name whatever order they were
    // given in.
    EXPECT_TRUE(s.detailText(false, std::nullopt, true).endsWith("Environment:\nA=1\nB=2"));
    // A module with neither arguments nor variables leaves those lines out, and its own folder is
    // shown.
    QuelboRunConfiguration m{"m", "CLI", {}, {}, QString("pkg.cli"), QString("/w"), {}, {}};
    EXPECT_EQ(m.detailText(false, std::nullopt, false),
              "Source: Saved run configuration\nRun configuration: CLI\nRuns: python -m pkg.cli\nWorking directory: /w");
}

TEST(TextFormattingTest, Helpers)
{
    // Spaces, quotes and backslashes call for quoting; inside the quotes, quote marks and
    // backslashes are escaped. "C:\\x" has no space and is quoted for its backslash alone.
    EXPECT_EQ(shellJoinedArguments({"a", "", "b c", "say \"hi\"", "C:\\x"}),
              "a  \"b c\" \"say \\\"hi\\\"\" \"C:\\\\x\"");
    // Below a second the value is rounded to whole milliseconds: 249.4 becomes 249 and 0.5 becomes
    // 1. From a minute on, 125.4 splits into 2 minutes and the remaining 5 seconds.
    EXPECT_EQ(formattedDuration(0.2494), "249 ms");
    EXPECT_EQ(formattedDuration(0.0005), "1 ms");
    EXPECT_EQ(formattedDuration(2.44), "2.4 s");
    EXPECT_EQ(formattedDuration(125.4), "2m 5s");
    EXPECT_EQ(environmentVariablesText({{"b", "2"}, {"a", "1"}}), "a=1\nb=2");
    EXPECT_EQ(environmentVariablesText({}), "");
}

TEST(CompletionWordsTest, SourcesOrderAndLimit)
{
    QuelboProjectStructure s;
    s.packageNames = {"mypkg"};
    s.frameworkNames = {"Typer CLI", "FastAPI"};
    // A hyphen becomes an underscore, a dotted name keeps its first part, and version parts are
    // cut off. "MyPkg" repeats the package name apart from case and is dropped.
    s.declaredDependencies = {"python-dateutil>=2", "zope.interface", "MyPkg"};
    QStringList installed = {"Pillow[extra]", "fastapi"};
    // More names than the limit allows. Five words come before them, so the 400 places end with
    // pkg394.
    for (int i = 0; i < 450; ++i)
        installed << QString("pkg%1").arg(i);
    const auto words = QuelboProjectStore::languageCompletionWords(&s, installed, true);
    ASSERT_EQ(words.size(), 400);
    // "Typer CLI" is skipped because a name with a space is no identifier. "Pillow[extra]" loses
    // its extra, and the installed "fastapi" repeats "FastAPI", which came first and keeps its
    // spelling.
    EXPECT_EQ(words.mid(0, 6), (QStringList{"mypkg", "FastAPI", "python_dateutil", "zope", "Pillow", "pkg0"}));
    EXPECT_TRUE(QuelboProjectStore::languageCompletionWords(&s, installed, false).isEmpty());
}
