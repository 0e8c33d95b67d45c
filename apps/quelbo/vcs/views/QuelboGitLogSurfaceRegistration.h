#pragma once

#include "QuelboGitLogSurface.h"

class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;

// What a window's git log is handed: its session's repository and Git model.
QuelboGitLogSurface::Models gitLogSurfaceModels(QuelboWorkspaceSession &session);

// Puts the git log into the results dock's place for it.
void registerGitLogSurface(QuelboWorkspaceSurfaceFactories &factories);
