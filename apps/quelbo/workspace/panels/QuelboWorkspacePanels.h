#pragma once

class QuelboWorkspaceSurfaceFactories;

// Puts the workspace panels into their places of the project window: the
// project tree, find panel, structure and bookmarks in the left column, the
// problems surface in the results dock and the navigation palette.
void registerWorkspacePanels(QuelboWorkspaceSurfaceFactories &factories);
