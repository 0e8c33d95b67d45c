#pragma once

class QuelboWorkspaceSurfaceFactories;

// Puts the project settings view into the project window's settings dialog,
// and gives each project window its project overview.
void registerProjectViews(QuelboWorkspaceSurfaceFactories &factories);
