/*
 * Keeps one process-wide list of weakly held workspace models and a pointer to the active one. A
 * destroyed model leaves a null entry behind, which the next activation, removal or listing clears
 * away.
 */
#include "QuelboWorkspaceRegistry.h"

#include "QuelboWorkspaceModel.h"

QuelboWorkspaceRegistry &QuelboWorkspaceRegistry::shared()
{
    static QuelboWorkspaceRegistry registry;
    return registry;
}

void QuelboWorkspaceRegistry::prune()
{
    workspaces_.removeIf([](const QPointer<QuelboWorkspaceModel> &entry) { return entry.isNull(); });
}

void QuelboWorkspaceRegistry::activate(QuelboWorkspaceModel *model)
{
    // Set ahead of the search, because the early return below would skip it for a model that is
    // already listed.
    activeWorkspace_ = model;
    prune();
    for (const auto &entry : std::as_const(workspaces_)) {
        if (entry == model)
            return;
    }
    workspaces_.append(model);
}

void QuelboWorkspaceRegistry::unregister(QuelboWorkspaceModel *model)
{
    if (activeWorkspace_ == model)
        activeWorkspace_ = nullptr;
    workspaces_.removeIf([model](const QPointer<QuelboWorkspaceModel> &entry) {
        return entry.isNull() || entry == model;
    });
}

QList<QuelboWorkspaceModel *> QuelboWorkspaceRegistry::liveWorkspaces()
{
    prune();
    QList<QuelboWorkspaceModel *> models;
    for (const auto &entry : std::as_const(workspaces_))
        models.append(entry.data());
    return models;
}
