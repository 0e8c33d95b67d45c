/*
 * Checks the text, order, colour and enabled state of the parts of the project overview by calling
 * the content functions directly, with no window involved. Most tests take a snapshot from the
 * fixture, change a copy of it where a folder could not easily give the wanted state, and compare
 * the returned rows or buttons with literal values. Activity flags are passed separately from the
 * snapshot, so one snapshot serves idle, running and stopping cases. An empty optional stands for
 * a project that is still loading, and several parts have a test or a case for it. Many tests are
 * tables of cases whose label is printed on failure.
 */
#include "OverviewProjects.h"

#include "apps/quelbo/project/status/QuelboRunConfigurationPresentation.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewContent.h"

#include <gtest/gtest.h>

// What each part of the project overview shows, decided from snapshots the
// project store builds of real folders, with the activity values varied.

namespace {

namespace Content = QuelboProjectOverviewContent;
using Tone = QuelboSettingsTone;
using Item = Content::FooterItem;
using Activity = QuelboProjectStatusActivity;
using Row = QuelboProjectOverviewRow;

// Keeps order and duplicates, so comparing the result with a list also shows rows that are
// missing, extra or moved.
QStringList titlesOf(const QList<Row> &rows)
{
    QStringList titles;
    for (const Row &row : rows)
        titles << row.title;
    return titles;
}

// Returns the first row with the title, or null when there is none, which the tests use to assert
// that a row is absent. The pointer leads into the given list. A temporary list may therefore be
// passed only when the result is used within the same expression, as some of the summary checks
// do.
const Row *rowTitled(const QList<Row> &rows, const QString &title)
{
    for (const Row &row : rows)
        if (row.title == title)
            return &row;
    return nullptr;
}


} // namespace

// TEST_F takes the suite name from the class, so this empty subclass gives the tests their own
// name while reusing the fixture's snapshots.
class ProjectOverviewContentTest : public OverviewProjectTest {};

// Only the kind of each button and the order are compared here; titles, tooltips and enabled
// states have a test of their own. Open, refresh and settings appear in each case, and the others
// come between refresh and settings.
TEST_F(ProjectOverviewContentTest, FooterOffersWhatTheSnapshotAllows)
{
    const QString root = requirementsProject();
    struct Case {
        QString what;
        std::optional<QuelboProjectSnapshot> snapshot;
        Activity activity;
        QList<Item> items;
    };
    // Same state as the custom case without a Helper, but with the folder taken away. The expected
    // lists differ by getHelper alone, which shows that this button needs a project folder as well
    // as an absent Helper.
    auto withoutPath = snapshotOf(root, Mode::custom, Helper::off);
    withoutPath.projectPath.reset();
    // The flag is set on its own, so the case that uses it differs from the plain present .venv
    // case in nothing else. Both expect the reveal button and no create button.
    Activity creating;
    creating.isCreatingVirtualEnvironment = true;
    const Case cases[] = {
        {"no snapshot", std::nullopt, {}, {Item::openProject, Item::refresh, Item::settings}},
        // Embedded mode never asks for the Helper.
        {"embedded without Helper", snapshotOf(root, Mode::embedded, Helper::off), {}, {Item::openProject, Item::refresh, Item::settings}},
        {"custom without Helper", snapshotOf(root, Mode::custom, Helper::off), {},
         {Item::openProject, Item::refresh, Item::getHelper, Item::settings}},
        {"custom without a project folder", withoutPath, {}, {Item::openProject, Item::refresh, Item::settings}},
        {".venv missing", snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::missing), {},
         {Item::openProject, Item::refresh, Item::createVirtualEnvironment, Item::installDependencies, Item::settings}},
        {".venv present", snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::present), {},
         {Item::openProject, Item::refresh, Item::revealVirtualEnvironment, Item::installDependencies, Item::settings}},
        // Once the .venv is there the create button goes, even while the
        // flag of its creation is still set.
        {".venv present while creating", snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::present), creating,
         {Item::openProject, Item::refresh, Item::revealVirtualEnvironment, Item::installDependencies, Item::settings}},
    };
    for (const Case &c : cases) {
        QList<Item> items;
        // The content function returns each item together with its button; only the item is kept
        // for the comparison.
        for (const auto &button : Content::footerButtons(c.snapshot, c.activity))
            items << button.item;
        EXPECT_EQ(items, c.items) << c.what.toStdString();
    }
}

// Compares whole buttons, so a change of title, symbol, tooltip or enabled state in the compared
// ones fails the test. The snapshot with a missing .venv is used because it offers both the create
// and the install button.
TEST_F(ProjectOverviewContentTest, FooterButtonFacesFollowTheFlagsAndTheMode)
{
    const QString root = requirementsProject();
    // Returns a copy, so it may be called on a temporary list. A missing item records a failure
    // and yields a default button instead of stopping the test, and the checks after it still run.
    const auto find = [](const QList<Content::FooterButton> &buttons, Item item) {
        for (const auto &b : buttons)
            if (b.item == item)
                return b.button;
        ADD_FAILURE() << "no footer item " << int(item);
        return QuelboProjectOverviewButton{};
    };
    const auto missing = snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::missing);

    auto idle = Content::footerButtons(missing, {});
    EXPECT_EQ(find(idle, Item::createVirtualEnvironment),
              (QuelboProjectOverviewButton{"Create .venv", "plus.circle", QString("Create the project virtual environment"), true}));
    EXPECT_EQ(find(idle, Item::installDependencies),
              (QuelboProjectOverviewButton{"Install Dependencies", "tray.and.arrow.down",
                                           QString("Install project dependencies into the project .venv"), true}));
    // Refresh and Settings carry no tooltip, and that is expected as an empty optional, not as an
    // empty string.
    EXPECT_EQ(find(idle, Item::refresh), (QuelboProjectOverviewButton{"Refresh", "arrow.clockwise", std::nullopt, true}));
    EXPECT_EQ(find(idle, Item::settings), (QuelboProjectOverviewButton{"Settings", "gearshape", std::nullopt, true}));
    EXPECT_EQ(find(idle, Item::openProject).help, QString("Open a project folder"));

    // Both flags can be set in one activity because each button reacts to its own. The create
    // button changes its title and is disabled but keeps its symbol and tooltip.
    Activity busy;
    busy.isCreatingVirtualEnvironment = true;
    busy.isInstallingProjectDependencies = true;
    const auto working = Content::footerButtons(missing, busy);
    EXPECT_EQ(find(working, Item::createVirtualEnvironment),
              (QuelboProjectOverviewButton{"Creating...", "plus.circle", QString("Create the project virtual environment"), false}));
    EXPECT_EQ(find(working, Item::installDependencies).title, "Installing...");
    EXPECT_FALSE(find(working, Item::installDependencies).enabled);

    // The install tooltip names where the packages go by the mode, never by
    // where they come from.
    const auto custom = snapshotOf(root, Mode::custom, Helper::connected, Venv::present);
    // The install button has to be offered for its tooltip to be looked up, so the test stops here
    // if the snapshot does not allow installing.
    ASSERT_TRUE(custom.canInstallProjectDependencies);
    EXPECT_EQ(find(Content::footerButtons(custom, {}), Item::installDependencies).help,
              QString("Install project dependencies into the selected custom interpreter"));
    // Only the mode is changed; the packages, the .venv and the permission to install stay those
    // of the custom snapshot. The different tooltip can then come from nothing but the mode.
    auto embedded = custom;
    embedded.interpreterMode = Mode::embedded;
    EXPECT_EQ(find(Content::footerButtons(embedded, {}), Item::installDependencies).help,
              QString("Install project dependencies into the active project environment"));
    EXPECT_EQ(find(Content::footerButtons(snapshotOf(root, Mode::custom, Helper::off), {}), Item::getHelper),
              (QuelboProjectOverviewButton{"Get Helper", "arrow.down.circle",
                                           QString("Download Quelbo Helper for project .venv and full pip support"), true}));
}

