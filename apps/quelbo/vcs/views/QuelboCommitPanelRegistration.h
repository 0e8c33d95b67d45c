#pragma once

class QuelboWorkspaceSurfaceFactories;

// Puts the commit panel into the Commit tool window's place.
void registerCommitPanel(QuelboWorkspaceSurfaceFactories &factories);
