/*
 * Gives the window's controls a way to the run orchestration and the services of a model, and
 * opens the model's sheets by setting a presented flag and then publishing. The two lookups go
 * through the shared factories and yield null when none is registered; the callers here turn that
 * into a default, a false or the Helper set-up sheet. The section the settings sheet opens at is
 * kept outside the model, in a table keyed by its address, and is written before the publish so
 * that whoever reacts to it reads the new one.
 */
#include "QuelboWorkspaceOperations.h"

#include "QuelboWorkspaceExecution.h"
#include "QuelboWorkspaceServicesModel.h"
#include "QuelboWorkspaceSurfaceFactories.h"

#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"

#include <QHash>

namespace QuelboWorkspaceOperations {

QuelboWorkspaceExecution *execution(QuelboNativeWorkspaceModel &model)
{
    const auto &factory = QuelboWorkspaceSurfaceFactories::shared().execution;
    return factory ? factory(model) : nullptr;
}

QuelboWorkspaceServicesModel *services(QuelboNativeWorkspaceModel &model)
{
    const auto &factory = QuelboWorkspaceSurfaceFactories::shared().services;
    return factory ? factory(model) : nullptr;
}

Environment environment(QuelboNativeWorkspaceModel &model)
{
    if (auto *s = services(model))
        return {s->environmentStatus(), s->environmentPreparing()};
    return {};
}

namespace {
// The keys are bare addresses used for lookup alone. An entry has to go when its model dies, or a
// later model at the same address would inherit its section.
QHash<const QuelboNativeWorkspaceModel *, QString> &sections()
{
    static QHash<const QuelboNativeWorkspaceModel *, QString> table;
    return table;
}
} // namespace

QString projectSettingsSection(const QuelboNativeWorkspaceModel &model)
{
    return sections().value(&model, QStringLiteral("interpreter"));
}

void showProjectSettings(QuelboNativeWorkspaceModel &model)
{
    sections().insert(&model, QStringLiteral("interpreter"));
    // QObject emits destroyed from its base destructor, when the model's derived parts are gone,
    // so the handler uses the address as a key and never touches the model.
    QObject::connect(&model, &QObject::destroyed, [key = &model] { sections().remove(key); });
    model.mutableProject().projectSettingsPresented = true;
    model.publish();
}

void editRunConfigurations(QuelboNativeWorkspaceModel &model)
{
    sections().insert(&model, QStringLiteral("run"));
    QObject::connect(&model, &QObject::destroyed, [key = &model] { sections().remove(key); });
    model.mutableProject().projectSettingsPresented = true;
    model.publish();
}

void presentHelperSetup(QuelboNativeWorkspaceModel &model, const QString &requiredVersion)
{
    // An empty version leaves the one recorded by an earlier call in place.
    if (!requiredVersion.isEmpty())
        model.mutableHelper().helperRequiredVersion = requiredVersion;
    model.mutableHelper().helperSetupPresented = true;
    model.publish();
}

void presentCloneRepository(QuelboNativeWorkspaceModel &model)
{
    if (!model.helper().helperAvailable) {
        presentHelperSetup(model);
        return;
    }
    model.mutableProject().cloneRepositoryPresented = true;
    model.publish();
}

void prepareProjectEnvironment(QuelboNativeWorkspaceModel &model)
{
    auto *s = services(model);
    if (!model.helper().helperAvailable || !s) {
        presentHelperSetup(model);
        return;
    }
    // A second request while the environment is being prepared is dropped.
    if (!s->environmentPreparing())
        s->prepareProjectEnvironment();
}

void createPythonFile(QuelboNativeWorkspaceModel &model) { model.fileOperations().createPythonFile(); }

bool canRunActiveConfiguration(QuelboNativeWorkspaceModel &model)
{
    return execution(model) && model.canRunActiveConfiguration();
}

bool hasActiveExecution(QuelboNativeWorkspaceModel &model)
{
    auto *e = execution(model);
    return e && e->hasActiveExecution();
}

} // namespace QuelboWorkspaceOperations
