#include "QuelboWorkspaceRecoveryModel.h"

#include "QuelboWorkspaceOperations.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

QuelboWorkspaceRecoveryModel::QuelboWorkspaceRecoveryModel(QuelboWorkspaceSession &session)
    : session_(&session)
    , model_(&session.model())
{
}

bool QuelboWorkspaceRecoveryModel::environmentPreparing() const
{
    return session_ && session_->services().packages().environmentPreparing();
}

void QuelboWorkspaceRecoveryModel::setHelperSetupPresented(bool presented)
{
    if (!model_)
        return;
    if (presented)
        model_->helperStatus().presentSetup();
    else
        model_->helperStatus().dismissSetup();
}

void QuelboWorkspaceRecoveryModel::setHelperStatusChecked(bool checked)
{
    if (!model_)
        return;
    if (checked)
        model_->helperStatus().reportStatus(model_->helper().helperAvailable);
    else
        model_->helperStatus().invalidateStatus();
}

std::optional<QString> QuelboWorkspaceRecoveryModel::environmentFailure() const
{
    return session_ ? session_->services().packages().state().environmentFailure : std::nullopt;
}

void QuelboWorkspaceRecoveryModel::refreshHelperDependentState()
{
    if (model_)
        model_->helperStatus().refreshDependentState();
}

std::optional<QString> QuelboWorkspaceRecoveryModel::helperStoppedReason() const
{
    if (!model_ || model_->helper().helperAvailable || !model_->helper().helperInstalled)
        return std::nullopt;
    return model_->helper().helperStartFailure.value_or(QStringLiteral("Quelbo Helper is not running."));
}

void QuelboWorkspaceRecoveryModel::startHelper()
{
    if (model_)
        model_->helperStatus().startHelper();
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
    if (model_)
        QuelboWorkspaceOperations::prepareProjectEnvironment(*session_);
}

void QuelboWorkspaceRecoveryModel::showProjectSettings()
{
    if (model_)
        QuelboWorkspaceOperations::showProjectSettings(*model_);
}

void QuelboWorkspaceRecoveryModel::dockPanel(QuelboResultsSurface surface)
{
    if (model_)
        model_->layoutModel().dockPanel(surface);
}

QuelboProjectStore &QuelboWorkspaceRecoveryModel::projectStore() { return model_->projectStore(); }

QMetaObject::Connection QuelboWorkspaceRecoveryModel::observeChanges(QObject *receiver, std::function<void()> onChange)
{
    if (!model_)
        return {};
    QObject::connect(&model_->helperStatus(), &QuelboHelperStatusModel::changed, receiver, onChange);
    if (session_)
        QObject::connect(&session_->services().packages(), &QuelboPackagesController::changed, receiver, onChange);
    // A saved file may mend the project's settings.
    return QObject::connect(&model_->documentSaving(), &QuelboDocumentSavingModel::saved, receiver, std::move(onChange));
}
