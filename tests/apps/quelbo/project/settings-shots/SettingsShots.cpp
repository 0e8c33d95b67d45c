// The project settings dialog in a project window, used as a user does.
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/views/QuelboProjectRunSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsFooter.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsPathField.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsValueRow.h"
#include "apps/quelbo/project/views/QuelboProjectInterpreterSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectTaskSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectViewsRegistration.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "tests/apps/helper/StandInHelper.h"
#include "tests/support/ShotSupport.h"

#include <QDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QTest>

#include <cstdio>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::shot;
using ShotSupport::waitFor;
using ShotSupport::write;

namespace {

// Counts the failed checks. It decides the last line printed and the exit code, so a failed check
// has to come through here to make the run fail.
int failures = 0;

// Prints one line per check and goes on after a failure, so one run reports several broken steps.
// The caller must itself stop or skip where a failed check would leave a null pointer. The flush
// gets the line out even if the process dies soon after.
void check(bool ok, const QString &what)
{
    std::printf("CHECK %s: %s\n", ok ? "ok" : "FAILED", qPrintable(what));
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Finds the dialog by what it contains: a visible top-level QDialog with the settings view
// somewhere inside. Visibility matters because a closed dialog can live on as a hidden widget.
// Null means no such dialog is showing, which is how the waits below recognise that Save or Cancel
// has closed it.
QDialog *settingsDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible() && dialog->findChild<QuelboProjectSettingsView *>())
            return dialog;
    return nullptr;
}

// Opens the dialog by one of two routes: with run true by editing the run configurations,
// otherwise by asking for the interpreter section. Returns null if no dialog has shown up when the
// wait ends, so callers must test the result.
QuelboProjectSettingsView *openSettings(QuelboWorkspaceModel &model, bool run)
{
    if (run)
        workspaceParts(model).projectSettingsModel.editRunConfigurations();
    else
        workspaceParts(model).projectSettingsModel.presentProjectSettings(QuelboProjectSettingsSection::interpreter);
    // The result of the wait is dropped. The lookup after it decides whether the dialog came.
    waitFor([] { return settingsDialog() != nullptr; }, 20000);
    QDialog *dialog = settingsDialog();
    return dialog ? dialog->findChild<QuelboProjectSettingsView *>() : nullptr;
}

// The project record as the project's workspace document on disk holds it.
QJsonObject savedRecord(QuelboWorkspaceModel &model)
{
    const auto path = model.projectStore().activeWorkspaceURL();
    // With no active workspace document the name is empty, the open fails, and the branch below
    // reports it and returns an empty object.
    QFile file(path.value_or(QString()));
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("no workspace document at %s\n", qPrintable(path.value_or("(none)")));
        return {};
    }
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    // The record may sit under a key of the document or be the document itself. The first value
    // that is an object with runConfigurations is taken; if there is none, the whole document is
    // returned.
    for (const QString &key : document.keys())
        if (document.value(key).toObject().contains("runConfigurations"))
            return document.value(key).toObject();
    return document;
}

