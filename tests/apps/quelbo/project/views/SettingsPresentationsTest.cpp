/*
 * Feeds chosen inputs to the run, editor and interpreter settings code and compares the label,
 * colour tone and often the help text that come back. Tests that need real paths share a fixture
 * that builds a temporary folder, while the argument and environment tests work on strings alone.
 * Most tests are tables in which one row isolates one rule, and several rows break two rules at
 * once to pin down which is reported first. The last test instead changes a single object step by
 * step, so its checks depend on the order of the statements.
 */
#include "apps/quelbo/project/views/QuelboProjectEditorSettingsPresentation.h"
#include "apps/quelbo/project/views/QuelboProjectInterpreterSettingsPresentation.h"
#include "apps/quelbo/project/views/QuelboRunSettingsStatus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The status rows of the settings sections, each a table over small
// fixtures on disk: a script, a text file, a folder, an executable and a
// file that cannot be run.

namespace {

using T = QuelboSettingsTone;
using Mode = QuelboInterpreterMode;

// GoogleTest builds a fresh fixture for each test, so no test sees files changed by another. The
// fixture files stay empty: the tests rely on their names, kinds and permissions, not on their
// content.
class SettingsPresentationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tables never run
        // against a half-built folder.
        ASSERT_TRUE(dir.isValid());
        // The temporary location may itself lie behind a symbolic link. Resolving it once keeps
        // every expected path built from root in canonical form, so string comparisons hold
        // whether or not the tested code follows links.
        root = QDir(dir.path()).canonicalPath();
        ASSERT_TRUE(QDir(root).mkpath("src"));
        // The upper-case extension of tool.PY proves that the script check ignores case. The file
        // named plain stands where a directory is expected.
        for (const char *name : {"tool.PY", "notes.txt", "plain"}) {
            QFile file(root + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile python(root + "/python3");
        ASSERT_TRUE(python.open(QIODevice::WriteOnly));
        // The owner's execute bit is what sets python3 apart from notes.txt, which exists but is
        // rejected as an interpreter.
        python.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The first argument is the target and the second the new link, so python-link points at
        // python3. PendingSelectionRows uses it to reach one interpreter by two paths.
        ASSERT_TRUE(QFile::link(root + "/python3", root + "/python-link"));
    }
    // Removes the folder and its content when destroyed, so paths under root are valid only during
    // the test.
    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(SettingsPresentationsTest, ScriptAndDirectoryStatuses)
{
    // An empty text is not an error but stands for the current editor. Existence is reported
    // before file type: gone.py is Missing despite its good extension, and so is the folder src,
    // since only a file counts as a script. The bare name tool.PY becomes Ready by resolving
    // against root.
    const struct {
        QString text;
        QString value;
        T tone;
    } scripts[] = {
        {"", "Current editor", T::secondary},
        {root + "/src", "Missing", T::red},
        {root + "/gone.py", "Missing", T::red},
        {root + "/tool.PY", "Ready", T::green},
        {"tool.PY", "Ready", T::green},
        {root + "/notes.txt", "Not a Python script", T::red},
    };
    for (const auto &c : scripts) {
        const auto s = QuelboRunSettingsStatus::script(c.text, root);
        EXPECT_EQ(s.value, c.value) << c.text.toStdString();
        EXPECT_EQ(s.tone, c.tone) << c.text.toStdString();
    }
    // The name that was Ready above has no base folder without a project, so it is reported as
    // Missing.
    EXPECT_EQ(QuelboRunSettingsStatus::script("tool.PY", std::nullopt).value, "Missing");

    // The last two arguments are the label and help for an empty field. Fixing them here shows
    // when the caller's texts are used and when they are replaced.
    const auto folder = [&](const QString &text, const std::optional<QString> &project) {
        return QuelboRunSettingsStatus::directory(text, project, "Uses project folder", "empty help");
    };
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the commas inside the braces.
    EXPECT_EQ(folder("", root), (QuelboRunSettingsStatus{"Uses project folder", T::secondary, "empty help"}));
    // With neither a directory nor a project there is nothing to fall back on, so the caller's
    // texts give way to a red status.
    EXPECT_EQ(folder("", std::nullopt),
              (QuelboRunSettingsStatus{"No project folder", T::red, "Open a project folder or choose a directory."}));
    // When the directory is usable the help carries the resolved path, here src joined to root.
    EXPECT_EQ(folder("src", root), (QuelboRunSettingsStatus{"Ready", T::green, root + "/src"}));
    EXPECT_EQ(folder(root + "/gone", root), (QuelboRunSettingsStatus{"Missing", T::red, root + "/gone does not exist."}));
    EXPECT_EQ(folder(root + "/plain", root),
              (QuelboRunSettingsStatus{"Not a directory", T::red, root + "/plain exists but is not a directory."}));
}

TEST(RunSettingsStatusTest, ArgumentsEnvironmentAndTasks)
{
    const struct {
        QuelboRunSettingsStatus status;
        QuelboRunSettingsStatus expected;
    } cases[] = {
        {QuelboRunSettingsStatus::arguments("a \"b"),
         {"Invalid", T::red, "Fix the unterminated \" in run arguments before saving."}},
        {QuelboRunSettingsStatus::arguments("a b"), {"2 arguments", T::green, "Arguments will be saved using shell-style quote parsing."}},
        {QuelboRunSettingsStatus::arguments("a"), {"1 argument", T::green, "Arguments will be saved using shell-style quote parsing."}},
        {QuelboRunSettingsStatus::arguments("  "), {"None", T::secondary, "No extra arguments will be saved for this run configuration."}},
        {QuelboRunSettingsStatus::environment("A=1\nB=2\nbad"),
         {"Invalid", T::red, "Fix invalid environment variable entries on line 3. Use KEY=value."}},
        {QuelboRunSettingsStatus::environment("A=1\nbad\nB=2\n\nworse"),
         {"Invalid", T::red, "Fix invalid environment variable entries on lines 2, 5. Use KEY=value."}},
        {QuelboRunSettingsStatus::environment("A=1\nA=2"), {"1 variable", T::green, "Environment variables will be saved as KEY=value entries."}},
        {QuelboRunSettingsStatus::environment(""),
         {"None", T::secondary, "No environment variables will be saved for this run configuration."}},
        {QuelboRunSettingsStatus::taskArguments(QuelboProjectTask::test, ""),
         {"Default", T::secondary, "Run Tests will use its default arguments."}},
        {QuelboRunSettingsStatus::taskArguments(QuelboProjectTask::ruff, "src tests"),
         {"2 arguments", T::secondary, "Ruff Check will use these extra shell-style arguments."}},
        {QuelboRunSettingsStatus::taskArguments(QuelboProjectTask::mypy, "'src"),
         {"Invalid", T::red, "Fix the unterminated ' in Mypy arguments before saving."}},
        {QuelboRunSettingsStatus::taskArguments(QuelboProjectTask::compile, "src"),
         {"1 argument", T::secondary, "Compile Project will use these extra shell-style arguments."}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.status.value, c.expected.value);
        EXPECT_EQ(c.status.tone, c.expected.tone) << c.expected.help.toStdString();
        EXPECT_EQ(c.status.help, c.expected.help);
    }
}

TEST_F(SettingsPresentationsTest, EditorLanguageServerStatus)
{
    using S = QuelboProjectEditorLanguageServerStatus;
    // Tool status has three distinct stages in the table: nullopt while loading, a default object
    // when nothing was inspected, and this one, inspected but without Pyright.
    QuelboProjectToolStatus noPyright;
    noPyright.toolsInspected = true;
    // Copied after toolsInspected is set, so both objects count as inspected and differ only in
    // Pyright.
    QuelboProjectToolStatus pyright = noPyright;
    pyright.pyrightAvailable = true;
    using In = QuelboProjectEditorSettingsPresentation::Inputs;
    // Several rows fix the precedence of checks. Off wins although the pending flag is set and no
    // custom path is given. A missing helper is reported before the nonexistent path /gone.
    // Pending wins over an otherwise ready python3 with Pyright available. Embedded mode gets past
    // the helper check with no helper, reaching the loading and setup states.
    const struct {
        const char *name;
        In in;
        S status;
        QString value;
        T tone;
        QString analysis;
        // The tone of the analysis row follows the overall state, not just the path: the same
        // python3 is orange while pending and primary once ready.
        T analysisTone;
    } cases[] = {
        {"off", {false, Mode::custom, "", root, false, false, pyright, true}, S::off, "Off", T::secondary, "Custom interpreter not set", T::secondary},
        {"no project", {true, Mode::helperVirtualEnvironment, "", std::nullopt, true, true, pyright, false}, S::noProject, "No Project",
         T::secondary, "Project .venv", T::secondary},
        {"custom without helper before the path", {true, Mode::custom, "/gone", root, false, false, pyright, false}, S::helperRequired,
         "Helper required", T::red, "/gone", T::red},
        {"no venv", {true, Mode::helperVirtualEnvironment, "", root, true, false, pyright, false}, S::virtualEnvironmentMissing,
         "Needs .venv", T::orange, root + "/.venv/bin/python", T::orange},
        {"missing custom", {true, Mode::custom, root + "/gone", root, true, false, pyright, false}, S::interpreterIssue,
         "Interpreter issue", T::red, root + "/gone", T::red},
        {"not executable", {true, Mode::custom, root + "/notes.txt", root, true, false, pyright, false}, S::interpreterIssue,
         "Interpreter issue", T::red, root + "/notes.txt", T::red},
        {"pending", {true, Mode::custom, root + "/python3", root, true, false, pyright, true}, S::pendingInterpreterSelection,
         "Not inspected", T::orange, root + "/python3", T::orange},
        {"loading", {true, Mode::embedded, "", root, false, false, std::nullopt, false}, S::loading, "Loading", T::secondary,
         "Embedded runtime", T::primary},
        {"not inspected", {true, Mode::embedded, "", root, false, false, QuelboProjectToolStatus{}, false}, S::toolsNotInspected,
         "Not inspected", T::secondary, "Embedded runtime", T::primary},
        {"setup required without helper", {true, Mode::embedded, "", root, false, false, noPyright, false}, S::setupRequired,
         "Setup required", T::orange, "Embedded runtime", T::primary},
        {"ready", {true, Mode::custom, root + "/python3", root, true, false, pyright, false}, S::ready, "Ready", T::green, root + "/python3",
         T::primary},
    };
    for (const auto &c : cases) {
        const QuelboProjectEditorSettingsPresentation p(c.in);
        EXPECT_EQ(p.status, c.status) << c.name;
        EXPECT_EQ(p.statusRow.status.value, c.value) << c.name;
        EXPECT_EQ(p.statusRow.status.tone, c.tone) << c.name;
        EXPECT_EQ(p.analysisPythonRow.status.value, c.analysis) << c.name;
        EXPECT_EQ(p.analysisPythonRow.status.tone, c.analysisTone) << c.name;
        // Detail rows exist only in the ready state, which is what makes the index 2 used further
        // down valid.
        EXPECT_EQ(p.readyRows.size(), c.status == S::ready ? 3 : 0) << c.name;
        EXPECT_EQ(p.showsInstallRow, c.status == S::setupRequired) << c.name;
    }
    // The table shows the same label for both kinds of bad path, so the messages that tell them
    // apart are checked directly.
    EXPECT_EQ(QuelboProjectEditorSettingsPresentation::interpreterIssueOf(Mode::custom, root + "/notes.txt"),
              "The selected custom Python path is not executable.");
    EXPECT_EQ(QuelboProjectEditorSettingsPresentation::interpreterIssueOf(Mode::custom, root + "/gone"),
              "The selected custom Python path does not exist.");
    const QuelboProjectEditorSettingsPresentation ready({true, Mode::custom, root + "/python3", root, true, false, pyright, false});
    EXPECT_EQ(ready.readyRows[2].status.value, "Ready via custom Python");
    const QuelboProjectEditorSettingsPresentation embedded({true, Mode::embedded, "", root, false, false, noPyright, false});
    EXPECT_EQ(embedded.installTitle, "Use Project .venv & Install Pyright");
}

TEST_F(SettingsPresentationsTest, InterpreterStatusRow)
{
    // The project is checked before the path, so a valid python3 without a project still asks for
    // one. A path of one space counts as empty, and usr/bin/python3 fails for lacking the leading
    // slash. Unlike the script status, a folder gets its own message here. Embedded mode needs
    // neither project nor helper.
    const struct {
        Mode mode;
        bool project;
        QString path;
        bool helper;
        QString text;
        T tone;
    } cases[] = {
        {Mode::embedded, false, "", false, "Embedded runtime is selected.", T::secondary},
        {Mode::helperVirtualEnvironment, false, "", true, "Open a project folder to use project .venv.", T::red},
        {Mode::helperVirtualEnvironment, true, "", true, "Project .venv uses Quelbo Helper.", T::green},
        {Mode::helperVirtualEnvironment, true, "", false, "Quelbo Helper is not connected.", T::red},
        {Mode::custom, false, root + "/python3", true, "Open a project folder to use custom Python.", T::red},
        {Mode::custom, true, " ", true, "Custom mode needs a Python executable path.", T::red},
        {Mode::custom, true, "usr/bin/python3", true, QString::fromUtf8("Enter a full path, starting with \u201c/\u201d."), T::red},
        {Mode::custom, true, root + "/gone", true, "Path does not exist.", T::red},
        {Mode::custom, true, root + "/src", true, "Path is not a file.", T::red},
        {Mode::custom, true, root + "/python3", true, "Ready for Helper-backed Python 1.4.0.", T::green},
        {Mode::custom, true, root + "/python3", false, "Quelbo Helper is not connected.", T::red},
    };
    for (const auto &c : cases) {
        QuelboProjectInterpreterSettingsPresentation p;
        p.interpreterMode = c.mode;
        p.customInterpreterPath = c.path;
        p.projectRoot = c.project ? std::optional(root) : std::nullopt;
        p.displayedHelperAvailable = c.helper;
        p.displayedHelperVersion = "1.4.0";
        EXPECT_EQ(p.customInterpreterStatus().value, c.text);
        EXPECT_EQ(p.customInterpreterStatus().tone, c.tone) << c.text.toStdString();
    }
    QuelboProjectInterpreterSettingsPresentation blank;
    blank.interpreterMode = Mode::custom;
    blank.customInterpreterPath = root + "/python3";
    blank.projectRoot = root;
    blank.displayedHelperAvailable = true;
    // A version of only spaces is treated as absent, and the space before it disappears too,
    // leaving "Python." instead of "Python 1.4.0."
    blank.displayedHelperVersion = "   ";
    EXPECT_EQ(blank.customInterpreterStatus().value, "Ready for Helper-backed Python.");
}

TEST_F(SettingsPresentationsTest, PendingSelectionRows)
{
    // The displayed fields describe the interpreter in effect, while the mode and custom path hold
    // the user's selection. The selection is pending when the two disagree.
    QuelboProjectInterpreterSettingsPresentation p;
    p.projectRoot = root;
    p.interpreterMode = Mode::helperVirtualEnvironment;
    p.displayedHelperAvailable = true;
    p.displayedVirtualEnvironmentExists = true;
    p.displayedVirtualEnvironmentPath = root + "/.venv";
    // No .venv exists in the fixture folder, so the Ready status below comes from the displayed
    // fields. This path is the one helper mode expects under root, hence nothing is pending.
    p.displayedActiveInterpreterPath = root + "/.venv/bin/python";
    p.displayedActivePythonVersion = "3.12.1";
    // The empty third field means no verdict is known. Although 3.12.1 satisfies >=3.10, the row
    // stays orange, so the verdict is not worked out from the two versions.
    p.displayedPythonRequirementStatus = QuelboPythonRequirementStatus{">=3.10", "3.12.1", std::nullopt};
    EXPECT_FALSE(p.isPendingInterpreterSelection());
    EXPECT_EQ(p.pythonVersionStatus(), (QuelboRunSettingsStatus{"3.12.1", T::primary, "3.12.1"}));
    EXPECT_EQ(p.pythonRequirementStatus().value, "3.12.1, requires >=3.10");
    EXPECT_EQ(p.pythonRequirementStatus().tone, T::orange);
    EXPECT_TRUE(p.pythonRequirementStatus().help.endsWith("Requirement could not be fully verified."));
    EXPECT_EQ(p.virtualEnvironmentStatus(), (QuelboRunSettingsStatus{"Ready", T::green, root + "/.venv"}));
    EXPECT_TRUE(p.showsVirtualEnvironmentPath());

    // Only the selection changes, while the displayed fields still describe the .venv interpreter.
    // Its version 3.12.1 must therefore no longer be shown as that of the custom Python.
    p.interpreterMode = Mode::custom;
    p.customInterpreterPath = root + "/python3";
    EXPECT_TRUE(p.isPendingInterpreterSelection());
    EXPECT_EQ(p.pythonVersionStatus().value, "Custom Python (not inspected)");
    EXPECT_EQ(p.pythonRequirementStatus().value, "Not inspected");
    EXPECT_EQ(p.virtualEnvironmentStatus().value, "Not used by custom Python");
    EXPECT_FALSE(p.showsVirtualEnvironmentPath());

    // The saved custom interpreter again, through a link and with spaces.
    p.displayedActiveInterpreterPath = root + "/python3";
    p.customInterpreterPath = "  " + root + "/python-link ";
    // The two paths match only after trimming the spaces and following the link; a plain string
    // comparison would leave the selection pending.
    EXPECT_FALSE(p.isPendingInterpreterSelection());
    // The active interpreter is still python3, so embedded mode is pending, yet the version row
    // names the runtime instead of saying it was not inspected.
    p.interpreterMode = Mode::embedded;
    EXPECT_TRUE(p.isPendingInterpreterSelection());
    EXPECT_EQ(p.pythonVersionStatus().value, "Embedded runtime");
    // The embedded runtime is identified by this text in place of a path, so the wording itself
    // takes part in the pending comparison.
    p.displayedActiveInterpreterPath = "Embedded runtime";
    EXPECT_FALSE(p.isPendingInterpreterSelection());
    // Done once nothing is pending, because a pending selection would give "Not inspected"
    // instead, as seen above for custom mode.
    p.displayedPythonRequirementStatus.reset();
    EXPECT_EQ(p.pythonRequirementStatus(), (QuelboRunSettingsStatus{"Not declared", T::secondary,
                                                                    "No requires-python constraint was detected for this project."}));
}