// The first row is the verdict, and the findings follow in the order they were recorded. Each
// finding takes its title and colour from its own severity: ok gives Ready, warning gives Warnings
// and error gives Needs Setup.
TEST_F(ProjectOverviewContentTest, HealthRowsListTheFindingsUnderTheVerdict)
{
    using S = QuelboProjectHealthSeverity;
    const auto base = snapshotOf(requirementsProject(), Mode::embedded, Helper::off);
    struct Case {
        QString what;
        QuelboProjectHealth health;
        QList<Row> rows;
    };
    const QuelboProjectHealthIssue warning{"run.workingDirectory.missing", "Working directory is missing.", S::warning};
    const QuelboProjectHealthIssue error{"interpreter.warning", "Custom interpreter does not exist.", S::error};
    const QuelboProjectHealthIssue note{"project.note", "Project scanned.", S::ok};
    // With an error present the verdict counts errors only: one warning and one error read as "1
    // setup issue", yet both findings are listed. Two warnings and no error read as "2 warnings".
    // An empty list gets a Checks row in place of findings, and that row stays green even under a
    // red verdict.
    const Case cases[] = {
        {"ready", {S::ok, {}},
         {{"Status", "Ready", Tone::green, std::nullopt}, {"Checks", "No project setup issues detected.", Tone::green, std::nullopt}}},
        {"warning then error", {S::error, {warning, error}},
         {{"Status", "1 setup issue", Tone::red, std::nullopt},
          {"Warnings", warning.message, Tone::orange, std::nullopt},
          {"Needs Setup", error.message, Tone::red, std::nullopt}}},
        {"two warnings", {S::warning, {warning, {"dependencies.missing", "2 dependencies missing.", S::warning}}},
         {{"Status", "2 warnings", Tone::orange, std::nullopt},
          {"Warnings", warning.message, Tone::orange, std::nullopt},
          {"Warnings", "2 dependencies missing.", Tone::orange, std::nullopt}}},
        // An ok finding counts as a warning in the summary.
        {"ok finding", {S::ok, {note}},
         {{"Status", "1 warning", Tone::green, std::nullopt}, {"Ready", note.message, Tone::green, std::nullopt}}},
        // The colour follows the recorded severity, the text the issues.
        {"error severity without issues", {S::error, {}},
         {{"Status", "Ready", Tone::red, std::nullopt}, {"Checks", "No project setup issues detected.", Tone::green, std::nullopt}}},
    };
    for (const Case &c : cases) {
        // Each case changes a fresh copy, so the health of one case cannot leak into the next.
        auto s = base;
        s.health = c.health;
        EXPECT_EQ(Content::healthRows(s), c.rows) << c.what.toStdString();
    }
    EXPECT_EQ(Content::healthRows(std::nullopt), (QList<Row>{{"Status", "Loading", Tone::primary, std::nullopt}}));
    // The store's own verdict of a folder without a project shows as it is.
    const auto store = snapshotOf(requirementsProject("other"), Mode::embedded, Helper::off);
    // The other cases overwrite the health, so this is the one check here that the verdict's text
    // agrees with what a store computes.
    EXPECT_EQ(Content::healthRows(store).first().value, store.health.summaryText());
}

TEST_F(ProjectOverviewContentTest, InterpreterRowsWithoutSnapshotLoad)
{
    // The whole list is compared, so this also fixes that no Version check, Issue or .venv path
    // row appears before a snapshot exists. Facts that come from the project's files read "Not
    // declared" or "Not detected" instead of "Loading". The status-like rows are secondary and the
    // plain values primary.
    const QList<Row> expected{
        {"Mode", "Loading", Tone::primary, std::nullopt},
        {"Interpreter status", "Loading", Tone::secondary, std::nullopt},
        {"Python", "Loading", Tone::primary, std::nullopt},
        {"Language server", "Loading", Tone::secondary, std::nullopt},
        {"Analysis Python", "Loading", Tone::primary, std::nullopt},
        {"Requires Python", "Not declared", Tone::primary, std::nullopt},
        {"Version hint", "Not detected", Tone::primary, std::nullopt},
        {"Executable", "Loading", Tone::primary, std::nullopt},
        {".venv", "Loading", Tone::secondary, std::nullopt},
        {"Local envs", "Not detected", Tone::primary, std::nullopt},
        {"Run environment", "Loading", Tone::primary, std::nullopt},
    };
    EXPECT_EQ(Content::interpreterRows(std::nullopt), expected);
}

