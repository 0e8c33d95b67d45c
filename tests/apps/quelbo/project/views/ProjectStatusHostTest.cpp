// A project window's status host end to end: its overview window, the Helper
// set-up it opens, its actions through the real stand-in Helper and the
// window's own run side, and the settings it saves.
#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/helper_setup/views/QuelboHelperOnboardingDialog.h"
#include "apps/quelbo/helper_setup/QuelboHelperOnboardingModel.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusActionSection.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusIconButton.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusInfoSection.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusLabel.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusStripView.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewWindow.h"
#include "apps/quelbo/project/QuelboProjectSettingsRecord.h"
#include "apps/quelbo/project/views/QuelboProjectStatusHost.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusTaskButtons.h"
#include "apps/quelbo/project/views/QuelboProjectDiagnosticRow.h"
#include "apps/quelbo/project/views/QuelboProjectHealthOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewFooter.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectProblemsOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectRunOverviewView.h"
#include "apps/quelbo/project/views/QuelboProjectSummaryOverviewView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsFooter.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectRunSettingsView.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsGroup.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsValueRow.h"
#include "apps/quelbo/project/views/QuelboProjectSettingsPathField.h"
#include <QRadioButton>
#include "tests/support/NoPermissionOverride.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"

#include <QMainWindow>
#include <QPushButton>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

class ProjectStatusHostTest : public ServicesTest {
protected:
    void TearDown() override
    {
        host.reset();
        updates.reset();
        delete projectWindow;
        ServicesTest::TearDown();
    }

    // The set-up dialog's installer download and update coordinator, over
    // the window's client, as the application has them.
    QuelboHelperUpdates &helperUpdates()
    {
        if (!updates)
            updates = std::make_unique<QuelboHelperUpdates>(model.session->parts().project.helperClient());
        return *updates;
    }

    // The host of a window opened on the project, with the desktop played
    // by the test.
    QuelboProjectStatusHost &openHost(bool withHelper)
    {
        openServices(withHelper);
        QuelboProjectStatusHost::Desktop desktop;
        desktop.openFolder = [this](const QUrl &folder) { openedFolders << folder; };
        desktop.showLauncher = [this] { ++launcherShown; };
        desktop.startHelperInstallerDownload = [this] { ++downloadsStarted; };
        desktop.helperUpdates = &helperUpdates();
        host = std::make_unique<QuelboProjectStatusHost>(*model.session, desktop);
        projectWindow = new QMainWindow;
        projectWindow->resize(900, 700);
        projectWindow->show();
        return *host;
    }

    // Opens the overview and waits for the snapshot it asked for.
    QuelboProjectOverviewWindow &openOverview()
    {
        const quint64 before = host->controller().snapshotGeneration();
        host->openProjectOverview(projectWindow);
        EXPECT_TRUE(spinUntil([&] { return host->controller().snapshotGeneration() > before && !host->controller().isRefreshing(); }));
        return *host->overviewWindow();
    }

    // The project set to run in its own .venv, which the Helper makes.
    void useProjectVenv()
    {
        auto &store = workspaceParts(*model).project.projectStore();
        store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
        store.save();
    }

    // A project to run in its own .venv, declaring one dependency, with a
    // Helper whose pip has no index and no wheels: nothing can install.
    void openVenvProjectWithoutAnIndex()
    {
        const QString noWheels = helper.home.path() + QStringLiteral("/no-wheels");
        QDir().mkpath(noWheels);
        setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), noWheels}});
        write("requirements.txt", "requests\n");
        openHost(true);
        useProjectVenv();
        openOverview();
    }

    bool settled()
    {
        return spinUntil([&] { return !host->controller().isRefreshing(); });
    }

    QStringList stripLabels() const
    {
        QStringList values;
        for (const auto *label : host->overviewWindow()->strip()->infoSection()->shownLabels())
            values << label->value();
        return values;
    }

    // The strip's label that starts with `prefix` ("Deps: ").
    QuelboProjectStatusLabel *stripLabel(const QString &prefix) const
    {
        for (auto *label : host->overviewWindow()->strip()->infoSection()->shownLabels())
            if (label->value().startsWith(prefix))
                return label;
        return nullptr;
    }

    // The value of the overview summary's row titled `title`.
    QString summaryValue(const QString &title) const
    {
        for (const QuelboProjectOverviewRow &row : host->overviewWindow()->overview()->summarySection()->rows()->rows())
            if (row.title == title)
                return row.value;
        return {};
    }

    std::unique_ptr<QuelboHelperUpdates> updates;
    std::unique_ptr<QuelboProjectStatusHost> host;
    QMainWindow *projectWindow = nullptr;
    QList<QUrl> openedFolders;
    int launcherShown = 0;
    int downloadsStarted = 0;
};

} // namespace

