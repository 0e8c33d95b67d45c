/*
 * Takes the project settings from opening the dialog, through applying its choices, to building a
 * virtual environment. Simple cases talk to the fixture's fake Helper with scripted answers, while
 * the last test starts a Helper process and lets pip install into a real .venv. Operations that
 * need the Helper return a future, which await waits for while the event loop keeps turning.
 * Applied choices are checked in the model and, where saving matters, through a second store that
 * reads the project again. A project has to be marked as trusted before its environment is loaded.
 */
#include "ModelActionsFixture.h"
#include "libs/platform/QuelboProjectTrust.h"

#include "tests/apps/helper/StandInHelper.h"

#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QProcessEnvironment>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Tiny wheels standing in for the editor tools, so that pip installs them
// from a folder instead of the package index.
QString makeToolWheels(const QString &folder)
{
    // The script opens its archives for writing and creates no folders, so the target has to exist
    // first.
    QDir().mkpath(folder);
    // A wheel is a zip archive whose RECORD lists each file with its SHA-256, in URL-safe base64
    // without padding, and its size in bytes. RECORD cannot contain its own hash, so its own line
    // leaves both fields empty, and it is added to the files only after the other lines are
    // computed. The raw string keeps each \n for Python to interpret. With -c the first real
    // argument is sys.argv[1], the folder.
    const QString script = QStringLiteral(R"(
import sys, zipfile, base64, hashlib
folder = sys.argv[1]
for name in ("pytest", "coverage", "pyright"):
    info = f"{name}-9.9.dist-info"
    files = {
        f"{name}_standin/__init__.py": "",
        f"{info}/METADATA": f"Metadata-Version: 2.1\nName: {name}\nVersion: 9.9\n",
        f"{info}/WHEEL": "Wheel-Version: 1.0\nGenerator: test\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
    }
    record = [f"{n},sha256={base64.urlsafe_b64encode(hashlib.sha256(t.encode()).digest()).rstrip(b'=').decode()},{len(t.encode())}"
              for n, t in files.items()]
    files[f"{info}/RECORD"] = "\n".join(record + [f"{info}/RECORD,,"]) + "\n"
    with zipfile.ZipFile(f"{folder}/{name}-9.9-py3-none-any.whl", "w") as wheel:
        for n, t in files.items():
            wheel.writestr(n, t)
)");
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in functions
    // returning void.
    EXPECT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-c"), script, folder}), 0);
    return folder;
}

// result() blocks the thread until the future is done. Waiting with qWaitFor first keeps the event
// loop turning, so work that needs this thread can finish. The limit of ten minutes leaves room
// for creating an environment and installing packages.
template <class T>
T await(const QFuture<T> &future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 600000));
    return future.result();
}

// The id doubles as name and script stem, so "first" runs first.py. The script need not exist: no
// test here writes second.py.
QuelboRunConfiguration configuration(const QString &id)
{
    QuelboRunConfiguration c;
    c.id = id;
    c.name = id;
    c.scriptRelativePath = id + QStringLiteral(".py");
    return c;
}

} // namespace

TEST_F(ModelActionsTest, TheDialogOpensOnItsSectionWithoutASnapshot)
{
    auto model = makeModel();
    // An older snapshot is put in place, so the last check shows that opening the dialog drops it
    // and does not show stale data.
    workspaceParts(*model).helperStatus.setSettingsSnapshot(QuelboProjectSnapshot{});
    workspaceParts(*model).projectSettingsModel.editRunConfigurations();
    EXPECT_TRUE(workspaceParts(*model).projectSettingsModel.state().projectSettingsPresented);
    EXPECT_EQ(workspaceParts(*model).projectSettingsModel.state().projectSettingsInitialSection, QuelboProjectSettingsSection::run);
    EXPECT_FALSE(model->helper().projectSettingsSnapshot);
}