// Covers the fullest set of interpreter rows: a declared requirement, a version hint, two local
// environments and run variables.
TEST_F(ProjectOverviewContentTest, InterpreterRowsOfAProjectWithItsOwnVenv)
{
    const QString root = makeFolder("code/lib");
    writeFile(root + "/pyproject.toml", "[project]\nname = \"lib\"\nrequires-python = \">=3.10\"\n");
    // The file ends in a line break, while the row is expected to show just "3.12"; the break must
    // not reach the value.
    writeFile(root + "/.python-version", "3.12\n");
    // Two environment folders are made so that the Local envs row has something to join. Its value
    // lists the names with commas, and its tooltip lists the full paths one per line.
    writeFile(root + "/.venv/pyvenv.cfg", "home = /usr/bin\n");
    writeFile(root + "/venv/pyvenv.cfg", "home = /usr/bin\n");
    // The variables are given as B, then A. QMap iterates by key, so the rows and the tooltip come
    // out as A, then B, whatever the order of insertion.
    const auto s = snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::present, {{"B", "2"}, {"A", "1"}});
    const auto rows = Content::interpreterRows(s);

    // Fixes where the optional rows go: Version check directly after the hint, .venv path after
    // Local envs, and one row per variable after the Run environment count.
    EXPECT_EQ(titlesOf(rows), (QStringList{"Mode", "Interpreter status", "Python", "Language server", "Analysis Python", "Requires Python",
                                           "Version hint", "Version check", "Executable", ".venv", "Local envs", ".venv path",
                                           "Run environment", "A", "B"}));
    EXPECT_EQ(*rowTitled(rows, "Mode"), (Row{"Mode", "Project .venv", Tone::primary, std::nullopt}));
    // 3.12.1 meets >=3.10: the Python and its check are green.
    EXPECT_EQ(rowTitled(rows, "Python")->tone, Tone::green);
    EXPECT_EQ(rowTitled(rows, "Version check")->tone, Tone::green);
    EXPECT_EQ(rowTitled(rows, "Interpreter status")->tone, Tone::green);
    EXPECT_EQ(rowTitled(rows, ".venv")->tone, Tone::green);
    EXPECT_EQ(*rowTitled(rows, "Requires Python"), (Row{"Requires Python", ">=3.10", Tone::primary, std::nullopt}));
    EXPECT_EQ(*rowTitled(rows, "Version hint"), (Row{"Version hint", "3.12", Tone::primary, QString("3.12 from .python-version.")}));
    EXPECT_EQ(*rowTitled(rows, "Local envs"),
              (Row{"Local envs", ".venv, venv", Tone::primary, root + "/.venv\n" + root + "/venv"}));
    EXPECT_EQ(*rowTitled(rows, ".venv path"), (Row{".venv path", root + "/.venv", Tone::primary, std::nullopt}));
    // The value counts the variables and the tooltip spells them out, so two entries give "2
    // variables" with "A=1" and "B=2" on separate lines.
    EXPECT_EQ(*rowTitled(rows, "Run environment"), (Row{"Run environment", "2 variables", Tone::primary, QString("A=1\nB=2")}));
    EXPECT_EQ(*rowTitled(rows, "A"), (Row{"A", "1", Tone::primary, std::nullopt}));
}

TEST_F(ProjectOverviewContentTest, InterpreterRowsShowTheIssueAndTheFallbacks)
{
    const QString root = requirementsProject();
    // A custom interpreter without the Helper cannot run: the issue stands
    // in red right after the executable.
    const auto custom = snapshotOf(root, Mode::custom, Helper::off);
    // The warning is dereferenced below, so the test has to stop here if the snapshot has none.
    ASSERT_TRUE(custom.interpreterWarning.has_value());
    const auto rows = Content::interpreterRows(custom);
    const QStringList titles = titlesOf(rows);
    ASSERT_TRUE(titles.contains("Issue"));
    // If Executable were missing, indexOf would return -1 and the sum would be 0, so an Issue row
    // at the very top would pass this line. The position has a meaning only while both rows exist.
    EXPECT_EQ(titles.indexOf("Issue"), titles.indexOf("Executable") + 1);
    EXPECT_EQ(*rowTitled(rows, "Issue"), (Row{"Issue", *custom.interpreterWarning, Tone::red, std::nullopt}));
    EXPECT_EQ(rowTitled(rows, "Interpreter status")->tone, Tone::red);
    EXPECT_EQ(rowTitled(rows, "Mode")->value, "Custom");

    // Embedded, without a scanned structure, a requirement or variables.
    auto embedded = snapshotOf(root, Mode::embedded, Helper::off);
    // Each cleared optional takes away the source of some rows: the structure feeds the hint and
    // the local environments, the requirement status feeds the declared version and its check, and
    // the path feeds the .venv path row. The rows that remain fall back to fixed text, while the
    // optional ones vanish.
    embedded.structure.reset();
    embedded.pythonRequirementStatus.reset();
    embedded.virtualEnvironmentPath.reset();
    const auto plain = Content::interpreterRows(embedded);
    EXPECT_EQ(rowTitled(plain, "Mode")->value, "Embedded");
    EXPECT_EQ(rowTitled(plain, ".venv")->tone, Tone::secondary);
    EXPECT_EQ(rowTitled(plain, "Python")->tone, Tone::primary);
    EXPECT_EQ(*rowTitled(plain, "Requires Python"), (Row{"Requires Python", "Not declared", Tone::primary, std::nullopt}));
    EXPECT_EQ(*rowTitled(plain, "Version hint"), (Row{"Version hint", "Not detected", Tone::primary, std::nullopt}));
    EXPECT_EQ(*rowTitled(plain, "Local envs"), (Row{"Local envs", "Not detected", Tone::primary, std::nullopt}));
    // Having a snapshot without variables differs from having none: the value is "None" with an
    // explaining tooltip, not "Loading" without one.
    EXPECT_EQ(*rowTitled(plain, "Run environment"),
              (Row{"Run environment", "None", Tone::primary, QString("No run environment variables are configured.")}));
    // These rows appear only when there is something to report, so their absence is tested by the
    // null result and not by a placeholder value.
    for (const QString absent : {"Version check", "Issue", ".venv path"})
        EXPECT_EQ(rowTitled(plain, absent), nullptr) << absent.toStdString();

    // A scanned folder without local environments, and a hint whose source
    // is unknown.
    auto scanned = snapshotOf(root, Mode::embedded, Helper::off);
    // A structure exists this time, so empty findings carry a tooltip saying what was looked for.
    // Without a structure the same rows have no tooltip, as the checks above expect.
    scanned.structure->pythonVersionHint = QString("3.11");
    // The hint itself remains. The value still shows 3.11, and only the tooltip falls back to the
    // text for no detected source.
    scanned.structure->pythonVersionHintSource.reset();
    const auto hinted = Content::interpreterRows(scanned);
    EXPECT_EQ(*rowTitled(hinted, "Version hint"),
              (Row{"Version hint", "3.11", Tone::primary,
                   QString("No .python-version, .tool-versions, mise.toml, runtime.txt, or Conda environment Python version hint "
                           "detected.")}));
    EXPECT_EQ(*rowTitled(hinted, "Local envs"),
              (Row{"Local envs", "Not detected", Tone::primary, QString("No local virtual environment directories detected at the project root.")}));
}

