/*
 * Forwards what the recovery cards ask to the session's models and reports those models' changes
 * back. The constructor takes weak pointers to them, so a card that outlives its window gets
 * false, nullopt or no effect from most calls. The project store is held by a bare pointer instead
 * and depends on the session's workspace being alive.
 */
#include "QuelboWorkspaceRecoveryModel.h"

#include "QuelboWorkspaceOperations.h"

#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

QuelboWorkspaceRecoveryModel::QuelboWorkspaceRecoveryModel(QuelboWorkspaceSession &session)
    : session_(&session)
    , helper_(&session.parts().helperStatus)
    , layout_(&session.parts().layoutModel)
    , settings_(&session.parts().projectSettingsModel)
    , saving_(&session.parts().documentSaving)
    , store_(&session.parts().project.projectStore())
{
}

bool QuelboWorkspaceRecoveryModel::environmentPreparing() const
{
    // A closed session counts as not preparing.
    return session_ && session_->services().packages().environmentPreparing();
}

void QuelboWorkspaceRecoveryModel::setHelperSetupPresented(bool presented)
{
    if (!helper_)
        return;
    if (presented)
        helper_->presentSetup();
    else
        helper_->dismissSetup();
}

void QuelboWorkspaceRecoveryModel::setHelperStatusChecked(bool checked)
{
    if (!helper_)
        return;
    // Reporting the availability the model already holds marks it as checked without changing the
    // answer.
    if (checked)
        helper_->reportStatus(helper_->state().helperAvailable);
    else
        helper_->invalidateStatus();
}

std::optional<QString> QuelboWorkspaceRecoveryModel::environmentFailure() const
{
    // nullopt means either that nothing failed or that the session is gone.
    return session_ ? session_->services().packages().state().environmentFailure : std::nullopt;
}

void QuelboWorkspaceRecoveryModel::refreshHelperDependentState()
{
    if (helper_)
        helper_->refreshDependentState();
}

std::optional<QString> QuelboWorkspaceRecoveryModel::helperStoppedReason() const
{
    // There is a reason only for a Helper that is installed but not available. One not installed
    // gives nullopt, as does a running one; one that stopped without a recorded failure gives the
    // general sentence.
    if (!helper_ || helper_->state().helperAvailable || !helper_->state().helperInstalled)
        return std::nullopt;
    return helper_->state().helperStartFailure.value_or(QStringLiteral("Quelbo Helper is not running."));
}

void QuelboWorkspaceRecoveryModel::startHelper()
{
    if (helper_)
        helper_->startHelper();
}

void QuelboWorkspaceRecoveryModel::installProjectDependencies()
{
    if (session_)
        session_->services().packages().installProjectDependencies();
}

void QuelboWorkspaceRecoveryModel::installProjectTool(const QString &package, const QString &displayName)
{
    if (session_)
        session_->services().packages().installProjectTool(package, displayName);
}

void QuelboWorkspaceRecoveryModel::prepareProjectEnvironment()
{
    // The operation takes a reference, so the session is checked here first.
    if (session_)
        QuelboWorkspaceOperations::prepareProjectEnvironment(*session_);
}

void QuelboWorkspaceRecoveryModel::showProjectSettings()
{
    if (settings_)
        QuelboWorkspaceOperations::showProjectSettings(*settings_);
}

void QuelboWorkspaceRecoveryModel::dockPanel(QuelboResultsSurface surface)
{
    if (layout_)
        layout_->dockPanel(surface);
}

// Call this only while the session's workspace lives; there is no null answer to fall back on.
QuelboProjectStore &QuelboWorkspaceRecoveryModel::projectStore() { return *store_; }

QMetaObject::Connection QuelboWorkspaceRecoveryModel::observeChanges(QObject *receiver, std::function<void()> onChange)
{
    // With either model gone nothing is connected, and the empty connection tells the caller so.
    if (!helper_ || !saving_)
        return {};
    // `receiver` is the context of each connection, so they end when it is destroyed. This one and
    // the next copy onChange; the last moves it and so has to stay last. The returned handle
    // stands for the saved() connection alone.
    QObject::connect(helper_, &QuelboHelperStatusModel::changed, receiver, onChange);
    if (session_)
        QObject::connect(&session_->services().packages(), &QuelboPackagesController::changed, receiver, onChange);
    // A saved file may mend the project's settings.
    return QObject::connect(saving_, &QuelboDocumentSavingModel::saved, receiver, std::move(onChange));
}
