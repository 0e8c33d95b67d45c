/*
 * Connects the project windows and the application's start to one shared `updates` object. The
 * first function only fills slots in the factories: their lambdas run later, when a window asks
 * for the set-up dialog or for a download, and reach `updates` by reference. The second function
 * acts at once, giving the download and the coordinator their user interface before the automatic
 * checks begin.
 */
#include "QuelboHelperSetupRegistration.h"

#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "QuelboHelperInstallerSaveDialog.h"
#include "QuelboHelperOnboardingDialog.h"
#include "apps/quelbo/helper_setup/QuelboHelperOnboardingModel.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "QuelboHelperUpdatePanel.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

#include <QCoreApplication>
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "libs/platform/QuelboSettingsStore.h"

void registerHelperSetup(QuelboWorkspaceSurfaceFactories &factories, QuelboHelperUpdates &updates)
{
    factories.helperUpdates = &updates;
    // Runs anew for each request, so the inputs are a snapshot of the session at that moment; an
    // open dialog's inputs do not follow later changes of the session's model.
    factories.helperOnboarding = [&updates](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QDialog * {
        QuelboWorkspaceModel &model = session.model();
        QuelboWindowProject &project = session.parts().project;
        QuelboHelperOnboardingModel::Inputs inputs;
        inputs.helperAvailable = model.helper().helperAvailable;
        inputs.helperVersion = model.helper().helperVersion;
        inputs.projectURL = model.projectURL();
        inputs.projectStore = &project.projectStore();
        // A version is asked for only when a feature needs more than any Helper
        // gives; otherwise a first install would read as an update.
        if (model.helper().helperRequiredVersion != QuelboHelperStatusModel::baseRequiredVersion)
            inputs.requiredVersion = model.helper().helperRequiredVersion;
        QuelboHelperOnboardingModel::Services services = QuelboHelperOnboardingModel::defaultServices(project.helperClient(), updates);
        // The service keeps a plain pointer to the settings store, so the project has to outlive
        // the model that holds the service.
        QuelboSettingsStore *defaults = &project.defaults();
        services.markInterpreterModeExplicit = [defaults] {
            defaults->setValue(QuelboProjectStore::interpreterModeExplicitDefaultsKey, true);
        };
        return new QuelboHelperOnboardingDialog(new QuelboHelperOnboardingModel(inputs, services), parent);
    };
    factories.startHelperInstallerDownload = [&updates] { updates.coordinator().downloadAndOpenInstaller(); };
}

void startHelperUpdates(QuelboHelperUpdates &updates)
{
    // The destination chooser and the panel host go in before the checks start, so that whatever a
    // check leads to finds both in place.
    updates.download().setDestinationChooser(&chooseHelperInstallerDestination);
    QuelboHelperUpdatePanelWindow::hostPanelsOf(updates.coordinator(), updates.download());
    // A Helper that came, went or changed version: every open window reads
    // its status again (the features it offers follow the version).
    QObject::connect(&updates.coordinator(), &QuelboHelperUpdateCoordinator::helperStatusDidChange, qApp, [] {
        // The windows are looked up at each signal, so one opened after launch is included.
        for (QuelboWorkspaceSession *session : QuelboWorkspaceRegistry::shared().liveWorkspaces())
            session->parts().helperStatus.refreshDependentState();
    });
    updates.coordinator().startAutomaticChecks();
}