// The Run button takes its tooltip from whatever blocks it, while the Stop button exists only
// during a run. Each table row states both, because they are shown together and must agree.
TEST_F(ProjectOverviewContentTest, RunButtonSaysWhyItCannotRun)
{
    const QString root = requirementsProject();
    const auto ready = snapshotOf(root, Mode::embedded, Helper::off);
    ASSERT_TRUE(ready.selectedRunConfiguration.has_value());
    // The tooltip of the ready state is read from the presentation, so this test checks that the
    // button passes it on and does not repeat its wording.
    const QString readyHelp = QuelboRunConfigurationPresentation(ready, false).help;
    struct Case {
        QString what;
        std::optional<QuelboProjectSnapshot> snapshot;
        Activity activity;
        QuelboProjectOverviewButton run;
        std::optional<QuelboProjectOverviewButton> stop;
    };
    Activity running;
    running.isRunningRunConfiguration = true;
    // Stopping is a copy of running with a second flag, as a run that is being stopped is still
    // running. The Run button therefore looks the same in both cases, and only the Stop button
    // changes its title and becomes disabled.
    Activity stopping = running;
    stopping.isStoppingRunConfiguration = true;
    Activity task;
    task.runningProjectTask = QuelboProjectTask::test;
    Activity creating;
    creating.isCreatingVirtualEnvironment = true;
    Activity installing;
    installing.isInstallingProjectDependencies = true;
    // Apart from stopping, each blocked case sets a single flag, so its tooltip names exactly that
    // cause. The title changes to "Running" only for the run configuration itself; a project task,
    // .venv creation or an installation leaves it at "Run".
    const Case cases[] = {
        {"loading", std::nullopt, {}, {"Run", "play.fill", QString("Loading run configuration."), false}, std::nullopt},
        {"ready", ready, {}, {"Run", "play.fill", readyHelp, true}, std::nullopt},
        {"running", ready, running, {"Running", "play.fill", QString("Run configuration is already running."), false},
         QuelboProjectOverviewButton{"Stop", "xmark.circle", QString("Stop run configuration"), true}},
        {"stopping", ready, stopping, {"Running", "play.fill", QString("Run configuration is already running."), false},
         QuelboProjectOverviewButton{"Stopping", "xmark.circle", QString("Stopping run configuration"), false}},
        {"a task runs", ready, task, {"Run", "play.fill", QString("Wait for the running project task to finish."), false}, std::nullopt},
        {"creating .venv", ready, creating,
         {"Run", "play.fill", QString("Wait for project .venv creation before running the configuration."), false}, std::nullopt},
        {"installing", ready, installing,
         {"Run", "play.fill", QString("Wait for dependency installation before running the configuration."), false}, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Content::runButton(c.snapshot, c.activity), c.run) << c.what.toStdString();
        // The Stop button depends on the activity alone and takes no snapshot.
        EXPECT_EQ(Content::stopRunButton(c.activity), c.stop) << c.what.toStdString();
    }
}

TEST_F(ProjectOverviewContentTest, RunRowsShowTheConfigurationAndTheScan)
{
    const auto loading = Content::runRows(std::nullopt);
    // The checks below address rows by position, so the titles and their order are fixed first.
    EXPECT_EQ(titlesOf(loading), (QStringList{"Name", "Source", "Script", "Working directory", "Terminal directory", "Arguments",
                                              "Environment", "Env files", "Project scripts"}));
    // The first seven rows describe the run configuration and load with it. The last two report
    // findings of the scan and read "Not detected" from the start.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(loading[i], (Row{loading[i].title, "Loading", Tone::primary, std::nullopt}));
    EXPECT_EQ(loading[7], (Row{"Env files", "Not detected", Tone::primary, std::nullopt}));
    EXPECT_EQ(loading[8], (Row{"Project scripts", "Not detected", Tone::primary, std::nullopt}));

    const QString root = requirementsProject();
    // Both files have to be on disk before the snapshot is taken. They show that a dot file and a
    // Conda file end up in the same Env files row, names in the value and full paths in the
    // tooltip.
    writeFile(root + "/.env", "A=1\n");
    writeFile(root + "/environment.yml", "name: app\n");
    const auto s = snapshotOf(root, Mode::embedded, Helper::off);
    const auto rows = Content::runRows(s);
    const QuelboRunConfigurationPresentation p(s, false);
    EXPECT_EQ(rows[0], (Row{"Name", p.name, Tone::primary, std::nullopt}));
    EXPECT_EQ(rows[2], (Row{"Script", p.script, Tone::primary, std::nullopt}));
    EXPECT_EQ(rows[7], (Row{"Env files", ".env, environment.yml", Tone::primary, root + "/.env\n" + root + "/environment.yml"}));
    EXPECT_EQ(rows[8], (Row{"Project scripts", "Not detected", Tone::primary,
                            QString("No [project.scripts], [project.gui-scripts], [tool.poetry.scripts], setup.cfg entry points, or "
                                    "setup.py entry points detected.")}));

    // Removing the scan must not affect the configuration: the name stays, while Env files falls
    // back to its value without a tooltip.
    auto unscanned = s;
    unscanned.structure.reset();
    const auto bare = Content::runRows(unscanned);
    EXPECT_EQ(bare[0].value, p.name);
    EXPECT_EQ(bare[7], (Row{"Env files", "Not detected", Tone::primary, std::nullopt}));
}

