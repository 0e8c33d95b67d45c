/*
 * Runs the settings dialog's rules on plain state objects, without building a widget. A project
 * and a snapshot become an initial state, that becomes an edit state, and a test then changes its
 * fields as typing would and reads back the message, the parsed result or the changed list. The
 * text fields describe just the selected configuration, so its list entry lags behind them until a
 * commit, a change of selection or the result folds them in. The path checks look at real entries
 * on disk, which is why the fixture fills a temporary folder first.
 */
#include "apps/quelbo/project/QuelboProject.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The settings dialog's state rules: how it starts from a project, the save
// checks in their order, the run configuration list and what Save returns.

namespace Rules = QuelboProjectSettingsRules;

namespace {

// Sets the id and name and leaves the rest at the type's defaults. Several tests depend on that,
// as they expect a missing script, module or folder to be filled in or kept absent.
QuelboRunConfiguration configuration(const QString &id, const QString &name)
{
    QuelboRunConfiguration c;
    c.id = id;
    c.name = name;
    return c;
}

// gtest builds a new fixture for each test, so the folder, its files and the id counter start over
// each time and the tests can't disturb one another.
class ProjectSettingsRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no path check is judged
        // against a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        // Expected paths are built from root and compared as whole strings, so links in the
        // temporary path are resolved first. canonicalPath() gives an empty string for a path that
        // does not exist, hence the check above it.
        root = QDir(dir.path()).canonicalPath();
        ASSERT_TRUE(QDir(root).mkpath("src"));
        // tool.PY and notes.txt serve the script check: the first shows that the extension's case
        // does not matter, the second that an existing file is not enough. The files stay empty
        // because nothing here runs them.
        for (const char *name : {"main.py", "tool.PY", "notes.txt"}) {
            QFile file(root + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Stands as a usable custom interpreter, so that a case can get past the interpreter
        // checks and reach the ones after them.
        QFile python(root + "/python3");
        ASSERT_TRUE(python.open(QIODevice::WriteOnly));
        // setPermissions() replaces the whole set, so read and write have to be named along with
        // the execute bit.
        python.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A dialog opened on a project with one saved configuration.
    QuelboProjectSettingsEditState opened() const
    {
        QuelboProject project;
        auto main = configuration("main", "Main");
        // Just the relative path is stored. The form joins it to the snapshot's root, so the
        // script field opens as root + "/main.py".
        main.scriptRelativePath = "main.py";
        project.runConfigurations = {main};
        // Makes "main" the selected configuration, whose values then fill the text fields.
        project.lastRunConfigurationID = "main";
        QuelboProjectSnapshot snapshot;
        snapshot.projectPath = root;
        return QuelboProjectSettingsEditState(QuelboProjectSettingsInitialState::make(project, snapshot),
                                              QuelboProjectSettingsSection::run);
    }

    // Counted up before use, so the first id in a test is ID-1 and the expected ids follow from
    // the number of calls made so far.
    int counter = 0;
    // Replaces a source of fresh ids with a predictable one. It captures the fixture, and a test
    // hands it to add and duplicate, which take one id per new entry.
    Rules::IdMaker ids = [this] { return QStringLiteral("ID-%1").arg(++counter); };
    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(ProjectSettingsRulesTest, InitialStateFromProjectAndSnapshot)
{
    QuelboProject project;
    project.interpreterMode = QuelboInterpreterMode::custom;
    project.customInterpreterPath = "/opt/py";
    project.projectTaskArguments = {{"test", {"-k", "a b"}}};
    QuelboProjectSnapshot snapshot;
    snapshot.projectPath = root;
    // This configuration is in the snapshot but not in the project's list. The initial state has
    // to list it all the same, or the selected id would point at nothing.
    auto detected = configuration("detected-entry-point", "main");
    detected.scriptRelativePath = "main.py";
    // The last argument holds a space, so joining has to quote it: the list becomes --n 3 "a b", a
    // text that splits back into the same three arguments.
    detected.arguments = {"--n", "3", "a b"};
    detected.environmentVariables = {{"DEBUG", "1"}};
    snapshot.selectedRunConfiguration = detected;
    snapshot.selectedRunConfigurationIsDetected = true;
    snapshot.interpreterPath = "/opt/py";

    const auto s = QuelboProjectSettingsInitialState::make(project, snapshot);
    EXPECT_EQ(s.projectName, QDir(root).dirName());
    EXPECT_EQ(s.customInterpreterPath, "/opt/py");
    // Neither a terminal folder nor a run folder was stored, so both fields start at the project
    // root.
    EXPECT_EQ(s.terminalWorkingDirectoryPath, root);
    ASSERT_EQ(s.runConfigurations.size(), 1);
    EXPECT_EQ(s.selectedRunConfigurationID, "detected-entry-point");
    EXPECT_EQ(s.runScriptPath, root + "/main.py");
    EXPECT_EQ(s.runWorkingDirectoryPath, root);
    EXPECT_EQ(s.runArgumentsText, "--n 3 \"a b\"");
    EXPECT_EQ(s.runEnvironmentText, "DEBUG=1");
    EXPECT_EQ(s.taskArgumentsTexts.value(QuelboProjectTask::test), "-k \"a b\"");
    // value() gives an empty string for an absent key too, so this holds whether compile has an
    // empty text or no entry.
    EXPECT_EQ(s.taskArgumentsTexts.value(QuelboProjectTask::compile), "");

    // Without a folder there is no root, and the editor file is the target.
    const auto none = QuelboProjectSettingsInitialState::make(QuelboProject{}, QuelboProjectSnapshot{});
    EXPECT_FALSE(none.projectRoot);
    EXPECT_EQ(none.projectName, "No Project");
    // Even with nothing saved the list has one entry, so the form has a configuration to edit.
    ASSERT_EQ(none.runConfigurations.size(), 1);
    EXPECT_EQ(none.runConfigurations[0].id, "current-editor");
    EXPECT_EQ(none.runConfigurationName, "Current Editor");
}

TEST(ProjectSettingsRunPresentationTest, ShownConfigurationAndSaveBehaviour)
{
    QuelboProject empty;
    auto p = QuelboProjectSettingsRunPresentation::make(empty, std::nullopt, false);
    EXPECT_EQ(p.name, "Current Editor");
    EXPECT_EQ(p.source, "Current editor");
    EXPECT_EQ(p.detail, "The active editor file will run.");
    // The count covers saved configurations. The current editor shown as a fallback is not one of
    // them.
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.saveBehavior, "Save will create the current-editor run configuration.");
    // Same project and configuration as above; the last flag, which marks a detected entry point,
    // is what changes the text.
    EXPECT_EQ(QuelboProjectSettingsRunPresentation::make(empty, std::nullopt, true).saveBehavior,
              "Save will store this detected entry point as the active run configuration.");

    QuelboProject saved;
    auto first = configuration("a", "First");
    first.scriptPath = "/p/first.py";
    first.scriptRelativePath = "first.py";
    saved.runConfigurations = {first, configuration("m", "Module")};
    // No saved configuration has this id, so the first in the list is shown instead of an empty
    // presentation.
    saved.lastRunConfigurationID = "gone";
    p = QuelboProjectSettingsRunPresentation::make(saved, std::nullopt, false);
    EXPECT_EQ(p.name, "First");
    EXPECT_EQ(p.source, "Saved configuration");
    EXPECT_EQ(p.detail, "first.py");
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.saveBehavior, "Save updates the active run configuration.");
    // This one has neither a script nor a module name set, so the detail falls back to the
    // configuration's name.
    saved.lastRunConfigurationID = "m";
    EXPECT_EQ(QuelboProjectSettingsRunPresentation::make(saved, std::nullopt, false).detail, "Module");
}

// Raw names are matched with their case, and an unknown one gives an empty optional, so the caller
// has to choose a section itself.
TEST(ProjectSettingsSectionTest, RawValues)
{
    EXPECT_EQ(quelboProjectSettingsSectionFromRaw("run"), QuelboProjectSettingsSection::run);
    EXPECT_FALSE(quelboProjectSettingsSectionFromRaw("Run"));
    EXPECT_EQ(Rules::title(QuelboProjectSettingsSection::run), "Run/Debug Configurations");
    EXPECT_EQ(Rules::title(QuelboProjectSettingsSection::editor), "Project Settings");
}

TEST_F(ProjectSettingsRulesTest, SaveChecksInOrder)
{
    using Change = std::function<void(QuelboProjectSettingsEditState &)>;
    // Each row is one edit to a freshly opened state and the message it must give, where no
    // message means the save goes ahead. Rows with two faults at once fix the order of the checks,
    // so moving a check shows up here.
    const struct {
        const char *name;
        Change change;
        std::optional<QString> message;
    } cases[] = {
        {"as opened", [](auto &) {}, std::nullopt},
        {"custom empty", [](auto &s) { s.interpreterMode = QuelboInterpreterMode::custom; }, "Choose a custom Python executable before saving."},
        {"custom relative",
         [](auto &s) {
             // A file called python3 does exist in the project root, yet the entry is refused:
             // unlike the script field, this one is not read relative to the project.
             s.interpreterMode = QuelboInterpreterMode::custom;
             s.customInterpreterPath = "python3";
         },
         "Enter the full path to a custom Python executable before saving."},
        {"custom missing",
         [&](auto &s) {
             s.interpreterMode = QuelboInterpreterMode::custom;
             s.customInterpreterPath = root + "/gone";
         },
         "Choose an existing custom Python executable before saving."},
        {"custom folder before a blank name",
         [&](auto &s) {
             // Two faults together: a folder as interpreter and a blank name. The interpreter's
             // message has to win, and a folder gets another text than a missing path.
             s.interpreterMode = QuelboInterpreterMode::custom;
             s.customInterpreterPath = root + "/src";
             s.runConfigurationName = "   ";
         },
         "Choose a custom Python executable file before saving."},
        {"custom path ignored in embedded mode", [](auto &s) { s.customInterpreterPath = "python3"; }, std::nullopt},
        {"blank name",
         [&](auto &s) {
             // The interpreter is valid here, so the name is reached. Three spaces count as no
             // name.
             s.interpreterMode = QuelboInterpreterMode::custom;
             s.customInterpreterPath = root + "/python3";
             s.runConfigurationName = "   ";
         },
         "Enter a run configuration name before saving."},
        {"run folder missing", [&](auto &s) { s.runWorkingDirectoryPath = root + "/gone"; }, "Fix the run working directory before saving."},
        {"run folder no project",
         [](auto &s) {
             // With no project root an empty run folder has nothing to fall back on, so the save
             // is refused.
             s.projectRoot.reset();
             s.runWorkingDirectoryPath.clear();
         },
         "Fix the run working directory before saving."},
        {"script not python", [&](auto &s) { s.runScriptPath = root + "/notes.txt"; }, "Choose an existing Python script before saving."},
        {"script folder", [&](auto &s) { s.runScriptPath = root + "/src"; }, "Choose an existing Python script before saving."},
        {"script upper-case PY", [&](auto &s) { s.runScriptPath = root + "/tool.PY"; }, std::nullopt},
        {"script relative to the project", [](auto &s) { s.runScriptPath = "main.py"; }, std::nullopt},
        {"script empty", [](auto &s) { s.runScriptPath = ""; }, std::nullopt},
        {"arguments open quote", [](auto &s) { s.runArgumentsText = "--n \"3"; }, "Fix invalid run arguments before saving."},
        {"environment bad line", [](auto &s) { s.runEnvironmentText = "DEBUG=1\nNOPE"; }, "Fix invalid run environment entries before saving."},
        {"terminal not a folder",
         [&](auto &s) { s.terminalWorkingDirectoryPath = root + "/main.py"; },
         "Fix the terminal working directory before saving."},
        {"test arguments", [](auto &s) { s.taskArgumentsTexts[QuelboProjectTask::test] = "\"x"; }, "Fix invalid Test task arguments before saving."},
        {"build before test",
         [](auto &s) {
             // Both task texts have an open quote. compile, called Build in the message, is
             // reported first although test was set first.
             s.taskArgumentsTexts[QuelboProjectTask::test] = "\"x";
             s.taskArgumentsTexts[QuelboProjectTask::compile] = "'y";
         },
         "Fix invalid Build task arguments before saving."},
    };
    // A failed expectation does not stop the loop, so one run reports each broken row by its name.
    for (const auto &c : cases) {
        // A new state for each row, since a fault left over from the row before could hide the one
        // being checked.
        auto s = opened();
        c.change(s);
        EXPECT_EQ(Rules::saveValidationMessage(s), c.message) << c.name;
        // The two functions have to agree: a result exists exactly when there is no message.
        // Otherwise an enabled Save could return nothing, or a refused form could be stored.
        EXPECT_EQ(Rules::result(s).has_value(), !c.message) << c.name;
    }
}

TEST_F(ProjectSettingsRulesTest, ResultCarriesParsedListsAndEveryTask)
{
    auto s = opened();
    s.runArgumentsText = "--n 3 \"a b\"";
    s.runEnvironmentText = "DEBUG=1";
    // The outer spaces are cut before the path is joined to the root; " src " ends as root +
    // "/src".
    s.terminalWorkingDirectoryPath = " src ";
    // In embedded mode this path is not checked, but it is still kept, trimmed, so switching modes
    // does not lose it.
    s.customInterpreterPath = "  /opt/py ";
    const auto r = Rules::result(s);
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(r);
    ASSERT_EQ(r->runConfigurations.size(), 1);
    const auto &main = r->runConfigurations[0];
    EXPECT_EQ(main.arguments, (QStringList{"--n", "3", "a b"}));
    EXPECT_EQ(main.environmentVariables, (QMap<QString, QString>{{"DEBUG", "1"}}));
    EXPECT_EQ(main.scriptPath, root + "/main.py");
    // The absolute and the relative form are both filled in, although the project stored the
    // relative one alone.
    EXPECT_EQ(main.scriptRelativePath, "main.py");
    EXPECT_EQ(r->activeRunConfigurationID, "main");
    EXPECT_EQ(r->customInterpreterPath, "/opt/py");
    // A relative terminal folder is the project's, not one beside the program.
    EXPECT_EQ(r->terminalWorkingDirectoryPath, root + "/src");
    // A task without arguments still has its key, holding an empty list. The keys are expected in
    // alphabetical order, not in the order of the checks.
    EXPECT_EQ(r->projectTaskArguments.keys(), (QStringList{"analyze", "compile", "mypy", "ruff", "test"}));
    for (const auto &list : r->projectTaskArguments)
        EXPECT_TRUE(list.isEmpty());
}

TEST_F(ProjectSettingsRulesTest, EditedConfigurationReadsRelativeEntriesInsideTheProject)
{
    auto s = opened();
    // Joined to the root and then cleaned, so the ".." step disappears: root + "/src/../main.py"
    // becomes root + "/main.py".
    s.runScriptPath = "src/../main.py";
    s.runWorkingDirectoryPath = "src";
    auto c = Rules::editedConfiguration(s);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->scriptPath, root + "/main.py");
    EXPECT_FALSE(c->moduleName);
    EXPECT_EQ(c->workingDirectoryPath, root + "/src");

