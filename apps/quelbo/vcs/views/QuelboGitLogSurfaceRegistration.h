#pragma once

class QuelboWorkspaceSurfaceFactories;

// Puts the git log into the results dock's place for it.
void registerGitLogSurface(QuelboWorkspaceSurfaceFactories &factories);