// Covers which task record is read, how a result without findings is worded and how long lists are
// cut.
TEST_F(ProjectOverviewContentTest, ProblemsListTheLastAnalyzeRunOnly)
{
    const auto base = snapshotOf(requirementsProject(), Mode::embedded, Helper::off);
    // Gives findings that differ in identifier and position, numbered from zero. A shorter list
    // equals the start of a longer one, and the order check at the end relies on that.
    const auto diagnostics = [](int count) {
        QList<QuelboProjectDiagnostic> list;
        for (int i = 0; i < count; ++i)
            list << QuelboProjectDiagnostic{QString("d%1").arg(i), "/p/a.py", QString("a.py"), i + 1, 1, "error", "bad", std::nullopt};
        return list;
    };
    // An absent list and an empty list are kept apart: the former means the task gave no
    // structured findings, the latter that it gave none to show. For a successful analyze run both
    // read as no problems.
    const auto record = [&](QuelboProjectTask task, bool ok, std::optional<QList<QuelboProjectDiagnostic>> list) {
        auto s = base;
        QuelboProjectTaskRecord r;
        r.task = task;
        r.ok = ok;
        r.diagnostics = list;
        s.lastTaskResult = r;
        return s;
    };
    // Shared by the three cases that have no analyze result to show, so they are held to the same
    // wording.
    const Row runAnalyze{"Diagnostics", "Run Analyze to populate project problems.", Tone::primary, std::nullopt};
    struct Case {
        QString what;
        std::optional<QuelboProjectSnapshot> snapshot;
        int listed;
        QList<Row> rows;
    };
    // At most twelve findings are listed, and the rest become a count. Twelve fit exactly and add
    // no row, thirteen give 13 - 12 = 1 more, and forty give 40 - 12 = 28 more. The counts on both
    // sides of the limit catch an error by one.
    const Case cases[] = {
        {"no snapshot", std::nullopt, 0, {runAnalyze}},
        {"no task yet", base, 0, {runAnalyze}},
        // A later test run replaces what analyze found.
        {"last run was test", record(QuelboProjectTask::test, false, diagnostics(3)), 0, {runAnalyze}},
        {"analyze clean", record(QuelboProjectTask::analyze, true, std::nullopt), 0,
         {{"Diagnostics", "No problems found", Tone::green, std::nullopt}}},
        {"analyze clean, empty list", record(QuelboProjectTask::analyze, true, QList<QuelboProjectDiagnostic>{}), 0,
         {{"Diagnostics", "No problems found", Tone::green, std::nullopt}}},
        {"analyze failed without structure", record(QuelboProjectTask::analyze, false, std::nullopt), 0,
         {{"Diagnostics", "No structured diagnostics", Tone::orange, std::nullopt}}},
        {"twelve", record(QuelboProjectTask::analyze, false, diagnostics(12)), 12, {}},
        {"thirteen", record(QuelboProjectTask::analyze, false, diagnostics(13)), 12,
         {{"More", "1 additional diagnostics", Tone::secondary, std::nullopt}}},
        {"forty", record(QuelboProjectTask::analyze, false, diagnostics(40)), 12,
         {{"More", "28 additional diagnostics", Tone::secondary, std::nullopt}}},
    };
    for (const Case &c : cases) {
        const auto problems = Content::problems(c.snapshot);
        EXPECT_EQ(problems.diagnostics.size(), c.listed) << c.what.toStdString();
        EXPECT_EQ(problems.rows, c.rows) << c.what.toStdString();
        // Sizes alone would also accept the last twelve, so the content is compared with the first
        // twelve generated ones. With nothing listed, the size check already says it all.
        if (c.listed > 0) {
            EXPECT_EQ(problems.diagnostics, diagnostics(c.listed)) << "first ones, in order: " << c.what.toStdString();
        }
    }
}

// Uses plain TEST because a diagnostic can be built by hand and needs no project folder or store.
TEST(ProjectOverviewDiagnosticTest, MarkAndTooltipFollowTheDiagnostic)
{
    struct Case {
        QString severity;
        Content::DiagnosticMark mark;
    };
    // Upper and lower case make no difference to the mark. The severities here that are neither
    // error nor warning, the empty one included, share the neutral information mark.
    const Case cases[] = {
        {"error", {"exclamationmark.octagon.fill", Tone::red}},
        {"Error", {"exclamationmark.octagon.fill", Tone::red}},
        {"WARNING", {"exclamationmark.triangle.fill", Tone::orange}},
        {"information", {"info.circle", Tone::secondary}},
        {"hint", {"info.circle", Tone::secondary}},
        {"", {"info.circle", Tone::secondary}},
    };
    for (const Case &c : cases) {
        QuelboProjectDiagnostic d{"1", "/p/src/a.py", std::nullopt, 3, 7, c.severity, "msg", std::nullopt};
        EXPECT_EQ(Content::diagnosticMark(d), c.mark) << c.severity.toStdString();
    }
    // Without a relative path the file name stands for the place; an empty
    // rule adds nothing.
    const QuelboProjectDiagnostic bare{"1", "/p/src/a.py", std::nullopt, 3, 7, "error", "Undefined name", QString("")};
    // From "/p/src/a.py" only "a.py" is kept, followed by the two position numbers, 3 and 7. The
    // message goes on the second line, with no empty brackets after it for the empty rule.
    EXPECT_EQ(Content::diagnosticHelp(bare), "Open a.py:3:7\nUndefined name");
    const QuelboProjectDiagnostic ruled{"2", "/p/src/a.py", QString("src/a.py"), 3, 7, "error", "Undefined name", QString("reportUndefined")};
    // With a relative path the folder stays visible, and the rule follows the message in brackets.
    EXPECT_EQ(Content::diagnosticHelp(ruled), "Open src/a.py:3:7\nUndefined name (reportUndefined)");
}

TEST_F(ProjectOverviewContentTest, SummaryWithoutSnapshotLoads)
{
    // Root says that no project is selected, while the other rows are loading and each explains in
    // its tooltip what it is waiting for. The many rows about the folder's contents are left out
    // until there is a snapshot.
    const QList<Row> expected{
        {"Root", "No project selected", Tone::primary, std::nullopt},
        {"Folder access", "Loading", Tone::secondary, QString("Loading project folder access.")},
        {"Helper", "Loading", Tone::secondary, QString("Loading Helper status.")},
        {"Packages", "Loading", Tone::secondary, QString("Loading packages.")},
        {"Package manager", "Loading", Tone::secondary, QString("Loading package manager state.")},
    };
    EXPECT_EQ(Content::summaryRows(std::nullopt), expected);
}