    // Back to the script form from a module: the module goes.
    s.runConfigurations[0].moduleName = "pkg";
    // The flag decides the form, not the stored entry: that still holds "pkg", yet the edited
    // configuration comes back without a module.
    s.runsModule = false;
    s.runScriptPath = root + "/tool.PY";
    c = Rules::editedConfiguration(s);
    EXPECT_FALSE(c->moduleName);
    EXPECT_EQ(c->scriptRelativePath, "tool.PY");

    // Spaces alone count as empty, and an empty field gives an absent value, not an empty string.
    // The relative path has to go together with the absolute one.
    s.runScriptPath = "  ";
    s.runWorkingDirectoryPath = "";
    c = Rules::editedConfiguration(s);
    EXPECT_FALSE(c->scriptPath);
    EXPECT_FALSE(c->scriptRelativePath);
    EXPECT_FALSE(c->workingDirectoryPath);
}

// A configuration made by hand can run a module, `python -m flask --app app
// run`, with no script; one detected from a script (a Flask app) keeps its
// script beside the module, and both load back in the form they were saved in.
TEST_F(ProjectSettingsRulesTest, TheModuleFormRunsAModuleWithItsArguments)
{
    auto s = opened();
    // The new configuration is selected and last in the list, so the fields set below belong to it
    // and last() finds it after the save.
    Rules::add(s, ids);
    s.runConfigurationName = "Serve";
    s.runsModule = true;
    struct Case {
        QString module;
        std::optional<QString> refusal;
    };
    // Outer spaces are cut before the check, so "  flask " passes. "pkg..cli" has an empty part
    // between its dots, and "-c import os" would hand Python an option where a module name
    // belongs.
    const Case cases[] = {
        {"", QString("Enter the module to run before saving.")},
        {"-c import os", QString("Enter a module name such as flask or package.module before saving.")},
        {"pkg..cli", QString("Enter a module name such as flask or package.module before saving.")},
        {"  flask ", std::nullopt},
        {"package.cli", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module.toStdString());
        s.runModuleName = c.module;
        EXPECT_EQ(Rules::saveValidationMessage(s), c.refusal);
    }
    s.runModuleName = " flask ";
    s.runArgumentsText = "--app app run";
    const auto saved = Rules::result(s);
    ASSERT_TRUE(saved);
    // Refers into saved, which has to stay alive as long as serve is used, down to the project
    // built below.
    const QuelboRunConfiguration &serve = saved->runConfigurations.last();
    EXPECT_EQ(serve.moduleName, QString("flask"));
    EXPECT_FALSE(serve.scriptPath);
    EXPECT_EQ(serve.arguments, (QStringList{"--app", "app", "run"}));
    EXPECT_EQ(serve.targetText(), "python -m flask --app app run");
    // Stored and read back, it opens in the module form.
    const auto stored = QuelboRunConfiguration::fromJson(serve.toJson());
    // The comparison that follows covers the whole configuration, so a field that equality looks
    // at but the JSON drops would fail here.
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, serve);

    QuelboProject project;
    // Has a script and a module at once. The module decides that the form opens as a module, and
    // the script is carried along.
    QuelboRunConfiguration flask = configuration("detected-entry-point", "Flask app");
    flask.scriptPath = root + "/main.py";
    flask.scriptRelativePath = "main.py";
    flask.moduleName = "flask";
    flask.arguments = {"--app", "main", "run"};
    QuelboRunConfiguration main = configuration("main", "Main");
    main.scriptRelativePath = "main.py";
    project.runConfigurations = {flask, serve, main};
    project.lastRunConfigurationID = flask.id;
    QuelboProjectSnapshot snapshot;
    snapshot.projectPath = root;
    auto again = QuelboProjectSettingsEditState(QuelboProjectSettingsInitialState::make(project, snapshot), QuelboProjectSettingsSection::run);
    EXPECT_TRUE(again.runsModule);
    EXPECT_EQ(again.runModuleName, "flask");
    again.runArgumentsText = "--app main run --port 5077";
    auto edited = Rules::editedConfiguration(again);
    ASSERT_TRUE(edited);
    // The edit touched the arguments alone, so the script must survive. This is not symmetrical:
    // going to the script form drops the module, while the module form keeps a script the entry
    // already had.
    EXPECT_EQ(edited->scriptRelativePath, QString("main.py"));
    EXPECT_EQ(edited->moduleName, QString("flask"));
    EXPECT_EQ(edited->targetText(), "python -m flask --app main run --port 5077");
    // A saved script configuration still opens as a script.
    Rules::select(again, "main");
    EXPECT_FALSE(again.runsModule);
}

