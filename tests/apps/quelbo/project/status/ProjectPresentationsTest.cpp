/*
 * Checks the readiness, texts and symbols that the presentations derive from a project snapshot. A
 * helper function builds a filled-in demo snapshot; a test changes the fields it is about,
 * constructs a presentation from the result and compares it with exact strings. Where several
 * rules compete, a table of cases shows which one wins. The language server tests also pass in the
 * bundled tools as a pair of functions. The tests share no state, and after changing a snapshot
 * they build a new presentation to see the effect.
 */
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/status/QuelboInterpreterPresentation.h"
#include "apps/quelbo/project/status/QuelboLanguageServerPresentation.h"
#include "apps/quelbo/project/status/QuelboPackageStatusPresentation.h"
#include "apps/quelbo/project/status/QuelboProjectSnapshotFacts.h"
#include "apps/quelbo/project/status/QuelboPythonVersionPresentation.h"
#include "apps/quelbo/project/status/QuelboVirtualEnvironmentPresentation.h"

#include <gtest/gtest.h>

// The presentations of a project snapshot, built from small snapshots that
// differ in the one fact each row is about.

namespace {

using Mode = QuelboInterpreterMode;

// Sets names, paths and versions but leaves the Helper's availability, the environment, the
// requirement and the warnings at the snapshot's defaults. A test that depends on one of those
// sets it itself.
QuelboProjectSnapshot project(Mode mode = Mode::embedded)
{
    QuelboProjectSnapshot s;
    s.projectName = "demo";
    s.projectPath = "/home/u/demo";
    s.interpreterMode = mode;
    // Custom mode gets the .venv path here as well, so tests that compare the executable in a help
    // text set their own path.
    s.interpreterPath = mode == Mode::embedded ? "Embedded runtime" : "/home/u/demo/.venv/bin/python";
    s.pythonVersion = "Python 3.11.2";
    s.helperStatus = "Off";
    return s;
}

// Builds the facts from two functions: whether a capability is bundled, and the reason to show
// when it is not. With analyze false, just that capability is refused; for another one the first
// half of the condition is already true.
QuelboToolchainFacts toolchain(bool analyze)
{
    // The flag is captured by value because the function is called after this one has returned.
    return {[analyze](QuelboToolchainCapability c) { return c != QuelboToolchainCapability::analyze || analyze; },
            [](QuelboToolchainCapability c) { return "No bundled " + quelboToolchainCapabilityRaw(c) + "."; }};
}

} // namespace

// Crosses the interpreter warning with the version requirement. The first row has a satisfied
// requirement and still reports an issue, so the warning wins over the requirement.
TEST(InterpreterPresentationTest, ReadinessTextsAndSymbols)
{
    using R = QuelboProjectInterpreterReadiness;
    struct Case {
        std::optional<QString> warning;
        std::optional<QuelboPythonRequirementStatus> requirement;
        R readiness;
        QString overview;
        QString strip;
        QString badge;
        QString symbol;
    };
    // The fields are the required range, the version found and the verdict. 3.11.2 satisfies
    // >=3.10 but not >=3.12; the third has neither version nor verdict, which is a different state
    // from having no requirement at all.
    const QuelboPythonRequirementStatus matches{">=3.10", "3.11.2", true};
    const QuelboPythonRequirementStatus fails{">=3.12", "3.11.2", false};
    const QuelboPythonRequirementStatus undecided{">=3.10", std::nullopt, std::nullopt};
    // The undecided row changes the strip to Custom Check while its badge and symbol stay those of
    // a usable interpreter. With no requirement the readiness is unverified, yet the strip shows
    // no sign of it.
    const Case cases[] = {
        {"Custom interpreter does not exist.", matches, R::issue, "Interpreter issue", "Interpreter: Custom Issue", "Custom Issue",
         "exclamationmark.triangle"},
        {std::nullopt, fails, R::pythonIncompatible, "Python incompatible", "Interpreter: Python incompatible", "Python incompatible",
         "exclamationmark.triangle"},
        {std::nullopt, undecided, R::pythonRequirementUnknown, "Python requirement not verified", "Interpreter: Custom Check", "Custom",
         "terminal"},
        {std::nullopt, matches, R::ready, "Ready", "Interpreter: Custom", "Custom", "terminal"},
        {std::nullopt, std::nullopt, R::unverified, "Not verified", "Interpreter: Custom", "Custom", "terminal"},
    };
    for (const auto &c : cases) {
        // Starts from a new snapshot for each row, so a warning from one row cannot leak into the
        // next.
        auto s = project(Mode::custom);
        s.interpreterWarning = c.warning;
        s.pythonRequirementStatus = c.requirement;
        const QuelboInterpreterPresentation p(s);
        EXPECT_EQ(p.readiness, c.readiness) << c.overview.toStdString();
        EXPECT_EQ(p.overviewText, c.overview);
        EXPECT_EQ(p.statusStripText, c.strip);
        EXPECT_EQ(p.sidebarBadgeText, c.badge);
        EXPECT_EQ(p.sidebarSystemImage, c.symbol);
    }
}