TEST_F(ProjectStatusHostTest, OneOverviewWindowPerProjectWindowForgottenWhenClosed)
{
    write("main.py", "print('hi')\n");
    openHost(false);
    QuelboProjectOverviewWindow &overview = openOverview();
    EXPECT_EQ(overview.windowTitle(), "Project Overview");
    // At its smallest the footer's buttons stay inside the window, below the scrolled body.
    overview.resize(overview.minimumSizeHint());
    QApplication::processEvents();
    const QWidget *footer = overview.overview()->findChild<QuelboProjectOverviewFooter *>();
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(overview.rect().contains(QRect(footer->mapTo(&overview, QPoint()), footer->size())));
    EXPECT_EQ(overview.parentWidget(), projectWindow);
    EXPECT_TRUE(overview.isWindow());
    EXPECT_TRUE(overview.isVisible());
    // The strip sits at the top and shows the snapshot, not "Loading".
    EXPECT_EQ(overview.strip()->y(), 0);
    EXPECT_TRUE(host->controller().snapshot().has_value());
    EXPECT_FALSE(stripLabels().join(" ").contains("Loading")) << stripLabels().join(" | ").toStdString();

    // Again: the same window, with a new snapshot.
    const quint64 generation = host->controller().snapshotGeneration();
    QuelboProjectOverviewWindow &again = openOverview();
    EXPECT_EQ(&again, &overview);
    EXPECT_GT(host->controller().snapshotGeneration(), generation);

    // Its own overview button brings it forward too, without a second window.
    overview.strip()->actionSection()->overviewButton()->click();
    EXPECT_EQ(projectWindow->findChildren<QuelboProjectOverviewWindow *>().size(), 1);

    overview.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host->overviewWindow(), nullptr);
    EXPECT_TRUE(projectWindow->findChildren<QuelboProjectOverviewWindow *>().isEmpty());
    // Closed, the window's changes no longer refresh anything.
    ASSERT_TRUE(settled());
    const quint64 closedAt = host->controller().snapshotGeneration();
    workspaceParts(*model).helperStatus.invalidateStatus();
    QTest::qWait(300);
    EXPECT_FALSE(host->controller().isRefreshing());
    EXPECT_EQ(host->controller().snapshotGeneration(), closedAt);

    QuelboProjectOverviewWindow &fresh = openOverview();
    EXPECT_EQ(fresh.parentWidget(), projectWindow);
    EXPECT_EQ(projectWindow->findChildren<QuelboProjectOverviewWindow *>().size(), 1);
}

