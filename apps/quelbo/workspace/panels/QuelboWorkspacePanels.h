#pragma once

#include "QuelboFindPanel.h"
#include "QuelboNavigationPalette.h"
#include "QuelboProblemsSurface.h"
#include "QuelboProjectPanel.h"

// Callers take the surface's recovery model with its models.
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"

class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;

// Puts the workspace panels into their places of the project window: the
// project tree, find panel, structure and bookmarks in the left column, the
// problems surface in the results dock and the navigation palette.
void registerWorkspacePanels(QuelboWorkspaceSurfaceFactories &factories);

// The models a window's session hands the panels that need several.
QuelboProjectPanel::Models projectPanelModels(QuelboWorkspaceSession &session);
QuelboProblemsSurface::Models problemsSurfaceModels(QuelboWorkspaceSession &session);
QuelboFindPanel::Models findPanelModels(QuelboWorkspaceSession &session);
QuelboNavigationPalette::Models navigationPaletteModels(QuelboWorkspaceSession &session);
