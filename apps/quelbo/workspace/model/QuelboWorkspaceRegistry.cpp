#include "QuelboWorkspaceRegistry.h"

#include "QuelboWorkspaceModel.h"

QuelboWorkspaceRegistry &QuelboWorkspaceRegistry::shared()
{
    static QuelboWorkspaceRegistry registry;
    return registry;
}

void QuelboWorkspaceRegistry::prune()
{
    workspaces_.removeIf([](const QPointer<QuelboNativeWorkspaceModel> &entry) { return entry.isNull(); });
}

void QuelboWorkspaceRegistry::activate(QuelboNativeWorkspaceModel *model)
{
    activeWorkspace_ = model;
    prune();
    for (const auto &entry : std::as_const(workspaces_)) {
        if (entry == model)
            return;
    }
    workspaces_.append(model);
}

void QuelboWorkspaceRegistry::unregister(QuelboNativeWorkspaceModel *model)
{
    if (activeWorkspace_ == model)
        activeWorkspace_ = nullptr;
    workspaces_.removeIf([model](const QPointer<QuelboNativeWorkspaceModel> &entry) {
        return entry.isNull() || entry == model;
    });
}

QList<QuelboNativeWorkspaceModel *> QuelboWorkspaceRegistry::liveWorkspaces()
{
    prune();
    QList<QuelboNativeWorkspaceModel *> models;
    for (const auto &entry : std::as_const(workspaces_))
        models.append(entry.data());
    return models;
}