TEST_F(ProjectSettingsRulesTest, AddDuplicateAndUniqueNames)
{
    auto s = opened();
    // Both names are taken, so the next free one is "Python 3".
    s.runConfigurations << configuration("p", "Python") << configuration("p2", "Python 2");
    // Typed but not yet committed. add has to write it into the old entry before it loads the new
    // one, or the rename would be lost.
    s.runConfigurationName = "Renamed";
    Rules::add(s, ids);
    EXPECT_EQ(s.runConfigurations[0].name, "Renamed");
    EXPECT_EQ(s.runConfigurations.last().name, "Python 3");
    EXPECT_EQ(s.selectedRunConfigurationID, "ID-1");
    EXPECT_EQ(s.runConfigurationName, "Python 3");
    EXPECT_EQ(s.runScriptPath, "");
    // The other fields start empty, but the run folder is shown as the project root.
    EXPECT_EQ(s.runWorkingDirectoryPath, root);
    EXPECT_EQ(s.runArgumentsText, "");

    auto server = configuration("srv", "Server");
    server.arguments = {"--port", "8000"};
    server.environmentVariables = {{"A", "1"}};
    server.moduleName = "uvicorn";
    server.workingDirectoryPath = root + "/src";
    s.runConfigurations << server;
    // Copies the entry with the given id, not the selected one. "Server Copy" is free the first
    // time; the second call finds it taken and goes on to "Server Copy 2".
    Rules::duplicate(s, "srv", ids);
    Rules::duplicate(s, "srv", ids);
    // mid() returns a new list that the reference keeps alive, so later changes to the state do
    // not show in it.
    const auto &copies = s.runConfigurations.mid(s.runConfigurations.size() - 2);
    EXPECT_EQ(copies[0].name, "Server Copy");
    EXPECT_EQ(copies[1].name, "Server Copy 2");
    EXPECT_EQ(copies[1].moduleName, "uvicorn");
    EXPECT_EQ(copies[1].arguments, server.arguments);
    EXPECT_EQ(copies[1].workingDirectoryPath, server.workingDirectoryPath);
    // add took ID-1 and the two copies ID-2 and ID-3; the latest copy is the selected one.
    EXPECT_EQ(s.selectedRunConfigurationID, "ID-3");
    EXPECT_EQ(s.runArgumentsText, "--port 8000");
    // A module configuration without a script opens in the module form and
    // keeps its module once committed.
    EXPECT_EQ(s.runScriptPath, "");
    EXPECT_TRUE(s.runsModule);
    EXPECT_EQ(s.runModuleName, "uvicorn");
    // Leaving the copy writes its fields back into its entry, which is the moment its module could
    // get lost.
    Rules::select(s, "main");
    EXPECT_EQ(s.runConfigurations.last().moduleName, QString("uvicorn"));
}

