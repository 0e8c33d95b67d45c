/*
 * Connects the results dock to a window's session: one half picks the models each surface needs
 * out of the session, the other registers a factory for each kind of surface. Registration creates
 * no widgets. When a factory is called, it builds the models from the session it is given and
 * returns a new surface under the given parent, so the same factories serve different sessions.
 */
#include "QuelboDockSurfaces.h"

#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

namespace QuelboDockSurfaceModels {
QuelboResultsSurfaceModels results(QuelboWorkspaceSession &session)
{
    const QuelboWorkspaceModelParts &parts = session.parts();
    // The values follow the member order of the returned struct, so reordering its members means
    // reordering this list. Each call makes a new recovery model, which the returned models share
    // ownership of, so two surfaces built from separate calls don't share one.
    return {parts.toolResults, parts.helperStatus, parts.editorTabs, session.execution(), session.tools(),
            session.model().projectURL(), std::make_shared<QuelboWorkspaceRecoveryModel>(session)};
}

QuelboRunSurface::Models run(QuelboWorkspaceSession &session)
{
    const QuelboWorkspaceModelParts &parts = session.parts();
    return {parts.runModel, parts.editorTabs, parts.helperStatus, session.execution(),
            std::make_shared<QuelboWorkspaceRecoveryModel>(session)};
}

QuelboCoverageSurface::Models coverage(QuelboWorkspaceSession &session, QuelboEditorEngineManager &engines,
                                       std::function<void(const QString &page)> showApplicationSettings)
{
    // Built on the same set as the tests and profiler surfaces, so a model added to results()
    // reaches coverage too.
    return {results(session), engines, std::move(showApplicationSettings)};
}

QuelboTerminalSurface::Models terminal(QuelboWorkspaceSession &session)
{
    const QuelboWorkspaceModelParts &parts = session.parts();
    return {parts.terminalsModel, parts.runModel, session.terminalSessions(), session.console(), parts.projectSettingsModel};
}

QuelboDebugSurface::Models debug(QuelboWorkspaceSession &session)
{
    const QuelboWorkspaceModelParts &parts = session.parts();
    // The debug surface embeds a terminal for the console debugger, so it carries a full set of
    // terminal models beside its own.
    return {parts.debugger, parts.bookmarksModel, parts.runModel, session.debugging(), terminal(session)};
}
} // namespace QuelboDockSurfaceModels

void registerDockSurfaces(QuelboWorkspaceSurfaceFactories &factories)
{
    // The ink and layout arguments are part of the common factory signature, and these factories
    // leave them unnamed because they don't use them.
    factories.resultsSurfaces[QuelboResultsSurface::run] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                              QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboRunSurface(QuelboDockSurfaceModels::run(session), parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::tests] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboTestsSurface(QuelboDockSurfaceModels::results(session), parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::debug] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboDebugSurface(QuelboDockSurfaceModels::debug(session), parent);
    };
    // The factories object is captured by reference, so it has to outlive both this factory and
    // the surfaces that keep the callback.
    factories.resultsSurfaces[QuelboResultsSurface::coverage] = [&factories](QuelboWorkspaceSession &session,
                                                                             const QuelboChromeColors &, QuelboToolSurfaceLayout,
                                                                             QWidget *parent) -> QWidget * {
        // The handler is looked up when settings are requested, not at registration, so it may be
        // set or replaced later. While it is empty, a request does nothing.
        const auto showSettings = [&factories](const QString &page) {
            if (factories.showApplicationSettings)
                factories.showApplicationSettings(page);
        };
        return new QuelboCoverageSurface(QuelboDockSurfaceModels::coverage(session, QuelboEditorEngineManager::shared(), showSettings),
                                         parent);
    };
    factories.resultsSurfaces[QuelboResultsSurface::profiler] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        return new QuelboProfilerSurface(QuelboDockSurfaceModels::results(session), parent);
    };
    // Terminal and console share one widget class and one set of models, and the surface value
    // tells them apart. It is captured by value because the loop variable is gone by the time a
    // factory runs.
    for (QuelboResultsSurface surface : {QuelboResultsSurface::terminal, QuelboResultsSurface::console})
        factories.resultsSurfaces[surface] = [surface](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                       QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
            return new QuelboTerminalSurface(QuelboDockSurfaceModels::terminal(session), surface,
                                             QuelboTerminalSurface::initialPanelWidth, parent);
        };
}