// Takes the summary through a folder where nearly all facts are known, and fixes the complete
// order of its rows.
TEST_F(ProjectOverviewContentTest, SummaryOfAScannedProject)
{
    const QString root = requirementsProject();
    writeFile(root + "/uv.lock", "version = 1\n");
    // The folder holds a config but no HEAD file, so Git is recognised while there is no branch
    // name to show. The value is then a plain "Yes".
    writeFile(root + "/.git/config", "[core]\n");
    const auto s = snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::present);
    const auto rows = Content::summaryRows(s);

    // Comparing all titles at once also catches a row that appears when it should not. The single
    // rows below are then looked up by title, so most of those checks do not depend on position.
    EXPECT_EQ(titlesOf(rows),
              (QStringList{"Root", "Folder access", "Type", "Framework", "Dependencies", "Requirements files", "Dependency tool",
                           "Build backend", "Declared deps", "Dependency groups", "Installed deps", "Source layout", "Import root",
                           "Packages", "Python files", "Test files", "Notebooks", "Test framework", "File scan", "Tests", "Git",
                           "Lockfile", "Install target", "Entry point", "Project scripts", "Tool configs", "Helper", "Helper version",
                           "Dependency status", "Environment packages", "Package manager"}));
    EXPECT_EQ(rows[0], (Row{"Root", root, Tone::primary, std::nullopt}));
    EXPECT_EQ(*rowTitled(rows, "Type"), (Row{"Type", "Python project", Tone::primary, std::nullopt}));
    // A Git folder whose branch cannot be read.
    EXPECT_EQ(rowTitled(rows, "Git")->value, "Yes");
    // Only the lock file's name, never its folders.
    EXPECT_EQ(rowTitled(rows, "Lockfile")->value, "uv.lock");
    // The requirements file declares requests and rich, and the Helper's reply contains both
    // names, hence 2/2. The reply carries names without versions, so the pin on rich plays no part
    // in the count.
    EXPECT_EQ(*rowTitled(rows, "Installed deps"),
              (Row{"Installed deps", "2/2 installed", Tone::green, QString("No missing declared dependencies.")}));
    EXPECT_EQ(*rowTitled(rows, "File scan"),
              (Row{"File scan", "Complete scan", Tone::secondary, QString("Project file counts completed within the scan limit.")}));
    EXPECT_EQ(rowTitled(rows, "Helper")->tone, Tone::green);
    EXPECT_EQ(rowTitled(rows, "Helper version")->value, "1.4.0");
    EXPECT_EQ(*rowTitled(rows, "Dependency status"),
              (Row{"Dependency status", "2/2 installed", Tone::green, QString("No missing declared dependencies.")}));
    // The number is taken from the snapshot, so the check is that the row passes it on, whatever
    // the store counted.
    EXPECT_EQ(*rowTitled(rows, "Environment packages"),
              (Row{"Environment packages", QString::number(s.packageCount), Tone::primary,
                   QString("Total packages visible in the active project environment.")}));
    EXPECT_EQ(rowTitled(rows, "Package manager")->tone, Tone::secondary);
    // No package installation is recorded in this store, so there is no backend to name. The next
    // test records one and gets the row.
    EXPECT_EQ(rowTitled(rows, "Package backend"), nullptr);
}

TEST_F(ProjectOverviewContentTest, SummaryRowsThatDependOnTheFolderAndThePackages)
{
    const QString root = requirementsProject();
    // The package manager's state has to be set on the store before the snapshot is taken, which
    // the fixture's helper does not offer, so the store is built here. The reply lists only
    // requests, which leaves rich missing in both variants.
    const auto withHelperInstall = [&](bool viaHelper) {
        QuelboProjectStore store(root, false);
        store.project.packageManagerState.lastInstalledPackageName = QString("rich");
        store.project.packageManagerState.lastUsedHelper = viaHelper;
        return store.snapshot(connectedHelper(), venvReply(root, true, {"requests"}), embedded);
    };
    const auto helper = Content::summaryRows(withHelperInstall(true));
    EXPECT_EQ(rowTitled(helper, "Package manager")->tone, Tone::green);
    EXPECT_EQ(rowTitled(helper, "Package backend")->value, "Project .venv via Helper");
    EXPECT_EQ(rowTitled(helper, "Package backend")->tone, Tone::green);
    // One declared dependency is missing.
    EXPECT_EQ(rowTitled(helper, "Installed deps")->tone, Tone::orange);
    // The tooltip repeats the requirement as declared, pin included, and not just the package
    // name.
    EXPECT_EQ(rowTitled(helper, "Installed deps")->help, QString("Missing: rich==13.0"));

    const auto sandbox = Content::summaryRows(withHelperInstall(false));
    EXPECT_EQ(rowTitled(sandbox, "Package manager")->tone, Tone::secondary);
    // Both rows describe the same installation, so the backend row is expected to share the
    // package manager's tooltip.
    EXPECT_EQ(*rowTitled(sandbox, "Package backend"),
              (Row{"Package backend", "Installed without Quelbo Helper", Tone::secondary, rowTitled(sandbox, "Package manager")->help}));

    // Without a dependency status neither "Installed deps" nor
    // "Environment packages" stand.
    auto s = snapshotOf(root, Mode::embedded, Helper::off);
    // Without this status there is nothing to count against. The rows are expected to be left out,
    // not shown with a zero.
    s.dependencyStatus.reset();
    const auto rows = Content::summaryRows(s);
    EXPECT_EQ(rowTitled(rows, "Installed deps"), nullptr);
    EXPECT_EQ(rowTitled(rows, "Environment packages"), nullptr);

    struct Kind {
        QString what;
        std::function<void(QuelboProjectStructure &)> change;
        QString type;
    };
    // Each entry edits a copy of the same scanned structure, so no further folders are needed. The
    // pyproject case keeps the requirements file and still becomes a package, which shows that the
    // pyproject file takes precedence.
    const Kind kinds[] = {
        {"requirements only", [](QuelboProjectStructure &) {}, "Python project"},
        {"pyproject without packages", [](QuelboProjectStructure &t) { t.pyprojectPath = QString("/p/pyproject.toml"); },
         "Python package"},
        {"nothing Python", [](QuelboProjectStructure &t) {
             // The requirements files, the lock file and the count of top-level Python files would
             // each hint at Python. All three are cleared so that the plain "Folder" fallback is
             // reached.
             t.requirementFilePaths.clear();
             t.lockfilePath.reset();
             t.topLevelPythonFileCount = 0;
         }, "Folder"},
    };
    for (const Kind &k : kinds) {
        auto changed = s;
        k.change(*changed.structure);
        EXPECT_EQ(rowTitled(Content::summaryRows(changed), "Type")->value, k.type) << k.what.toStdString();
    }
    auto limited = s;
    // Sets the flag directly, because reaching the limit for real would take a folder with
    // thousands of files.
    limited.structure->fileScanLimitReached = true;
    EXPECT_EQ(*rowTitled(Content::summaryRows(limited), "File scan"),
              (Row{"File scan", "Limited scan", Tone::orange,
                   QString("Project file counts stop after the first 2,000 scanned items to keep the UI responsive.")}));
    auto branch = s;
    // Clearing the path makes the answer independent of what the scan found around the test
    // folder.
    branch.structure->gitPath.reset();
    EXPECT_EQ(rowTitled(Content::summaryRows(branch), "Git")->value, "No");
}