TEST(InterpreterPresentationTest, HelpListsRequirementIssueAndEnvironment)
{
    auto s = project(Mode::custom);
    s.interpreterPath = "/opt/py/bin/python3";
    s.interpreterWarning = "Custom interpreter is not executable.";
    s.pythonRequirementStatus = QuelboPythonRequirementStatus{">=3.10", "3.11.2", true};
    // B is given before A, and the help must still list A=1 first.
    s.runEnvironmentVariables = {{"B", "2"}, {"A", "1"}};
    EXPECT_EQ(QuelboInterpreterPresentation(s).help,
              "Interpreter: Custom\nPython: Python 3.11.2\nExecutable: /opt/py/bin/python3\nRuns through Quelbo Helper.\n"
              "Requires Python >=3.10. Current version: 3.11.2. Requirement is satisfied.\n"
              "Issue: Custom interpreter is not executable.\nRun environment:\nA=1\nB=2");
    // With no variables the heading goes too, rather than standing over an empty list.
    s.runEnvironmentVariables.clear();
    EXPECT_FALSE(QuelboInterpreterPresentation(s).help.contains("Run environment"));
}

TEST(VirtualEnvironmentPresentationTest, FirstMatchingRowWins)
{
    using R = QuelboProjectVirtualEnvironmentReadiness;
    // The first five fields go into the snapshot; the last three are what must come out.
    struct Case {
        bool hasProject;
        Mode mode;
        bool helper;
        bool exists;
        std::optional<QString> path;
        R readiness;
        QString strip;
        QString help;
    };
    // The early rows also satisfy later rules, which proves the order. The first has a Helper and
    // an existing .venv but no project, and the missing project wins. Embedded mode likewise
    // ignores an existing .venv. The two ready rows differ in the path: the help shows it if known
    // and a general sentence if not.
    const Case cases[] = {
        {false, Mode::helperVirtualEnvironment, true, true, std::nullopt, R::noProject, ".venv: No Project",
         "Open a project folder to use a project .venv."},
        {true, Mode::embedded, true, true, std::nullopt, R::embeddedRuntime, ".venv: Not Used",
         "Embedded mode uses the bundled runtime and does not use the project .venv."},
        {true, Mode::custom, false, false, std::nullopt, R::customInterpreter, "Env: Custom Python",
         "Custom interpreter mode runs through Quelbo Helper using the selected Python executable, not the project .venv."},
        {true, Mode::helperVirtualEnvironment, false, true, std::nullopt, R::helperRequired, ".venv: Helper Required",
         "Start Quelbo Helper to inspect or create the project .venv."},
        {true, Mode::helperVirtualEnvironment, true, true, "/home/u/demo/.venv", R::ready, ".venv: Ready", "/home/u/demo/.venv"},
        {true, Mode::helperVirtualEnvironment, true, true, std::nullopt, R::ready, ".venv: Ready", "Project .venv is available."},
        {true, Mode::helperVirtualEnvironment, true, false, std::nullopt, R::missing, ".venv: Missing",
         "Create the project .venv before running project tasks or installing project dependencies."},
    };
    for (const auto &c : cases) {
        auto s = project(c.mode);
        // A snapshot without a path is what counts as no project; the name stays set.
        if (!c.hasProject)
            s.projectPath.reset();
        s.helperAvailable = c.helper;
        s.virtualEnvironmentExists = c.exists;
        s.virtualEnvironmentPath = c.path;
        const QuelboVirtualEnvironmentPresentation p(s);
        EXPECT_EQ(p.readiness, c.readiness) << c.strip.toStdString();
        EXPECT_EQ(p.statusStripText, c.strip);
        EXPECT_EQ(p.help, c.help);
    }
}