TEST_F(ProjectStatusHostTest, WithoutTheHelperTheActionsThatNeedItOpenOneSetUpDialog)
{
    write("requirements.txt", "requests\n");
    openHost(false);
    useProjectVenv();
    openOverview();
    ASSERT_FALSE(host->controller().snapshot()->helperAvailable);

    host->createVirtualEnvironment();
    auto *dialog = qobject_cast<QuelboHelperOnboardingDialog *>(host->helperOnboardingDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Project Setup");
    EXPECT_EQ(dialog->model().inputs().requiredCapability, QString("Project environments"));
    EXPECT_EQ(dialog->parentWidget(), host->overviewWindow());
    EXPECT_FALSE(host->controller().activity().isCreatingVirtualEnvironment);

    // A second request while it is shown is ignored.
    host->installProjectDependencies();
    EXPECT_EQ(host->helperOnboardingDialog(), dialog);
    EXPECT_EQ(dialog->model().inputs().requiredCapability, QString("Project environments"));

    // Closing it reads the status again.
    ASSERT_TRUE(settled());
    const quint64 before = host->controller().snapshotGeneration();
    dialog->reject();
    ASSERT_TRUE(spinUntil([&] { return host->controller().snapshotGeneration() > before; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host->helperOnboardingDialog(), nullptr);

    // "Get Helper" from the strip's menu opens it without a capability; it is
    // offered where the project's interpreter needs the Helper.
    auto &store = workspaceParts(*model).project.projectStore();
    store.project.interpreterMode = QuelboInterpreterMode::custom;
    store.project.customInterpreterPath = "/usr/bin/python3.11";
    store.save();
    openOverview();
    QMenu *more = host->overviewWindow()->strip()->actionSection()->moreActionsMenu();
    QAction *getHelper = nullptr;
    for (QAction *action : more->actions())
        if (action->text() == "Get Helper")
            getHelper = action;
    ASSERT_NE(getHelper, nullptr);
    getHelper->trigger();
    dialog = qobject_cast<QuelboHelperOnboardingDialog *>(host->helperOnboardingDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->model().inputs().requiredCapability.has_value());
    dialog->reject();

    // With no window to show it on, the installer download starts instead.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host->overviewWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host->createVirtualEnvironment();
    EXPECT_EQ(downloadsStarted, 1);
    EXPECT_EQ(host->helperOnboardingDialog(), nullptr);
}

TEST_F(ProjectStatusHostTest, RefusalsSayWhyAndStartNothing)
{
    openHost(true);
    // Before any snapshot.
    host->runProjectTask(QuelboProjectTask::compile);
    EXPECT_EQ(host->lastErrorMessage(), "Project status is still loading.");
    EXPECT_FALSE(host->controller().activity().runningProjectTask);

    openOverview();
    ASSERT_TRUE(host->controller().snapshot()->helperAvailable);
    struct Case {
        const char *name;
        std::function<void()> action;
        QString message;
    };
    const Case cases[] = {
        {"install without a manifest", [&] { host->installProjectDependencies(); },
         "Add pyproject.toml, setup.py, setup.cfg, or requirements.txt before installing project dependencies."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy shown(host.get(), &QuelboProjectStatusHost::errorShown);
        c.action();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(host->lastErrorMessage(), c.message);
        EXPECT_EQ(host->controller().activity(), QuelboProjectStatusActivity{});
        // Shown in the window's "Project Environment" alert.
        auto boxes = host->overviewWindow()->findChildren<QMessageBox *>();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.last()->text(), "Project Environment");
        EXPECT_EQ(boxes.last()->informativeText(), c.message);
        for (QMessageBox *box : boxes)
            box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Creating the .venv goes through the Helper; pip finds nothing to install
// (no index), so the tools fail to install: the alert says so, and the .venv
// that was made is what the refreshed strip shows. A second start while the
// first runs starts nothing.
TEST_F(ProjectStatusHostTest, CreatingTheVenvRunsOnceAndTheStripFollows)
{
    openVenvProjectWithoutAnIndex();
    ASSERT_TRUE(host->controller().snapshot()->canCreateVirtualEnvironment);
    EXPECT_FALSE(host->controller().snapshot()->virtualEnvironmentExists);

    // The Helper changes the environment of a trusted folder only.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    QSignalSpy shown(host.get(), &QuelboProjectStatusHost::errorShown);
    host->createVirtualEnvironment();
    EXPECT_TRUE(host->controller().activity().isCreatingVirtualEnvironment);
    QuelboProjectStatusActionSection &actions = *host->overviewWindow()->strip()->actionSection();
    EXPECT_FALSE(actions.busyIndicator()->isHidden());
    host->createVirtualEnvironment();
    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().isCreatingVirtualEnvironment; }, 300000));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QFileInfo::exists(file(".venv/bin/python"))) << host->lastErrorMessage().toStdString();
    EXPECT_EQ(shown.size(), 1) << "one creation, one failure to report";
    EXPECT_TRUE(actions.busyIndicator()->isHidden());
    EXPECT_TRUE(host->controller().snapshot()->virtualEnvironmentExists);
    EXPECT_EQ(host->controller().snapshot()->virtualEnvironmentPath, file(".venv"));
    // Reveal opens the folder that holds it.
    host->revealVirtualEnvironment();
    EXPECT_EQ(openedFolders, QList<QUrl>{QUrl::fromLocalFile(projectPath)});
}

// In a folder not yet trusted, the overview's Create .venv takes the window's
// own path: the trust question first, nothing made before the answer, the
// creation once the folder is trusted; Don't Trust leaves the folder alone
// and says so.
TEST_F(ProjectStatusHostTest, CreatingTheVenvInAnUntrustedFolderAsksToTrustItFirst)
{
    openVenvProjectWithoutAnIndex();
    ASSERT_FALSE(QuelboProjectTrust::isTrusted(projectPath));
    QuelboPackagesController &packages = model.session->services().packages();

    QStringList statuses;
    QObject::connect(&workspaceParts(*model).helperStatus, &QuelboHelperStatusModel::changed, [&] { statuses << model->helper().environmentStatus; });
    host->createVirtualEnvironment();
    ASSERT_TRUE(packages.state().folderTrustAsked) << "no question before the folder's environment changes";
    EXPECT_TRUE(packages.state().folderTrustForEnvironment);
    EXPECT_TRUE(packages.folderTrustQuestionNow(projectPath).contains(QStringLiteral("create its Python environment")));
    EXPECT_FALSE(packages.environmentPreparing());
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(projectPath));
    packages.answerFolderTrust(false);
    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().isCreatingVirtualEnvironment; }));
    EXPECT_FALSE(QFileInfo::exists(file(".venv")));
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(projectPath));
    EXPECT_TRUE(statuses.contains(QStringLiteral("The project environment was left as it is: the folder is not trusted.")))
        << statuses.join(" | ").toStdString();

    QSignalSpy shown(host.get(), &QuelboProjectStatusHost::errorShown);
    host->createVirtualEnvironment();
    ASSERT_TRUE(packages.state().folderTrustAsked);
    packages.answerFolderTrust(true);
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(projectPath));
    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().isCreatingVirtualEnvironment; }, 300000));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QFileInfo::exists(file(".venv/bin/python"))) << host->lastErrorMessage().toStdString();
    // The editor tools have no wheels here: that failure is the one shown.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(host->controller().snapshot()->virtualEnvironmentExists);
}

// A task from the strip runs through the window's run side: its output is in
// the window's run results, its record in the project, and the strip is busy
// until it ends.
TEST_F(ProjectStatusHostTest, AProjectTaskRunsThroughTheWindowAndItsResultRefreshesTheStatus)
{
    write("main.py", "print('hi')\n");
    openHost(true);
    openOverview();
    QuelboProjectStatusActionSection &actions = *host->overviewWindow()->strip()->actionSection();
    QSignalSpy snapshots(&host->controller(), &QuelboProjectStatusController::snapshotChanged);

    host->runProjectTask(QuelboProjectTask::compile);
    EXPECT_EQ(host->controller().activity().runningProjectTask, QuelboProjectTask::compile);
    EXPECT_EQ(workspaceParts(*model).toolResults.state().runningProjectTask, QuelboProjectTask::compile);
    EXPECT_FALSE(actions.busyIndicator()->isHidden());
    EXPECT_FALSE(actions.stopTaskButton()->isHidden());
    // A second task waits for the first.
    host->runProjectTask(QuelboProjectTask::compile);

    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().runningProjectTask; }, 120000));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(actions.busyIndicator()->isHidden());
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::run);
    ASSERT_TRUE(model->projectStore().project.lastTaskResult.has_value());
    EXPECT_EQ(model->projectStore().project.lastTaskResult->task, QuelboProjectTask::compile);
    EXPECT_TRUE(model->projectStore().project.lastTaskResult->ok);
    EXPECT_FALSE(model->run().output.isEmpty());
    // The new result came with a new snapshot.
    ASSERT_GE(snapshots.size(), 1);
    EXPECT_TRUE(host->controller().snapshot()->lastTaskResult.has_value());
}

