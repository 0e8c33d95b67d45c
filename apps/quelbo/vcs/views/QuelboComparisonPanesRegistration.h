#pragma once

class QuelboWorkspaceSurfaceFactories;

// Fills the editor area's two comparison panes of every project window:
// the working-tree diff and the local history of a file.
void registerComparisonPanes(QuelboWorkspaceSurfaceFactories &factories);
