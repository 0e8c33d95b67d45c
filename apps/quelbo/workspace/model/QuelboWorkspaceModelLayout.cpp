// What the window's layout starts elsewhere.
#include "QuelboWorkspaceModel.h"

#include "apps/quelbo/feature_host/QuelboWorkspaceEnvironmentOperations.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFileInfo>

QuelboLayoutModel::Hooks QuelboWorkspaceModel::layoutHooks()
{
    // The hooks capture this model by plain pointer and must not be called once it is gone.
    QuelboLayoutModel::Hooks hooks;
    hooks.commitToolShown = [this] { gitModel_.refreshStatus(); };
    hooks.resultsSurfaceShown = [this](QuelboResultsSurface surface) {
        if (helper().helperAvailable && (surface == QuelboResultsSurface::terminal || surface == QuelboResultsSurface::console))
            terminalsModel_->startSession(surface);
    };
    // One panel can host more than one session surface, so each is tested and the sessions of
    // those it hosts are stopped.
    hooks.panelWindowClosed = [this](QuelboWorkspacePanelID panel) {
        for (QuelboResultsSurface surface : QuelboTerminalsModel::sessionSurfaces) {
            if (QuelboWorkspacePanelIDs::hostsResultsSurface(panel, surface))
                terminalsModel_->stopSession(surface);
        }
    };
    // Docker is refreshed only when the Helper is available and environment operations were
    // supplied; otherwise showing the services does nothing here.
    hooks.servicesShown = [this] {
        if (helper().helperAvailable && services_.environment)
            services_.environment->refreshDocker();
    };
    // A selected file that cannot be previewed keeps its current view mode.
    hooks.previewRequested = [this] {
        const auto &selected = editorTabs_->selectedFileURL();
        if (selected && QuelboEditorTabsModel::isPreviewable(*selected))
            editorTabs_->setEditorViewMode(QuelboEditorViewMode::preview, selected);
    };
    return hooks;
}