// The declared dependency comes from a folder of wheels (there is no package
// index here): installing it from the host leaves the .venv with it, and the
// strip and the summary say so once the install is through. A second start
// while the first runs starts nothing.
TEST_F(ProjectStatusHostTest, InstallingTheDeclaredDependenciesUpdatesTheStripAndTheSummary)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    write("requirements.txt", "quelbo-demo==1.0\n");
    write("main.py", "print('hi')\n");
    openHost(true);
    useProjectVenv();
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    openOverview();
    host->createVirtualEnvironment();
    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().isCreatingVirtualEnvironment; }, 300000));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(host->controller().snapshot()->virtualEnvironmentExists) << host->lastErrorMessage().toStdString();
    ASSERT_TRUE(host->controller().snapshot()->canInstallProjectDependencies);
    ASSERT_TRUE(host->controller().snapshot()->dependencyStatus.has_value());
    EXPECT_EQ(host->controller().snapshot()->dependencyStatus->missingDependencies, QStringList{"quelbo-demo==1.0"});
    EXPECT_EQ(summaryValue("Installed deps"), "0/1 installed");
    ASSERT_NE(stripLabel("Deps: "), nullptr) << stripLabels().join(" | ").toStdString();
    EXPECT_EQ(stripLabel("Deps: ")->value(), "Deps: 0/1");
    EXPECT_EQ(stripLabel("Deps: ")->color(), QuelboProjectStatusColor::orange);

    QSignalSpy shown(host.get(), &QuelboProjectStatusHost::errorShown);
    host->installProjectDependencies();
    EXPECT_TRUE(host->controller().activity().isInstallingProjectDependencies);
    QuelboProjectStatusActionSection &actions = *host->overviewWindow()->strip()->actionSection();
    EXPECT_FALSE(actions.busyIndicator()->isHidden());
    // A second request while the first runs starts nothing.
    host->installProjectDependencies();
    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().isInstallingProjectDependencies; }, 300000));
    ASSERT_TRUE(settled());
    // The editor tools the .venv is then brought up to have no wheels here:
    // at most that is reported, never the dependency itself.
    EXPECT_LE(shown.size(), 1);
    EXPECT_FALSE(host->lastErrorMessage().contains("quelbo")) << host->lastErrorMessage().toStdString();
    EXPECT_TRUE(actions.busyIndicator()->isHidden());
    EXPECT_FALSE(QDir(file(".venv/lib")).entryList({"python3*"}, QDir::Dirs).isEmpty());
    EXPECT_FALSE(QDir(file(".venv/lib/") + QDir(file(".venv/lib")).entryList({"python3*"}, QDir::Dirs).value(0) + "/site-packages")
                     .entryList({"quelbo_demo-1.0.dist-info"}, QDir::Dirs)
                     .isEmpty())
        << "the wheel's release that requirements.txt pins";
    ASSERT_TRUE(host->controller().snapshot()->dependencyStatus.has_value());
    EXPECT_TRUE(host->controller().snapshot()->dependencyStatus->missingDependencies.isEmpty());
    EXPECT_EQ(summaryValue("Installed deps"), "1/1 installed");
    ASSERT_NE(stripLabel("Deps: "), nullptr) << stripLabels().join(" | ").toStdString();
    EXPECT_EQ(stripLabel("Deps: ")->value(), "Deps: 1/1");
    EXPECT_EQ(stripLabel("Deps: ")->color(), QuelboProjectStatusColor::green);
}

