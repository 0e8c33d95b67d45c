#pragma once

class QuelboHelperClient;
class QuelboHelperUpdates;
class QuelboWorkspaceSurfaceFactories;

// Fills the application's surface factories with every panel, dock surface,
// service and sheet the application has, before the first project window
// opens. Each part of the workspace adds one call here to its own
// registration function; the application-wide commands (launcher, opening
// projects, settings) are registered by the shell itself. The settings
// panes reach the Helper through helper, and the sheets and panes that
// install or update it go through updates; both outlive them.
void registerWorkspaceSurfaces(QuelboWorkspaceSurfaceFactories &factories, QuelboHelperClient &helper,
                               QuelboHelperUpdates &updates);