TEST(LanguageServerPresentationTest, ReadinessRulesInOrder)
{
    using R = QuelboProjectLanguageServerReadiness;
    // The change function edits an embedded demo snapshot without a Helper, so a row states just
    // its difference from that. The flag says whether the bundled tools can analyze.
    struct Case {
        const char *name;
        std::function<void(QuelboProjectSnapshot &)> change;
        bool bundledAnalyze;
        R readiness;
    };
    // Makes an inspected tool status in which Pyright was or was not found. A snapshot without
    // such a status counts as not inspected instead.
    const auto inspected = [](bool pyright) {
        QuelboProjectToolStatus status;
        status.toolsInspected = true;
        status.pyrightAvailable = pyright;
        return status;
    };
    // Without a Helper, embedded mode depends on the bundled tools: ready with them, Pyright
    // missing without. With a Helper the project's own tools decide, so the last row is ready
    // although nothing bundled can analyze, and the row before it is not although something can.
    const Case cases[] = {
        {"off before no project", [](auto &s) { s.languageServerEnabled = false; s.projectPath.reset(); }, true, R::disabled},
        {"no project", [](auto &s) { s.projectPath.reset(); }, true, R::noProject},
        {"custom without helper", [](auto &s) { s.interpreterMode = Mode::custom; }, true, R::helperRequired},
        {"bundled fallback", [](auto &) {}, true, R::ready},
        {"no bundled analysis", [](auto &) {}, false, R::pyrightMissing},
        {"interpreter warning", [](auto &s) { s.helperAvailable = true; s.interpreterWarning = "x"; }, true, R::interpreterIssue},
        {"no venv",
         [](auto &s) {
             // The Helper has to be there for this row, since the missing .venv is reported from
             // what it can see.
             s.helperAvailable = true;
             s.interpreterMode = Mode::helperVirtualEnvironment;
         },
         true, R::virtualEnvironmentMissing},
        {"not inspected", [](auto &s) { s.helperAvailable = true; }, true, R::toolsNotInspected},
        {"pyright missing", [&](auto &s) { s.helperAvailable = true; s.projectToolStatus = inspected(false); }, true, R::pyrightMissing},
        {"pyright ready", [&](auto &s) { s.helperAvailable = true; s.projectToolStatus = inspected(true); }, false, R::ready},
    };
    for (const auto &c : cases) {
        auto s = project();
        c.change(s);
        // The row's name goes into the failure message, because several rows expect the same
        // readiness.
        EXPECT_EQ(QuelboProjectSnapshotFacts::languageServerReadiness(s, toolchain(c.bundledAnalyze)), c.readiness) << c.name;
    }
}

TEST(LanguageServerPresentationTest, TextsForTheBundledFallbackAndAConfig)
{
    auto s = project();
    QuelboProjectStructure structure;
    // The path sits in the optional structure, and the help ends with it as its Config line.
    structure.pyrightConfigPath = "/home/u/demo/pyrightconfig.json";
    s.structure = structure;
    const QuelboLanguageServerPresentation ready(s, toolchain(true));
    EXPECT_EQ(ready.statusStripText, "LSP: Pyright ready");
    EXPECT_EQ(ready.sidebarSystemImage, "checkmark.circle");
    EXPECT_EQ(ready.analysisInterpreter, "Bundled Python 3.11");
    EXPECT_EQ(ready.help, "Language server is enabled for this project.\nAnalysis interpreter: Bundled Python 3.11\n"
                          "Analysis uses the signed bundled fallback; project packages are not mixed with bundled packages.\n"
                          "Helper is offline, so analysis uses the signed bundled Pyright toolchain with embedded Python.\n"
                          "Config: /home/u/demo/pyrightconfig.json");
    // The reason comes from the second function of the toolchain, which puts the capability's raw
    // name into its sentence.
    EXPECT_TRUE(QuelboLanguageServerPresentation(s, toolchain(false)).help.contains("No bundled analyze."));

    s.languageServerEnabled = false;
    // When disabled, the help is this one sentence. The config path is still in the snapshot but
    // is not shown.
    EXPECT_EQ(QuelboLanguageServerPresentation(s, toolchain(true)).help,
              "Language server is disabled for this project. Enable it in Project Settings.");
    s.languageServerEnabled = true;
    // The structure keeps its config path here as well, so it is the missing project that removes
    // the Config line.
    s.projectPath.reset();
    EXPECT_FALSE(QuelboLanguageServerPresentation(s, toolchain(true)).help.contains("Config: "));
}

