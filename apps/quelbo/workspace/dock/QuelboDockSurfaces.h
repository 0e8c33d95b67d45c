#pragma once

#include "QuelboCoverageSurface.h"
#include "QuelboDebugSurface.h"
#include "QuelboProfilerSurface.h"
#include "QuelboRunSurface.h"
#include "QuelboTerminalSurface.h"
#include "QuelboTestsSurface.h"

class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;

// Puts the results dock's surfaces into their places of the project window.
void registerDockSurfaces(QuelboWorkspaceSurfaceFactories &factories);

// What each of the results dock's surfaces is handed from a window's session.
namespace QuelboDockSurfaceModels {
QuelboRunSurface::Models run(QuelboWorkspaceSession &session);
// The tests' and the profiler's; the coverage surface's begin with them.
QuelboResultsSurfaceModels results(QuelboWorkspaceSession &session);
// `showApplicationSettings` opens the application's settings at a page.
QuelboCoverageSurface::Models coverage(QuelboWorkspaceSession &session, QuelboEditorEngineManager &engines,
                                       std::function<void(const QString &page)> showApplicationSettings = {});
QuelboTerminalSurface::Models terminal(QuelboWorkspaceSession &session);
QuelboDebugSurface::Models debug(QuelboWorkspaceSession &session);
} // namespace QuelboDockSurfaceModels
