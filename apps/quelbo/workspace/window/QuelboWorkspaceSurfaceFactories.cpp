#include "QuelboWorkspaceSurfaceFactories.h"

QuelboWorkspaceSurfaceFactories &QuelboWorkspaceSurfaceFactories::shared()
{
    static QuelboWorkspaceSurfaceFactories factories;
    return factories;
}

QWidget *QuelboWorkspaceSurfaceFactories::make(const Factory &factory, QuelboNativeWorkspaceModel &model,
                                               const QuelboInk &ink, QWidget *parent)
{
    return factory ? factory(model, ink, parent) : nullptr;
}