TEST(PythonVersionPresentationTest, CheckAndHelp)
{
    auto embedded = project();
    const QuelboPythonVersionPresentation plain(embedded);
    EXPECT_EQ(plain.statusStripText, "Python: Python 3.11.2");
    // The check text is optional, and embedded mode without a requirement has none.
    EXPECT_FALSE(plain.versionCheckText);
    EXPECT_EQ(plain.help, "Active Python version: Python 3.11.2");

    auto custom = project(Mode::custom);
    custom.interpreterPath = "/opt/py/bin/python3";
    custom.pythonVersion = "Custom Python (version not inspected)";
    // A requirement that could not be decided: neither a version nor a verdict is known.
    custom.pythonRequirementStatus = QuelboPythonRequirementStatus{">=3.10", std::nullopt, std::nullopt};
    const QuelboPythonVersionPresentation uninspected(custom);
    EXPECT_EQ(uninspected.versionCheckText, "Requires >=3.10");
    EXPECT_EQ(uninspected.help, "Custom interpreter executable: /opt/py/bin/python3\nRuns through Quelbo Helper.\n"
                                "Quelbo does not inspect this interpreter version before execution.\n"
                                "Requires Python >=3.10.\nCurrent version: Custom Python (version not inspected).\n"
                                "Requirement could not be fully verified.");

    // Without a requirement the text goes by the version: the wording for an uninspected
    // interpreter gives Not inspected, a real number gives No requirement.
    custom.pythonRequirementStatus.reset();
    EXPECT_EQ(QuelboPythonVersionPresentation(custom).versionCheckText, "Not inspected");
    custom.pythonVersion = "3.12.1";
    EXPECT_EQ(QuelboPythonVersionPresentation(custom).versionCheckText, "No requirement");
}

TEST(PackageStatusPresentationTest, DependenciesOrPackageCount)
{
    auto s = project();
    // Seven declared, none installed, seven names missing. The help spells out five names and
    // counts the rest: 7 - 5 = 2, hence +2 more.
    s.dependencyStatus = QuelboDependencyStatus{7, 0, {"a", "b", "c", "d", "e", "f", "g"}};
    const QuelboPackageStatusPresentation missing(s);
    EXPECT_EQ(missing.statusStripText, "Deps: 0/7");
    EXPECT_EQ(missing.overviewValue, "0/7 installed");
    EXPECT_EQ(missing.help, "Missing: a, b, c, d, e, +2 more");

    s.dependencyStatus = QuelboDependencyStatus{2, 2, {}};
    EXPECT_EQ(QuelboPackageStatusPresentation(s).help, "No missing declared dependencies.");

    // With no dependency status the presentation falls back to the package count. Zero packages
    // after an inspection is a real answer and is shown as 0.
    s.dependencyStatus.reset();
    s.packagesInspected = true;
    s.packageCount = 0;
    const QuelboPackageStatusPresentation counted(s);
    EXPECT_EQ(counted.overviewValue, "0");
    EXPECT_EQ(counted.statusStripText, "Packages: 0");

    // The count is still 0, so it is the flag that tells not inspected from empty.
    s.packagesInspected = false;
    const QuelboPackageStatusPresentation unknown(s);
    EXPECT_EQ(unknown.statusStripText, "Packages: Not inspected");
    EXPECT_EQ(unknown.sidebarValue, "-");
}

TEST(SnapshotFactsTest, EnvironmentSummaryAndHelperAction)
{
    auto s = project(Mode::helperVirtualEnvironment);
    EXPECT_EQ(QuelboProjectSnapshotFacts::runEnvironmentSummary(s), "None");
    s.runEnvironmentVariables = {{"b", "2"}};
    EXPECT_EQ(QuelboProjectSnapshotFacts::runEnvironmentSummary(s), "1 variable");
    // Added after b, so finding A first below shows that the entries are ordered by key and not by
    // insertion.
    s.runEnvironmentVariables.insert("A", "1");
    EXPECT_EQ(QuelboProjectSnapshotFacts::runEnvironmentSummary(s), "2 variables");
    const auto entries = QuelboProjectSnapshotFacts::sortedRunEnvironmentVariables(s);
    // Stops the test on a wrong size, since the next line indexes the list.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].key, "A");

    // This snapshot wants a .venv and has no Helper, so the action is offered. Embedded mode has
    // no use for it, and without a project it is not offered even in custom mode.
    const auto action = QuelboProjectSnapshotFacts::helperSetupAction(s);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->label().title, "Get Helper");
    EXPECT_EQ(action->label().symbol, "arrow.down.circle");
    s.interpreterMode = Mode::embedded;
    EXPECT_FALSE(QuelboProjectSnapshotFacts::helperSetupAction(s));
    s.interpreterMode = Mode::custom;
    s.projectPath.reset();
    EXPECT_FALSE(QuelboProjectSnapshotFacts::helperSetupAction(s));
}