TEST_F(ProjectSettingsRulesTest, SelectCommitsAndRemoveKeepsOneConfiguration)
{
    auto s = opened();
    s.runConfigurations << configuration("other", "Other");
    s.runArgumentsText = "-v";
    // An id that is not in the list leaves the selection where it was.
    Rules::select(s, "unknown");
    EXPECT_EQ(s.selectedRunConfigurationID, "main");
    // The "-v" typed for main has to reach main's entry before the fields are loaded from the
    // other one.
    Rules::select(s, "other");
    EXPECT_EQ(s.runConfigurations[0].arguments, QStringList{"-v"});
    EXPECT_EQ(s.runWorkingDirectoryPath, root);
    // "Other" had no run folder, and the field showed the root in its place. Committing stores
    // what is shown, so the entry now names the root.
    Rules::commit(s);
    EXPECT_EQ(s.runConfigurations[1].workingDirectoryPath, root);

    // Removing one that is not selected keeps the edit in progress.
    s.runConfigurationName = "Typing";
    Rules::remove(s, "main");
    EXPECT_EQ(s.selectedRunConfigurationID, "other");
    EXPECT_EQ(s.runConfigurationName, "Typing");
    // Taking away the last entry puts a new current-editor configuration in its place and selects
    // it, so the list does not become empty.
    Rules::remove(s, "other");
    ASSERT_EQ(s.runConfigurations.size(), 1);
    EXPECT_EQ(s.runConfigurations[0].id, "current-editor");
    EXPECT_EQ(s.runConfigurations[0].workingDirectoryPath, root);
    EXPECT_EQ(s.selectedRunConfigurationID, "current-editor");
    EXPECT_EQ(s.runConfigurationName, "Current Editor");
}

