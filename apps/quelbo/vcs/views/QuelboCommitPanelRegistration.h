#pragma once

#include "QuelboCommitPanel.h"

class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;

// What a window's commit panel is handed: its session's Git models.
QuelboCommitPanel::Models commitPanelModels(QuelboWorkspaceSession &session);

// Puts the commit panel into the Commit tool window's place.
void registerCommitPanel(QuelboWorkspaceSurfaceFactories &factories);
