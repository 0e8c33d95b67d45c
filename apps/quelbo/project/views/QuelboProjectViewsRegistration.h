#pragma once

class QuelboWorkspaceSurfaceFactories;

// Puts the project settings view into the project window's settings dialog.
void registerProjectViews(QuelboWorkspaceSurfaceFactories &factories);