// Nothing can be started or stopped before a snapshot exists, yet the buttons are already shown,
// so the layout is the same while loading.
TEST_F(ProjectOverviewContentTest, TasksWithoutSnapshot)
{
    const auto tasks = Content::tasks(std::nullopt, {});
    EXPECT_EQ(tasks.tools, (Row{"Tools", "Loading", Tone::secondary, QString("Loading project tool status.")}));
    EXPECT_EQ(tasks.taskRunners, (Row{"Task runners", "Not detected", Tone::primary, std::nullopt}));
    // Stops the test on a wrong count, before the loop below draws conclusions from the buttons it
    // finds.
    ASSERT_EQ(tasks.taskButtons.size(), 5);
    QStringList faces;
    for (const auto &[task, button] : tasks.taskButtons) {
        faces << button.title + "/" + button.symbol;
        EXPECT_FALSE(button.enabled);
        EXPECT_EQ(button.help, QString("Loading project task status."));
    }
    // Title and symbol are joined into one string, so a single comparison fixes the faces as well
    // as the order of the five buttons.
    EXPECT_EQ(faces, (QStringList{"Build/hammer", "Test/checkmark.circle", "Ruff/magnifyingglass", "Mypy/checkmark.shield",
                                  "Analyze/waveform.path.ecg"}));
    EXPECT_FALSE(tasks.stop.has_value());
    EXPECT_EQ(tasks.lastResult, (QList<Row>{{"Last result", "None", Tone::primary, std::nullopt}}));
    EXPECT_TRUE(tasks.outputs.isEmpty());
}

TEST_F(ProjectOverviewContentTest, TaskButtonsFollowTheToolsAndTheActivity)
{
    const QString root = requirementsProject();
    // Replaces the facts about the toolchain, so the result does not depend on the machine running
    // the test. The first function says which capabilities exist, here compiling only, and the
    // second gives the reason when one does not.
    const QuelboToolchainFacts compileOnly{[](QuelboToolchainCapability c) { return c == QuelboToolchainCapability::compile; },
                                           [](QuelboToolchainCapability) { return QString("Not in this toolchain."); }};
    // Reduces the buttons to the titles of the enabled ones, so a case can state its expectation
    // as a short list.
    const auto enabled = [&](const std::optional<QuelboProjectSnapshot> &s, const Activity &a) {
        QStringList on;
        for (const auto &[task, button] : Content::tasks(s, a, compileOnly).taskButtons)
            if (button.enabled)
                on << quelboProjectTaskShortTitle(task);
        return on;
    };
    // Without the Helper only the toolchain's own capabilities run.
    EXPECT_EQ(enabled(snapshotOf(root, Mode::embedded, Helper::off), {}), QStringList{"Build"});

    // With the Helper, but before the tools were inspected.
    auto uninspected = snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::present);
    // A connected Helper is not enough: until its tools have been inspected, the buttons that need
    // them stay disabled. Build remains because the toolchain can compile by itself.
    uninspected.projectToolStatus.toolsInspected = false;
    EXPECT_EQ(enabled(uninspected, {}), QStringList{"Build"});

    Activity running;
    // One running task blocks all the buttons, Build included, even though the toolchain could
    // still compile.
    running.runningProjectTask = QuelboProjectTask::test;
    const auto withHelper = snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::present);
    EXPECT_TRUE(enabled(withHelper, running).isEmpty());
    EXPECT_EQ(Content::tasks(withHelper, running, compileOnly).stop,
              (QuelboProjectOverviewButton{"Stop", "xmark.circle", QString("Stop running project task"), true}));
    // The running task stays set, as it is still running while it is being stopped. The Stop
    // button remains visible but is disabled. The same activity serves the check below, where the
    // absent Helper alone removes the button.
    running.isStoppingProjectTask = true;
    EXPECT_EQ(Content::tasks(withHelper, running, compileOnly).stop,
              (QuelboProjectOverviewButton{"Stopping", "xmark.circle", QString("Stopping project task"), false}));
    // Only the Helper stops a task.
    EXPECT_FALSE(Content::tasks(snapshotOf(root, Mode::embedded, Helper::off), running, compileOnly).stop.has_value());
}

