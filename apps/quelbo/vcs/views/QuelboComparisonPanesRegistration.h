#pragma once

#include "QuelboLocalHistoryPane.h"

class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;

// What a window's local history pane is handed: its session's Git model and working tree.
QuelboLocalHistoryPane::Models localHistoryPaneModels(QuelboWorkspaceSession &session);

// Fills the editor area's two comparison panes of every project window:
// the working-tree diff and the local history of a file.
void registerComparisonPanes(QuelboWorkspaceSurfaceFactories &factories);