// The overview's Run runs the selected run configuration through the
// window's run side and its Stop ends it: the busy flags and the faces of
// Run and Stop follow the run from start to end.
TEST_F(ProjectStatusHostTest, TheRunConfigurationRunsFromTheOverviewAndStops)
{
    write("serve.py", "import time\nprint('serving', flush=True)\nwhile True:\n    time.sleep(0.05)\n");
    openHost(false);
    QuelboRunConfiguration serve;
    serve.id = "serve";
    serve.name = "Serve";
    serve.scriptPath = file("serve.py");
    serve.scriptRelativePath = "serve.py";
    workspaceParts(*model).project.projectStore().setRunConfigurations({serve}, "serve");
    openOverview();
    QuelboProjectRunOverviewView &section = *host->overviewWindow()->overview()->runSection();
    QuelboProjectStatusActionSection &strip = *host->overviewWindow()->strip()->actionSection();
    ASSERT_EQ(section.runButton()->text(), "Run");
    ASSERT_TRUE(section.runButton()->isEnabled()) << section.runButton()->toolTip().toStdString();
    EXPECT_TRUE(section.stopButton()->isHidden());
    EXPECT_TRUE(strip.stopRunButton()->isHidden());

    section.runButton()->click();
    EXPECT_TRUE(host->controller().activity().isRunningRunConfiguration);
    EXPECT_TRUE(model->run().isRunning);
    EXPECT_EQ(section.runButton()->text(), "Running");
    EXPECT_FALSE(section.runButton()->isEnabled());
    EXPECT_FALSE(section.stopButton()->isHidden());
    EXPECT_EQ(section.stopButton()->text(), "Stop");
    EXPECT_TRUE(section.stopButton()->isEnabled());
    EXPECT_FALSE(strip.stopRunButton()->isHidden());
    EXPECT_FALSE(strip.busyIndicator()->isHidden());
    ASSERT_TRUE(spinUntil([&] { return model->run().output.contains("serving"); }, 60000)) << model->run().output.toStdString();
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::run);
    // Still running: the host waits for the run's own end, not for its output.
    EXPECT_TRUE(host->controller().activity().isRunningRunConfiguration);

    // Stop shows "Stopping" until the run's end clears both flags, which may
    // come before the click returns.
    QStringList stopFaces;
    QObject::connect(&host->controller(), &QuelboProjectStatusController::activityChanged, &section, [&] {
        if (host->controller().activity().isStoppingRunConfiguration)
            stopFaces << section.stopButton()->text() + (section.stopButton()->isEnabled() ? " enabled" : " disabled");
    });
    section.stopButton()->click();
    EXPECT_EQ(stopFaces, QStringList{"Stopping disabled"});
    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().isRunningRunConfiguration; }, 60000));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(model->run().isRunning);
    EXPECT_EQ(host->controller().activity(), QuelboProjectStatusActivity{});
    EXPECT_EQ(section.runButton()->text(), "Run");
    EXPECT_TRUE(section.runButton()->isEnabled());
    EXPECT_TRUE(section.stopButton()->isHidden());
    EXPECT_TRUE(strip.stopRunButton()->isHidden());
    EXPECT_TRUE(strip.busyIndicator()->isHidden());
    EXPECT_TRUE(model->run().output.contains("Process stopped")) << model->run().output.right(300).toStdString();

    // It runs again after the stop.
    section.runButton()->click();
    EXPECT_TRUE(host->controller().activity().isRunningRunConfiguration);
    ASSERT_TRUE(model->run().isRunning);
    host->stopRunConfiguration();
    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().isRunningRunConfiguration; }, 60000));
}

// A configuration made by hand in Project Settings in the module form is
// stored as a module run, and the overview and the toolbar say what it runs
// and offer to run it although it names no script.
TEST_F(ProjectStatusHostTest, AModuleConfigurationMadeInSettingsIsOfferedAsTheModuleRun)
{
    write("greet.py", "import sys\nprint('argv', sys.argv[1:])\n");
    openHost(true);
    openOverview();
    host->openProjectSettings();
    auto *view = host->projectSettingsDialog()->findChild<QuelboProjectSettingsView *>();
    ASSERT_NE(view, nullptr);
    view->selectSection(QuelboProjectSettingsSection::run);
    QuelboProjectRunSettingsView &run = *view->runView();
    QTest::mouseClick(run.addButton(), Qt::LeftButton);
    run.nameField()->selectAll();
    QTest::keyClicks(run.nameField(), "Greet");
    QTest::mouseClick(run.moduleChoice(), Qt::LeftButton);
    ASSERT_TRUE(view->state().runsModule);
    EXPECT_FALSE(run.group()->isRowVisible(run.scriptField()));
    QTest::keyClicks(run.moduleField(), "greet");
    QTest::keyClicks(run.argumentsField(), "a b");
    EXPECT_EQ(run.moduleStatus()->value(), "python -m greet a b");
    QTest::mouseClick(view->footer()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return host->projectSettingsDialog() == nullptr; }));

    const auto saved = model->projectStore().selectedRunConfiguration();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->moduleName, QString("greet"));
    EXPECT_FALSE(saved->scriptPath);
    ASSERT_TRUE(settled());
    QuelboProjectRunOverviewView &section = *host->overviewWindow()->overview()->runSection();
    QStringList shown;
    for (const QuelboProjectOverviewRow &row : section.rows()->rows())
        shown << row.title + ": " + row.value;
    EXPECT_TRUE(shown.contains("Runs: python -m greet a b")) << shown.join(" | ").toStdString();
    // With no script of its own it may still run: the module is the program.
    EXPECT_TRUE(section.runButton()->isEnabled()) << section.runButton()->toolTip().toStdString();
    EXPECT_TRUE(section.refusalText().isEmpty()) << section.refusalText().toStdString();
    EXPECT_TRUE(workspaceParts(*model).projectSettingsModel.canRunActiveConfiguration());
    EXPECT_EQ(workspaceParts(*model).projectSettingsModel.runTargetName(), "python -m greet");
}

