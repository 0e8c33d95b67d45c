#include "QuelboWorkspaceOperations.h"

#include "apps/quelbo/workspace/services/QuelboWorkspaceServicesModel.h"
#include "QuelboWorkspaceSurfaceFactories.h"

#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboExecutionController.h"

namespace QuelboWorkspaceOperations {

QuelboExecutionController *execution(QuelboWorkspaceModel &model)
{
    const auto &factory = QuelboWorkspaceSurfaceFactories::shared().execution;
    return factory ? factory(model) : nullptr;
}

QuelboWorkspaceServicesModel *services(QuelboWorkspaceModel &model)
{
    const auto &factory = QuelboWorkspaceSurfaceFactories::shared().services;
    return factory ? factory(model) : nullptr;
}

Environment environment(QuelboWorkspaceModel &model)
{
    if (auto *s = services(model))
        return {s->environmentStatus(), s->environmentPreparing()};
    return {};
}

QString projectSettingsSection(const QuelboWorkspaceModel &model)
{
    return model.projectSettingsModel().state().projectSettingsInitialSection == QuelboProjectSettingsSection::run
               ? QStringLiteral("run")
               : QStringLiteral("interpreter");
}

void showProjectSettings(QuelboWorkspaceModel &model)
{
    model.projectSettingsModel().presentProjectSettings(QuelboProjectSettingsSection::interpreter);
}

void editRunConfigurations(QuelboWorkspaceModel &model) { model.projectSettingsModel().editRunConfigurations(); }

void presentHelperSetup(QuelboWorkspaceModel &model, const QString &requiredVersion)
{
    model.helperStatus().presentSetup(requiredVersion);
}

void presentCloneRepository(QuelboWorkspaceModel &model)
{
    model.projectSettingsModel().presentCloneRepository();
}

void prepareProjectEnvironment(QuelboWorkspaceModel &model)
{
    auto *s = services(model);
    if (!model.helper().helperAvailable || !s) {
        presentHelperSetup(model);
        return;
    }
    if (!s->environmentPreparing())
        s->prepareProjectEnvironment();
}

void createPythonFile(QuelboWorkspaceModel &model) { model.fileOperations().createPythonFile(); }

bool canRunActiveConfiguration(QuelboWorkspaceModel &model)
{
    return execution(model) && model.projectSettingsModel().canRunActiveConfiguration();
}

bool hasActiveExecution(QuelboWorkspaceModel &model)
{
    auto *e = execution(model);
    return e && e->hasActiveExecution();
}

} // namespace QuelboWorkspaceOperations
