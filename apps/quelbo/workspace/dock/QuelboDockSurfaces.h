#pragma once

class QuelboWorkspaceSurfaceFactories;

// Puts the results dock's surfaces into their places of the project window.
void registerDockSurfaces(QuelboWorkspaceSurfaceFactories &factories);