// A project task the Helper runs is stopped from the strip. The project's
// own compileall.py stands in for a long build: `python -m` finds the
// project's module before the standard one.
TEST_F(ProjectStatusHostTest, StoppingARunningProjectTaskEndsItAndClearsTheStrip)
{
    write("main.py", "print('hi')\n");
    write("compileall.py", "import time\nopen('build-started', 'w').close()\ntime.sleep(600)\n");
    openHost(true);
    openOverview();
    QuelboProjectStatusActionSection &actions = *host->overviewWindow()->strip()->actionSection();

    host->runProjectTask(QuelboProjectTask::compile);
    ASSERT_EQ(host->controller().activity().runningProjectTask, QuelboProjectTask::compile);
    ASSERT_FALSE(actions.stopTaskButton()->isHidden());
    // The Helper's build has begun once it leaves its mark.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(file("build-started")); }, 60000));

    actions.stopTaskButton()->click();
    EXPECT_TRUE(host->controller().activity().isStoppingProjectTask);
    // A second stop while the first is under way asks nothing more.
    host->stopProjectTask();
    ASSERT_TRUE(spinUntil([&] { return !host->controller().activity().runningProjectTask; }, 120000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(host->controller().activity(), QuelboProjectStatusActivity{});
    EXPECT_TRUE(actions.stopTaskButton()->isHidden());
    EXPECT_TRUE(actions.busyIndicator()->isHidden());
    EXPECT_FALSE(workspaceParts(*model).toolResults.state().runningProjectTask.has_value());
    const auto &record = model->projectStore().project.lastTaskResult;
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->task, QuelboProjectTask::compile);
    EXPECT_FALSE(record->ok);
}

// A diagnostic of the overview's Problems section opens its file at its
// line and column in the window's editor; a path relative to the project
// is read from the project's folder.
TEST_F(ProjectStatusHostTest, ADiagnosticFromTheProblemsSectionOpensItsFileAtItsPlace)
{
    const QByteArray moduleText = "import os\n\ndef area(width, height):\n    return widht * height\n\nvalue = area(2, 3)\n";
    const QByteArray mainText = "from pkg.shapes import area\n\nprint(area('x', 2))\n";
    write("pkg/__init__.py", "");
    write("pkg/shapes.py", moduleText);
    write("main.py", mainText);
    openHost(false);
    QuelboProjectDiagnostic relative;
    relative.id = "1";
    relative.filePath = "pkg/shapes.py";
    relative.relativePath = "pkg/shapes.py";
    relative.line = 4;
    relative.column = 12;
    relative.severity = "error";
    relative.message = "\"widht\" is not defined";
    QuelboProjectDiagnostic absolute;
    absolute.id = "2";
    absolute.filePath = file("main.py");
    absolute.relativePath = "main.py";
    absolute.line = 3;
    absolute.column = 12;
    absolute.severity = "warning";
    absolute.message = "Argument of type \"str\" is not assignable";
    workspaceParts(*model).project.projectStore().updateAnalyzeResult({relative, absolute});

    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    QuelboWorkspaceView window(QuelboWorkspaceWindowParts::fromSession(*model.session));
    window.resize(1100, 760);
    window.show();
    openOverview();

    struct Case {
        QuelboProjectDiagnostic diagnostic;
        QString file;
        QByteArray text;
    };
    const Case cases[] = {{relative, "pkg/shapes.py", moduleText}, {absolute, "main.py", mainText}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QuelboProjectDiagnosticRow *row = nullptr;
        for (auto *shown : host->overviewWindow()->overview()->problemsSection()->diagnosticRows())
            if (shown->diagnostic() == c.diagnostic)
                row = shown;
        ASSERT_NE(row, nullptr);
        row->click();
        QuelboEditorCard *card = window.centreArea()->editorCard();
        const auto shownEditor = [&]() -> QuelboCodeEditorWidget * {
            auto *editor = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
            return editor && editor->isVisible() && editor->coordinator().loadedURL == url(c.file)
                           && editor->textView()->textLength() > 0
                       ? editor
                       : nullptr;
        };
        ASSERT_TRUE(spinUntil([&] { return shownEditor() != nullptr; }, 30000)) << "the editor showed no " << c.file.toStdString();
        // The caret sits on the diagnostic's line and column (both counted from 1).
        const QString text = QString::fromUtf8(c.text);
        qsizetype lineStart = 0;
        for (int line = 1; line < c.diagnostic.line; ++line)
            lineStart = text.indexOf(u'\n', lineStart) + 1;
        const qsizetype expected = lineStart + c.diagnostic.column - 1;
        ASSERT_TRUE(spinUntil([&] { return shownEditor() && shownEditor()->textView()->selectedRange().location == expected; }, 10000))
            << "caret at " << (shownEditor() ? shownEditor()->textView()->selectedRange().location : -1) << ", wanted " << expected;
        EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url(c.file));
    }
}