TEST(ProjectSettingsHelperStatusTest, ApplyAndAutomaticInstall)
{
    QuelboProjectSettingsEditState s;
    s.languageServerEnabled = true;
    s.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    s.runConfigurationName = "kept";
    QuelboProjectToolStatus tools;
    tools.toolsInspected = true;
    // The sixth value, the Python version, is absent here while the interpreter path is known. The
    // version therefore reads "Loading" and the path is shown already.
    Rules::applyHelperStatus(s, {true, "1.4.0", "/p/.venv", true, tools, std::nullopt, "/p/.venv/bin/python", std::nullopt});
    EXPECT_EQ(s.displayedActivePythonVersion, "Loading");
    EXPECT_EQ(s.displayedActiveInterpreterPath, "/p/.venv/bin/python");
    // A status answer can arrive while the user types, so it must leave the form's fields alone.
    EXPECT_EQ(s.runConfigurationName, "kept");
    // Six facts joined by colons, with the mode as the second. A change in one of them gives
    // another text, which makes it cheap to notice.
    EXPECT_EQ(Rules::automaticPyrightCheckKey(s), "true:helperVirtualEnvironment:true:true:true:false");
    EXPECT_TRUE(Rules::shouldInstallPyrightAutomatically(s));
    // Nothing else changes between the two checks, so this flag alone stops a second automatic
    // attempt.
    s.automaticPyrightInstallationAttempted = true;
    EXPECT_FALSE(Rules::shouldInstallPyrightAutomatically(s));

    s.interpreterMode = QuelboInterpreterMode::embedded;
    // Returns the mode to install with and also writes it into the state, so the form shows the
    // switch too.
    EXPECT_EQ(Rules::prepareModeForPyright(s), QuelboInterpreterMode::helperVirtualEnvironment);
    EXPECT_EQ(s.interpreterMode, QuelboInterpreterMode::helperVirtualEnvironment);
}