// One record is built up and then altered, so the second half shows what changes between a stopped
// run and a failed one.
TEST_F(ProjectOverviewContentTest, LastTaskResultRowsAndOutputs)
{
    auto s = snapshotOf(requirementsProject(), Mode::embedded, Helper::off);
    QuelboProjectTaskRecord r;
    r.task = QuelboProjectTask::test;
    r.ok = true;
    r.exitCode = 0;
    r.finishedAt = QDateTime(QDate(2026, 3, 1), QTime(14, 5));
    // Success and stopped are set together on purpose, to show which one decides the colour. The
    // exit code row takes the same orange, although its value is 0.
    r.stopped = true;
    // An argument list that is present but empty gives no "Last arguments" row, as the list of
    // titles below confirms.
    r.arguments = QStringList{};
    r.stdoutPreview = QString("");
    r.duration = 2.4;
    r.pythonExecutable = QString("/usr/bin/python3");
    s.lastTaskResult = r;
    const auto tasks = Content::tasks(s, {});
    // A stopped run is orange even when it reported success.
    EXPECT_EQ(tasks.lastResult[0], (Row{"Last result", r.summaryText(), Tone::orange, r.detailText()}));
    EXPECT_EQ(tasks.lastResult[1], (Row{"Exit code", "0", Tone::orange, std::nullopt}));
    EXPECT_EQ(titlesOf(tasks.lastResult), (QStringList{"Last result", "Exit code", "Duration", "Finished", "Last Python"}));
    // The duration is shown with its unit, so 2.4 becomes "2.4 s".
    EXPECT_EQ(tasks.lastResult[2].value, "2.4 s");
    // An empty but present output still has its block.
    EXPECT_EQ(tasks.outputs, (QList<QuelboProjectTaskOutput>{{"stdout", ""}}));

    // The rest of the record carries over, including the empty standard output, which is why that
    // block appears again beside the error output. The snapshot holds its own copy, so the record
    // has to be assigned to it again after these changes.
    r.stopped.reset();
    r.ok = false;
    r.exitCode = 1;
    r.arguments = QStringList{"-k", "slow tests"};
    r.diagnostics = QList<QuelboProjectDiagnostic>{{"1", "/p/a.py", std::nullopt, 1, 1, "warning", "w", std::nullopt}};
    r.stderrPreview = QString("boom");
    s.lastTaskResult = r;
    const auto failed = Content::tasks(s, {});
    EXPECT_EQ(failed.lastResult[0].tone, Tone::red);
    // The colour of this row follows the findings and not the result: a single warning is orange
    // although the run itself is red.
    EXPECT_EQ(*rowTitled(failed.lastResult, "Diagnostics"), (Row{"Diagnostics", "1 warning", Tone::orange, r.diagnosticsDetail()}));
    // The argument containing a space is quoted, so the line still shows two arguments and not
    // three.
    EXPECT_EQ(rowTitled(failed.lastResult, "Last arguments")->value, "-k \"slow tests\"");
    EXPECT_EQ(failed.outputs, (QList<QuelboProjectTaskOutput>{{"stdout", ""}, {"stderr", "boom"}}));

    // Runners are paired with their files up to the shorter list.
    s.structure->taskRunnerNames = {"Make", "nox"};
    s.structure->taskRunnerPaths = {"/p/Makefile"};
    EXPECT_EQ(Content::tasks(s, {}).taskRunners.help, QString("Make: Makefile"));
    // With both lists empty the row keeps its "Not detected" value, but the tooltip now names the
    // runners that were looked for. Without a snapshot the same row has no tooltip.
    s.structure->taskRunnerNames.clear();
    s.structure->taskRunnerPaths.clear();
    EXPECT_EQ(Content::tasks(s, {}).taskRunners,
              (Row{"Task runners", "Not detected", Tone::primary,
                   QString("No Makefile, justfile, Taskfile, nox, tox, doit, Invoke, Poe, PDM, Hatch, or Pipenv task runner detected.")}));
}

// The line under the health findings of a project set to its .venv while
// the Helper is away: what it offers and says at each step of a start.
TEST_F(ProjectOverviewContentTest, HelperStartLineFollowsTheStart)
{
    const QString root = requirementsProject();
    // The waiting snapshot wants the Helper's .venv but has no Helper, which is when the line is
    // needed. The other two show a Helper that has arrived and a mode that does without it.
    const auto waiting = snapshotOf(root, Mode::helperVirtualEnvironment, Helper::off);
    const auto up = snapshotOf(root, Mode::helperVirtualEnvironment, Helper::connected, Venv::present);
    const auto embedded = snapshotOf(root, Mode::embedded, Helper::off);
    using Start = QuelboProjectHelperStart;
    // The later states are copies of the installed one with a single field changed, since a start
    // can only be attempted once the Helper is installed.
    Start installed;
    installed.installed = true;
    Start starting = installed;
    starting.starting = true;
    Start failed = installed;
    failed.failure = QString("Quelbo Helper did not start.");
    Start started = installed;
    started.started = true;
    struct Case {
        const char *name;
        std::optional<QuelboProjectSnapshot> snapshot;
        Start start;
        std::optional<QString> button; // title; none: no line or no button
        bool enabled;
        QString message;
        Tone tone;
        bool shown;
    };
    // The snapshot and the start are read together. With the Helper up, the line is shown only if
    // it was started from here; otherwise there is nothing to announce. A failed start offers the
    // set-up button again instead of another start, and its message is the recorded failure, in
    // red.
    const Case cases[] = {
        {"loading", std::nullopt, installed, {}, false, {}, Tone::secondary, false},
        {"embedded project needs no Helper", embedded, installed, {}, false, {}, Tone::secondary, false},
        {"not installed", waiting, {}, Content::setUpHelperTitle, true, "Quelbo Helper is not installed on this computer.", Tone::secondary, true},
        {"installed", waiting, installed, QString("Start Quelbo Helper"), true, "Quelbo Helper is installed but not running.", Tone::secondary, true},
        {"starting", waiting, starting, QString("Starting\u2026"), false, "Starting Quelbo Helper\u2026", Tone::secondary, true},
        {"did not start", waiting, failed, Content::setUpHelperTitle, true, "Quelbo Helper did not start.", Tone::red, true},
        {"came up", up, started, {}, false, "Quelbo Helper is running. The project uses its .venv.", Tone::green, true},
        {"up, not started here", up, installed, {}, false, {}, Tone::secondary, false},
    };
    for (const Case &c : cases) {
        // Adds the case's name to each failure in this pass of the loop, so the checks below need
        // no label of their own.
        SCOPED_TRACE(c.name);
        const auto line = Content::helperStartLine(c.snapshot, c.start);
        // Has to be fatal, because the line is dereferenced below. A fatal failure leaves the
        // whole test, so later cases are not run after it.
        ASSERT_EQ(line.has_value(), c.shown);
        // A hidden line that was expected to be hidden has no text, colour or button to compare.
        if (!line)
            continue;
        EXPECT_EQ(line->message, c.message);
        EXPECT_EQ(line->tone, c.tone);
        // Presence is settled first, so the title is read only when both the line and the case
        // have a button. Cases without one, such as the Helper that came up, end here.
        ASSERT_EQ(line->button.has_value(), c.button.has_value());
        if (line->button) {
            EXPECT_EQ(line->button->title, *c.button);
            EXPECT_EQ(line->button->enabled, c.enabled);
        }
    }
}
