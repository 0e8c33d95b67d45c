#pragma once

class QuelboHelperClient;
class QuelboWorkspaceSurfaceFactories;

// Fills the application's surface factories with every panel, dock surface,
// service and sheet the application has, before the first project window
// opens. Each part of the workspace adds one call here to its own
// registration function; the application-wide commands (launcher, opening
// projects, settings) are registered by the shell itself. The settings
// panes reach the Helper through helper, which outlives them.
void registerWorkspaceSurfaces(QuelboWorkspaceSurfaceFactories &factories, QuelboHelperClient &helper);