// Returns the first configuration with this name, or an empty object. A missing configuration then
// makes the comparisons of its arguments and variables fail instead of crashing.
QJsonObject savedConfiguration(const QJsonObject &record, const QString &name)
{
    for (const auto value : record.value("runConfigurations").toArray())
        if (value.toObject().value("name").toString() == name)
            return value.toObject();
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    // Fills in the resource folder when the variable is unset or empty, so a value given by the
    // caller stands. It is done before the application and the project code start.
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    QApplication app(argc, argv);
    const QuelboApplicationThreadPool threadPool;
    StandInHelper helper;
    const ShotSupport::Options options = ShotSupport::prepare(app);
    QuelboEmbeddedPython::shared().initializePython();
    // The places of the window this program makes, as the application fills them.
    const auto surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    registerProjectViews(*surfaces);

    const QString project = helper.home.path() + QStringLiteral("/Projects/cli-tool");
    // The script prints what it was given, so the run near the end can be judged by its output.
    // ARGS is printed before DEBUG, so output that shows the DEBUG line has the ARGS line too.
    write(project + "/main.py", "import os\nimport sys\n\nprint('ARGS', sys.argv[1:])\nprint('DEBUG', os.environ.get('DEBUG'))\n");
    write(project + "/pyproject.toml", "[project]\nname = \"cli-tool\"\nversion = \"0.1.0\"\nrequires-python = \">=3.10\"\n");
    const bool withHelper = helper.start();
    QuelboWorkspaceServices services;
    // Without its Helper started the client reaches none.
    services.helperClient = &helper.client();
    if (withHelper) {
        services.makeDebugger = QuelboVisualDebugSession::factory(helper.client());
    }
    QuelboWorkspaceSession::Services sessionServices;
    sessionServices.surfaces = surfaces;
    sessionServices.model = services;
    const QString prefix = options.prefix();
    // Typed as one line, this must split into three arguments: --n, 3 and a b. The quotes keep the
    // space inside the third and are not part of it.
    const QString arguments = QStringLiteral("--n 3 \"a b\"");

    {
        // The session lives in its own block, so this session pointer and the window are gone
        // before the second block opens the same folder again.
        auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), sessionServices);
        QuelboWorkspaceModel *model = &session->model();
        // The Helper's status is settled before the window is built and anything is opened from
        // it.
        waitFor([&] { return model->helper().helperStatusChecked; });
        QuelboProjectWindow window(session);
        window.resize(1200, 780);
        window.show();
        settle(1500);

        // Run ▸ Edit Configurations… opens on the run section.
        QuelboProjectSettingsView *view = openSettings(*model, true);
        check(view != nullptr, "Edit Configurations opens the settings view");
        // Everything after this works through the view, so the program ends here with a failure
        // rather than use a null pointer.
        if (!view)
            return 1;
        check(view->state().selectedSection == QuelboProjectSettingsSection::run, "it opens on the run section");
        QDialog *dialog = settingsDialog();
        dialog->resize(820, 600);
        auto *run = view->runView();
        QTest::mouseClick(run->addButton(), Qt::LeftButton);
        settle(200);
        // Selecting the text first makes the typing replace the name a new configuration starts
        // with. Without it CLI would be added to that name and the later lookup by name would find
        // nothing.
        run->nameField()->selectAll();
        QTest::keyClicks(run->nameField(), "CLI");
        QTest::keyClicks(run->scriptField()->field(), "main.py");
        QTest::keyClicks(run->argumentsField(), arguments);
        run->environmentField()->setFocus();
        QTest::keyClicks(run->environmentField(), "DEBUG=1");
        settle(200);
        shot(*dialog).save(prefix + "settings-run.png");

        // A second configuration in the module form: `python -m http.server 8000`.
        const QString cliID = view->state().selectedRunConfigurationID;
        // Adding moves the selection to the new configuration, which is why the ID of CLI was read
        // before this click.
        QTest::mouseClick(run->addButton(), Qt::LeftButton);
        settle(200);
        run->nameField()->selectAll();
        QTest::keyClicks(run->nameField(), "Serve");
        QTest::mouseClick(run->moduleChoice(), Qt::LeftButton);
        QTest::keyClicks(run->moduleField(), "http.server");
        QTest::keyClicks(run->argumentsField(), "8000");
        settle(200);
        shot(*dialog).save(prefix + "settings-run-module.png");
        check(run->moduleStatus()->value() == "python -m http.server 8000", "the module form says what it runs");
        // Home puts the cursor in front of the text, so typing turns http.server into -c
        // http.server, which is not a module name.
        QTest::keyClick(run->moduleField(), Qt::Key_Home);
        QTest::keyClicks(run->moduleField(), "-c ");
        settle(200);
        shot(*dialog).save(prefix + "settings-run-module-refused.png");
        check(!view->footer()->saveButton()->isEnabled() && !view->footer()->messageText().isEmpty(),
              "a module name that is no module disables Save and says why beside it");
        // It was for the pictures: the CLI configuration is the one saved below.
        const QString serveID = view->state().selectedRunConfigurationID;
        // Removing Serve also removes its refused module name, which would otherwise stand in the
        // way of the Save further down. CLI is then selected again.
        view->edit([&](QuelboProjectSettingsEditState &s) {
            QuelboProjectSettingsRules::remove(s, serveID);
            QuelboProjectSettingsRules::select(s, cliID);
        });
        settle(200);

        // The section bar goes by position: 0 is the interpreter section, 1 run, 2 tasks and 3
        // editor.
        view->sectionBar()->setCurrentIndex(0);
        settle(200);
        shot(*dialog).save(prefix + "settings-interpreter.png");
        // Kept so that the mode tried out for the next picture can be undone before saving.
        const auto savedMode = view->state().interpreterMode;
        view->interpreterView()->modeButton(2)->click();
        QTest::keyClicks(view->interpreterView()->customPathField()->field(), "usr/bin/python3");
        settle(200);
        shot(*dialog).save(prefix + "settings-interpreter-custom.png");
        // Puts back the mode and empties the typed path, so Save does not store the custom
        // interpreter and the later run does not depend on it.
        view->edit([savedMode](QuelboProjectSettingsEditState &s) {
            s.interpreterMode = savedMode;
            s.customInterpreterPath.clear();
        });

        view->sectionBar()->setCurrentIndex(2);
        // The test arguments are well formed and stay in the form. The Mypy text opens a quote
        // without closing it, so it is the one meant to block Save.
        QTest::keyClicks(view->taskView()->field(QuelboProjectTask::test), "tests -q");
        QTest::keyClicks(view->taskView()->field(QuelboProjectTask::mypy), "'src");
        settle(200);
        shot(*dialog).save(prefix + "settings-tasks.png");
        check(!view->footer()->saveButton()->isEnabled(), "an open quote in the Mypy arguments disables Save");
        // The text is emptied in the field and in the edit state, so the open quote is gone from
        // both before Save is checked again.
        view->taskView()->field(QuelboProjectTask::mypy)->clear();
        view->edit([](QuelboProjectSettingsEditState &s) { s.taskArgumentsTexts[QuelboProjectTask::mypy].clear(); });

        view->sectionBar()->setCurrentIndex(3);
        settle(200);
        shot(*dialog).save(prefix + "settings-editor.png");

        view->sectionBar()->setCurrentIndex(1);
        check(view->footer()->saveButton()->isEnabled(), "Save is enabled for the finished form");
        QTest::mouseClick(view->footer()->saveButton(), Qt::LeftButton);
        // The wait gives no verdict of its own here, so the next check looks for the dialog once
        // more.
        waitFor([] { return settingsDialog() == nullptr; }, 5000);
        check(settingsDialog() == nullptr, "Save closes the dialog");

        // Reads the file again instead of asking the model, so the checks cover what was really
        // written.
        const QJsonObject cli = savedConfiguration(savedRecord(*model), "CLI");
        std::printf("saved configuration: %s\n", QJsonDocument(cli).toJson(QJsonDocument::Compact).constData());
        check(cli.value("arguments").toArray() == QJsonArray{"--n", "3", "a b"}, "the record on disk holds [\"--n\",\"3\",\"a b\"]");
        check(cli.value("environmentVariables").toObject() == QJsonObject{{"DEBUG", "1"}}, "the record on disk holds {\"DEBUG\":\"1\"}");
        check(model->projectStore().project.lastRunConfigurationID == cli.value("id").toString(), "the saved configuration is active");

        settle(500);
        // Switched off before the run, whose output must come from the CLI configuration and not
        // from whichever file is selected.
        workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);
        session->execution().runActiveConfiguration();
        // The wait for output comes first. Waiting straight away for the run to end could succeed
        // before it had begun.
        waitFor([&] { return model->run().output.contains("DEBUG"); }, 60000);
        waitFor([&] { return !model->run().isRunning; }, 20000);
        std::printf("run output: %s\n", qPrintable(model->run().output));
        // Python prints the list with its own quotes, so 'a b' as one item shows that the space
        // did not split the argument.
        check(model->run().output.contains("ARGS ['--n', '3', 'a b']"), "the program sees exactly the three arguments");
        check(model->run().output.contains("DEBUG 1"), "the program sees DEBUG=1");

        // Cancel drops an edit.
        view = openSettings(*model, false);
        check(view != nullptr, "Project Settings opens the settings view");
        // A dialog that fails to open here skips the Cancel steps, but the window is still closed
        // and the reopening still checked.
        if (view) {
            check(view->state().selectedSection == QuelboProjectSettingsSection::interpreter, "it opens on the interpreter section");
            view->sectionBar()->setCurrentIndex(1);
            // The record holds a list, while the field shows one line. The two texts are equal
            // only if a b comes back with its quotes.
            check(view->runView()->argumentsField()->text() == arguments, "the saved arguments are shown again");
            view->runView()->argumentsField()->selectAll();
            QTest::keyClicks(view->runView()->argumentsField(), "--changed");
            QTest::mouseClick(view->footer()->cancelButton(), Qt::LeftButton);
            waitFor([] { return settingsDialog() == nullptr; }, 5000);
            const QJsonObject after = savedConfiguration(savedRecord(*model), "CLI");
            check(after.value("arguments").toArray() == QJsonArray{"--n", "3", "a b"}, "Cancel leaves the record as it was");
        }
        window.close();
        settle(300);
    }

    // Reopening the project reads the same configuration back.
    {
        auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), sessionServices);
        QuelboWorkspaceModel *model = &session->model();
        waitFor([&] { return model->helper().helperStatusChecked; });
        const auto &configurations = model->projectStore().project.runConfigurations;
        const auto found = std::find_if(configurations.cbegin(), configurations.cend(),
                                        [](const QuelboRunConfiguration &c) { return c.name == QStringLiteral("CLI"); });
        // The test against the end comes first, so a configuration that was not found is not
        // dereferenced.
        check(found != configurations.cend() && found->arguments == QStringList{"--n", "3", "a b"} &&
                  found->environmentVariables == QMap<QString, QString>{{"DEBUG", "1"}},
              "after reopening the project the configuration is still there");
    }
    std::printf("%s\n", failures ? "FAILED" : "ALL CHECKS PASSED");
    return failures ? 1 : 0;
}