TEST_F(ProjectStatusHostTest, SettingsAreSavedWithOneWriteOfTheWholeRecord)
{
    write("main.py", "print('hi')\n");
    openHost(false);
    openOverview();
    QuelboProjectStore &store = workspaceParts(*model).project.projectStore();
    QuelboProjectSettingsResult result;
    result.interpreterMode = QuelboInterpreterMode::custom;
    result.customInterpreterPath = "  /usr/bin/python3.11 \n";
    result.terminalWorkingDirectoryPath = "";
    result.languageServerEnabled = false;
    QuelboRunConfiguration script;
    script.id = "main";
    script.name = "Main";
    script.scriptRelativePath = "main.py";
    result.runConfigurations = {script};
    result.activeRunConfigurationID = "main";
    result.projectTaskArguments = {{"test", {"-q"}}, {"ruff", {}}, {"package", {"--wheel"}}};

    QSignalSpy saves(&store, &QuelboProjectStore::changed);
    const quint64 before = host->controller().snapshotGeneration();
    host->saveProjectSettings(result);
    EXPECT_EQ(saves.size(), 1);
    EXPECT_EQ(store.project.interpreterMode, QuelboInterpreterMode::custom);
    EXPECT_EQ(store.project.customInterpreterPath, QString("/usr/bin/python3.11"));
    EXPECT_EQ(store.project.terminalWorkingDirectoryPath, store.projectRootURL());
    EXPECT_FALSE(store.project.languageServerEnabled);
    EXPECT_EQ(store.project.lastRunConfigurationID, QString("main"));
    EXPECT_EQ(store.project.projectTaskArguments, (QMap<QString, QStringList>{{"test", {"-q"}}}));
    EXPECT_TRUE(defaults.value(QuelboProjectStore::interpreterModeExplicitDefaultsKey).toBool());
    ASSERT_TRUE(spinUntil([&] { return host->controller().snapshotGeneration() > before; }));

    // The dialog itself opens on the overview window and Cancel writes nothing.
    host->openProjectSettings();
    ASSERT_NE(host->projectSettingsDialog(), nullptr);
    EXPECT_EQ(host->projectSettingsDialog()->parentWidget(), host->overviewWindow());
    EXPECT_EQ(host->projectSettingsDialog()->windowTitle(), "Project Settings");
    saves.clear();
    host->projectSettingsDialog()->close();
    EXPECT_EQ(saves.size(), 0);
}

// Save in a project whose record folder refuses the write: the dialog stays
// open with every edit, says why beside Save, and nothing in the record
// changes, in memory or on disk. Once the folder takes writes again, the
// same Save goes through and closes it.
TEST_F(ProjectStatusHostTest, RefusedSettingsWriteKeepsTheDialogAndSaysWhy)
{
    write("main.py", "print('hi')\n");
    openHost(false);
    openOverview();
    QuelboProjectStore &store = workspaceParts(*model).project.projectStore();
    ASSERT_TRUE(store.activeWorkspaceURL().has_value());
    store.save();
    const QString file = *store.activeWorkspaceURL();
    const QString folder = QFileInfo(file).absolutePath();
    QFile onDisk(file);
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    const QByteArray before = onDisk.readAll();
    onDisk.close();
    const QuelboProject recordBefore = store.project;

    host->openProjectSettings();
    QDialog *dialog = host->projectSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    auto *view = dialog->findChild<QuelboProjectSettingsView *>();
    ASSERT_NE(view, nullptr);
    view->edit([](QuelboProjectSettingsEditState &s) { s.languageServerEnabled = !s.languageServerEnabled; });
    const bool typed = view->state().languageServerEnabled;

    {
        const NoPermissionOverride asEveryone;
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        QTest::mouseClick(view->footer()->saveButton(), Qt::LeftButton);
    }

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(host->projectSettingsDialog(), dialog);
    EXPECT_TRUE(view->footer()->showsFailure());
    const QString said = view->footer()->messageText();
    EXPECT_TRUE(said.startsWith("Not saved. Could not write " + file)) << said.toStdString();
    EXPECT_TRUE(said.contains("Permission denied")) << said.toStdString();
    EXPECT_EQ(view->state().languageServerEnabled, typed);
    EXPECT_EQ(store.project.languageServerEnabled, recordBefore.languageServerEnabled);
    EXPECT_EQ(store.project.toJson(), recordBefore.toJson());
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(onDisk.readAll(), before);
    onDisk.close();

    QTest::mouseClick(view->footer()->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return host->projectSettingsDialog() == nullptr; }));
    EXPECT_EQ(store.project.languageServerEnabled, typed);
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_NE(onDisk.readAll(), before);
}