TEST_F(ModelActionsTest, AHelperWithoutAuthenticationIsNotReady)
{
    // The reply is a success with ok set to true but says nothing about authentication. The
    // refresh must therefore report the Helper as unavailable and still count the status as
    // checked.
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"version":"0.9.0"})"});
    auto model = makeModel();
    workspaceParts(*model).projectSettingsModel.presentProjectSettings(QuelboProjectSettingsSection::interpreter);
    const auto status = await(workspaceParts(*model).projectSettingsModel.refreshHelperStatus());
    EXPECT_FALSE(status.available);
    EXPECT_FALSE(model->helper().helperAvailable);
    EXPECT_TRUE(model->helper().helperStatusChecked);
    ASSERT_TRUE(model->helper().projectSettingsSnapshot);
    // Both snapshots are filled even though the Helper cannot be used, and they describe the same
    // project.
    EXPECT_EQ(model->helper().projectNeedSnapshot->projectName, model->helper().projectSettingsSnapshot->projectName);

    // A folder the user trusts: what stops the load is the Helper.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    const auto prepared = await(workspaceParts(*model).projectSettingsModel.loadProjectEnvironment(QuelboInterpreterMode::helperVirtualEnvironment, QString()));
    // Has to be an ASSERT: reading error() from a result that holds a value is undefined.
    ASSERT_FALSE(prepared.has_value());
    EXPECT_EQ(prepared.error().domain, QStringLiteral("QuelboProjectSettings"));
    EXPECT_EQ(prepared.error().code, 2);
    EXPECT_EQ(prepared.error().description, QStringLiteral("Start Quelbo Helper before installing project editor tools."));
    // The refusal comes before any project request is sent, so the Helper must have seen none.
    for (const auto &request : fake.requests())
        EXPECT_FALSE(request.path.startsWith(QStringLiteral("/v1/project/"))) << request.path.toStdString();
}

TEST_F(ModelActionsTest, ApplyingSavesEveryChoiceAndClosesTheDialog)
{
    write("first.py", "");
    auto model = makeModel();
    workspaceParts(*model).projectSettingsModel.presentProjectSettings(QuelboProjectSettingsSection::tasks);
    // The status is reported before applying, so that the unchecked state expected below comes
    // from applying and not from a model that never had a status.
    workspaceParts(*model).helperStatus.reportStatus(model->helper().helperAvailable);
    QuelboProjectSettingsResult result;
    // The mode stays the same, yet applying still records it as an explicit choice, as the
    // defaults key below shows.
    result.interpreterMode = model->projectStore().project.interpreterMode; // unchanged
    // A path of only white space counts as no path, and the empty working directory on the next
    // line falls back to the project folder.
    result.customInterpreterPath = QStringLiteral("  \n");
    result.terminalWorkingDirectoryPath = QString();
    result.languageServerEnabled = false;
    result.runConfigurations = {configuration(QStringLiteral("first")), configuration(QStringLiteral("second"))};
    // No configuration has this id, so the first in the list becomes the active one.
    result.activeRunConfigurationID = QStringLiteral("missing");
    workspaceParts(*model).projectSettingsModel.applyProjectSettings(result);

    EXPECT_FALSE(workspaceParts(*model).projectSettingsModel.state().projectSettingsPresented);
    EXPECT_FALSE(model->helper().projectSettingsSnapshot);
    // Must be read before the event loop turns again: applying clears the flag at once, and the
    // new status sets it again later, which the final wait looks for.
    EXPECT_FALSE(model->helper().helperStatusChecked);
    EXPECT_TRUE(defaults.boolean(QuelboProjectStore::interpreterModeExplicitDefaultsKey));
    // What was saved is what a new store of the project reads.
    QuelboProjectStore reread(projectPath, false);
    EXPECT_FALSE(reread.project.customInterpreterPath);
    EXPECT_FALSE(reread.project.languageServerEnabled);
    EXPECT_EQ(reread.project.terminalWorkingDirectoryPath, projectPath);
    EXPECT_EQ(reread.project.lastRunConfigurationID, QStringLiteral("first"));
    // The Helper state is read again afterwards.
    EXPECT_TRUE(spin([&] { return model->helper().helperStatusChecked; }, 30000));
}

