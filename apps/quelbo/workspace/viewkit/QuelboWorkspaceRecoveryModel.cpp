#include "QuelboWorkspaceRecoveryModel.h"

#include "QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/services/QuelboWorkspaceServicesModel.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

QuelboWorkspaceRecoveryModel::QuelboWorkspaceRecoveryModel(QuelboWorkspaceModel &model)
    : model_(&model)
{
}

bool QuelboWorkspaceRecoveryModel::environmentPreparing() const
{
    return model_ && QuelboWorkspaceOperations::environment(*model_).preparing;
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

void QuelboWorkspaceRecoveryModel::refreshHelperDependentState()
{
    if (model_)
        model_->refreshHelperDependentState();
}

void QuelboWorkspaceRecoveryModel::installProjectDependencies()
{
    if (auto *services = model_ ? QuelboWorkspaceOperations::services(*model_) : nullptr)
        services->installProjectDependencies();
}

void QuelboWorkspaceRecoveryModel::installProjectTool(const QString &package, const QString &displayName)
{
    if (auto *services = model_ ? QuelboWorkspaceOperations::services(*model_) : nullptr)
        services->installProjectTool(package, displayName);
}

void QuelboWorkspaceRecoveryModel::prepareProjectEnvironment()
{
    if (model_)
        QuelboWorkspaceOperations::prepareProjectEnvironment(*model_);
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
    return QObject::connect(model_, &QuelboWorkspaceModel::changed, receiver, std::move(onChange));
}
