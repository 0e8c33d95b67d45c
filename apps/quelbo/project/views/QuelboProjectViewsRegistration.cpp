/*
 * Connects the project views to the workspace by filling two hooks: the factory for the settings
 * view and the opener for the project overview. The factory gathers the initial values and a set
 * of actions, then hands both to a new view. The actions reach the settings model through a
 * guarded pointer, because they are stored in the view and run later, when the session may be
 * gone.
 */
#include "QuelboProjectViewsRegistration.h"

#include "QuelboProjectSettingsView.h"
#include "QuelboProjectStatusHost.h"
#include "apps/quelbo/workspace/viewkit/QuelboProjectOverviewOpener.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "libs/utilities/QuelboFuture.h"

#include <QPointer>

void registerProjectViews(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.projectSettingsView = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, const QuelboProjectSnapshot &snapshot,
                                       QuelboProjectSettingsSection section, const QuelboProjectSettingsDialogActions &dialogActions,
                                       QWidget *parent) -> QWidget * {
        QuelboWorkspaceModel &model = session.model();
        // Becomes null when the model is destroyed, so each action below checks it before use. The
        // session and the snapshot are used only during this call and are not captured.
        const QPointer<QuelboProjectSettingsModel> settings(&session.parts().projectSettingsModel);
        using View = QuelboProjectSettingsView;
        View::Actions actions;
        actions.openProject = dialogActions.openProject;
        actions.openHelperDownload = dialogActions.openHelperDownload;
        actions.cancel = dialogActions.cancel;
        // An empty QFuture counts as cancelled and finished, so nothing waits on it if the model
        // is gone.
        actions.refreshHelperStatus = [settings]() -> QFuture<View::HelperStatus> {
            if (!settings)
                return {};
            return settings->refreshHelperStatus();
        };
        actions.installPyright = [settings](QuelboInterpreterMode mode, const QString &path) -> QFuture<View::InstallOutcome> {
            if (!settings)
                return {};
            // Adapts the model's outcome to the view's type once loading ends: a failure is
            // reduced to its description text, a success passes its value on.
            return QuelboFuture::then(settings->loadProjectEnvironment(mode, path), settings.data(),
                                      [](const QuelboProjectSettingsModel::Outcome &outcome) -> View::InstallOutcome {
                                          if (!outcome)
                                              return std::unexpected(outcome.error().description);
                                          return *outcome;
                                      });
        };
        actions.save = [settings](const QuelboProjectSettingsResult &result) -> std::expected<void, QString> {
            if (!settings)
                return {};
            return settings->applyProjectSettings(result);
        };
        // Read once as the view is created; later changes to the project or the environment
        // failure do not reach this copy.
        const auto initial = QuelboProjectSettingsInitialState::make(model.projectStore().project, snapshot,
                                                                     session.services().packages().state().environmentFailure);
        return new View(initial, section, snapshot.projectAccessStatus, std::move(actions), parent);
    };
    // Assigns through the returned reference, so registering again replaces the opener set before.
    // The window serves both to find its status host and as the argument for opening the overview.
    QuelboProjectOverviewOpener::registered() = [](QuelboWorkspaceSession &session, QWidget *window) {
        QuelboProjectStatusHost::ofProjectWindow(window, session).openProjectOverview(window);
    };
}