TEST_F(ModelActionsTest, SavingSettingsSwitchesTheToolbarToTheSavedConfiguration)
{
    write("first.py", "");
    write("tool.py", "");
    auto model = makeModel();
    auto &settings = workspaceParts(*model).projectSettingsModel;
    const struct {
        QString active;
        bool currentFile;
        QString shown;
    } cases[] = {
        {QStringLiteral("second"), false, QStringLiteral("second")},
        {QuelboProjectStore::currentEditorID, true, QStringLiteral("Current Selected File")},
    };
    for (const auto &c : cases) {
        // Starts from the opposite of the expected state, so a save that leaves the toolbar alone
        // fails in both cases.
        settings.setUsesCurrentSelectedFileRunConfiguration(!c.currentFile);
        QuelboProjectSettingsResult result;
        result.interpreterMode = model->projectStore().project.interpreterMode;
        QuelboRunConfiguration editor = configuration(QuelboProjectStore::currentEditorID);
        // The entry for the current editor has no script of its own, since it follows the selected
        // file.
        editor.scriptRelativePath.reset();
        result.runConfigurations = {configuration(QStringLiteral("first")), configuration(QStringLiteral("second")), editor};
        result.activeRunConfigurationID = c.active;
        settings.applyProjectSettings(result);
        EXPECT_EQ(model->run().usesCurrentSelectedFileRunConfiguration, c.currentFile) << c.active.toStdString();
        // A normal configuration shows its name. The current-editor entry shows a fixed label,
        // although its name here is its id.
        EXPECT_EQ(settings.activeRunConfigurationName(), c.shown);
    }
}

TEST_F(ModelActionsTest, PreparingTheEnvironmentCreatesARealVirtualEnvironment)
{
    const QString wheels = makeToolWheels(home.path() + QStringLiteral("/wheels"));
    StandInHelper helper;
    // Starts from the system environment because the process gets exactly this set. A bare one
    // would lack PATH and the rest.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // pip reads its options from PIP_ variables: this one keeps it off the package index, and the
    // next points it at the folder of wheels. Both must be set before the process starts, as a
    // running one does not see them.
    environment.insert(QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PIP_FIND_LINKS"), wheels);
    helper.process().setProcessEnvironment(environment);
    ASSERT_TRUE(helper.start());
    auto s = services();
    // The model only borrows the client. The Helper is declared earlier, so it outlives the model.
    s.helperClient = &helper.client();
    auto model = std::make_unique<QuelboWorkspaceModel>(QUrl::fromLocalFile(projectPath), s);
    ASSERT_TRUE(spin([&] { return model->helper().helperStatusChecked; }, 30000));

    // The project uses its .venv; spaces for a custom path with the custom
    // mode chosen in the sheet: the project .venv is made.
    workspaceParts(*model).project.projectStore().project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    // The user's own project, trusted to have its environment made.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    const auto prepared = await(workspaceParts(*model).projectSettingsModel.loadProjectEnvironment(QuelboInterpreterMode::custom, QStringLiteral("   ")));
    // The streamed text is evaluated only on failure, so error() is not touched when the result
    // holds a value.
    ASSERT_TRUE(prepared.has_value()) << prepared.error().description.toStdString();
    EXPECT_TRUE(QFileInfo(file(QStringLiteral(".venv/bin/python"))).isExecutable());
    EXPECT_TRUE(prepared->available);
    EXPECT_TRUE(prepared->virtualEnvironmentExists);
    ASSERT_TRUE(prepared->projectToolStatus);
    // The wheel holds just an empty module and its metadata, so this says that the package is
    // installed, not that a type checker ran.
    EXPECT_TRUE(prepared->projectToolStatus->pyrightAvailable);
    EXPECT_TRUE(model->helper().helperAvailable);
    EXPECT_TRUE(model->helper().projectSettingsSnapshot);
    EXPECT_TRUE(model->helper().environmentStatus.contains(QStringLiteral("3.11")))
        << model->helper().environmentStatus.toStdString();
    EXPECT_TRUE(model->helper().environmentStatus.contains(QStringLiteral(" \u00B7 ")));
    EXPECT_TRUE(model->helper().environmentStatus.endsWith(QStringLiteral(".venv")));
    // Joined and lowercased, so that one substring search per tool is enough whatever spelling or
    // version the entries use.
    const QString packages = model->helper().installedPackages.join(u' ').toLower();
    for (const char *tool : {"pytest", "coverage", "pyright"})
        EXPECT_TRUE(packages.contains(QLatin1String(tool))) << packages.toStdString();

    // The refresh reads the environment the preparation made.
    const auto refreshed = await(workspaceParts(*model).projectSettingsModel.refreshHelperStatus());
    EXPECT_TRUE(refreshed.available);
    EXPECT_TRUE(refreshed.virtualEnvironmentExists);
    model.reset();
}