// A project set to its .venv while its Helper is away: the health finding
// "Start Quelbo Helper to use the project .venv." comes with a Start button
// that brings the real Helper back through the window's own status check;
// the finding then goes and the .venv is in force. A start that finds no
// Helper says so and offers the set-up instead. (Tests start the stand-in
// themselves: their clients never start a program on demand.)
TEST_F(ProjectStatusHostTest, TheHelperFindingStartsTheHelperAndSaysHowItWent)
{
    write("main.py", "print('hi')\n");
    openHost(true);
    useProjectVenv();
    bool installed = true;
    host = std::make_unique<QuelboProjectStatusHost>(*model.session, [&] {
        QuelboProjectStatusHost::Desktop desktop;
        desktop.helperInstalled = [&installed] { return installed; };
        desktop.helperUpdates = &helperUpdates();
        return desktop;
    }());
    helper.stop();
    QuelboProjectOverviewWindow &overview = openOverview();
    QuelboProjectHealthOverviewView &health = *overview.overview()->healthSection();
    const auto findings = [&] {
        QStringList values;
        for (const QuelboProjectOverviewRow &row : health.rows()->rows())
            values << row.value;
        return values.join(" | ");
    };
    ASSERT_FALSE(host->controller().snapshot()->helperAvailable);
    ASSERT_TRUE(findings().contains("Start Quelbo Helper to use the project .venv.")) << findings().toStdString();
    EXPECT_EQ(health.helperButton()->text(), "Start Quelbo Helper");
    EXPECT_TRUE(health.helperButton()->isVisibleTo(&overview));
    EXPECT_EQ(health.helperMessage(), "Quelbo Helper is installed but not running.");
    // The "More Project Actions" menu offers the set-up too.
    QStringList more;
    for (QAction *action : overview.strip()->actionSection()->moreActionsMenu()->actions())
        more << action->text();
    EXPECT_EQ(more, QStringList{"Get Helper"});

    ASSERT_TRUE(helper.start());
    QTest::mouseClick(health.helperButton(), Qt::LeftButton);
    EXPECT_EQ(health.helperMessage(), "Starting Quelbo Helper\u2026");
    EXPECT_FALSE(health.helperButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !host->helperStart().starting; }, 30000));
    ASSERT_TRUE(host->controller().snapshot()->helperAvailable);
    EXPECT_FALSE(findings().contains("Start Quelbo Helper")) << findings().toStdString();
    EXPECT_EQ(host->controller().snapshot()->interpreterMode, QuelboInterpreterMode::helperVirtualEnvironment);
    EXPECT_EQ(health.helperMessage(), "Quelbo Helper is running. The project uses its .venv.");
    EXPECT_FALSE(health.helperButton()->isVisibleTo(&overview));

    // Gone again, and this time nothing answers the start.
    helper.stop();
    const quint64 before = host->controller().snapshotGeneration();
    host->refreshStatus();
    ASSERT_TRUE(spinUntil([&] { return host->controller().snapshotGeneration() > before && !host->controller().isRefreshing(); }));
    QTest::mouseClick(health.helperButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !host->helperStart().starting; }, 30000));
    EXPECT_TRUE(health.helperMessage().startsWith("Quelbo Helper did not start.")) << health.helperMessage().toStdString();
    EXPECT_EQ(health.helperButton()->text(), QuelboProjectOverviewContent::setUpHelperTitle);
    QTest::mouseClick(health.helperButton(), Qt::LeftButton);
    auto *dialog = qobject_cast<QuelboHelperOnboardingDialog *>(host->helperOnboardingDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->model().inputs().requiredCapability, QString("Project environments"));
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Where the Helper is not installed, the button sets it up at once.
    installed = false;
    host->refreshStatus();
    ASSERT_TRUE(settled());
    EXPECT_EQ(health.helperButton()->text(), QuelboProjectOverviewContent::setUpHelperTitle);
    EXPECT_EQ(health.helperMessage(), "Quelbo Helper is not installed on this computer.");
}

// Project Settings asked for before the first snapshot opens once it is
// here, built off the main thread like every snapshot, and only once.
TEST_F(ProjectStatusHostTest, SettingsAskedForBeforeTheFirstSnapshotOpenWhenItComes)
{
    write("main.py", "print('hi')\n");
    openHost(false);
    host->openProjectOverview(projectWindow);
    ASSERT_FALSE(host->controller().snapshot().has_value());
    host->openProjectSettings();
    host->openProjectSettings();
    EXPECT_EQ(host->projectSettingsDialog(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return host->projectSettingsDialog() != nullptr; }));
    EXPECT_TRUE(host->controller().snapshot().has_value());
    ASSERT_TRUE(settled());
    EXPECT_EQ(host->overviewWindow()->findChildren<QuelboProjectSettingsView *>().size(), 1);
}

TEST(ProjectSettingsRecordTest, TheResultLandsInTheRecordAsTheStoreWouldSetIt)
{
    QuelboRunConfiguration a;
    a.id = "a";
    QuelboRunConfiguration b;
    b.id = "b";
    struct Case {
        const char *name;
        QList<QuelboRunConfiguration> configurations;
        QString active;
        std::optional<QString> selected;
        QString terminal;
        std::optional<QString> root;
        std::optional<QString> terminalStored;
    };
    const Case cases[] = {
        {"chosen", {a, b}, "b", "b", " /work ", "/home/p", "/work"},
        {"unknown id takes the first", {a, b}, "zzz", "a", "", "/home/p", "/home/p"},
        {"no configurations", {}, "a", std::nullopt, "  ", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QuelboProject record;
        record.lastRunConfigurationID = "old";
        QuelboProjectSettingsResult result;
        result.runConfigurations = c.configurations;
        result.activeRunConfigurationID = c.active;
        result.terminalWorkingDirectoryPath = c.terminal;
        result.customInterpreterPath = "   ";
        const QuelboProject applied = QuelboProjectSettingsRecord::applied(record, result, c.root);
        EXPECT_EQ(applied.lastRunConfigurationID, c.selected);
        EXPECT_EQ(applied.terminalWorkingDirectoryPath, c.terminalStored);
        EXPECT_EQ(applied.customInterpreterPath, std::nullopt);
    }
}
