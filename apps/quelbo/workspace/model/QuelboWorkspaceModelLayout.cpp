// What the window's layout starts elsewhere, and the editor's preview mode.
#include "QuelboWorkspaceModel.h"

#include "QuelboWorkspaceEnvironmentOperations.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFileInfo>

QuelboLayoutModel::Hooks QuelboWorkspaceModel::layoutHooks()
{
    QuelboLayoutModel::Hooks hooks;
    hooks.commitToolShown = [this] { gitModel_.refreshStatus(); };
    hooks.resultsSurfaceShown = [this](QuelboResultsSurface surface) {
        if (helper().helperAvailable && (surface == QuelboResultsSurface::terminal || surface == QuelboResultsSurface::console))
            terminalsModel_->startSession(surface);
    };
    hooks.panelWindowClosed = [this](QuelboWorkspacePanelID panel) {
        for (QuelboResultsSurface surface : QuelboTerminalsModel::sessionSurfaces) {
            if (QuelboWorkspacePanelIDs::hostsResultsSurface(panel, surface))
                terminalsModel_->stopSession(surface);
        }
    };
    hooks.servicesShown = [this] {
        if (helper().helperAvailable && services_.environment)
            services_.environment->refreshDocker();
    };
    hooks.previewRequested = [this] {
        if (documents_.selectedFileURL && isPreviewable(*documents_.selectedFileURL))
            setEditorViewMode(QuelboEditorViewMode::preview, documents_.selectedFileURL);
    };
    return hooks;
}

bool QuelboWorkspaceModel::isPreviewable(const QUrl &fileURL)
{
    static const QStringList extensions = {QStringLiteral("md"),  QStringLiteral("markdown"), QStringLiteral("html"),
                                           QStringLiteral("htm"), QStringLiteral("svg"),      QStringLiteral("ipynb")};
    return extensions.contains(QFileInfo(fileURL.path()).suffix().toLower());
}

void QuelboWorkspaceModel::setEditorViewMode(QuelboEditorViewMode mode, const std::optional<QUrl> &fileURL)
{
    if (!fileURL)
        return;
    if (mode != QuelboEditorViewMode::editor && !isPreviewable(*fileURL))
        return;
    const QString key = QuelboTextUtil::standardizedPath(*fileURL);
    const bool selected = documents_.selectedFileURL && QuelboTextUtil::standardizedPath(*documents_.selectedFileURL) == key;
    if (mode == QuelboEditorViewMode::preview && selected && documents_.isDirty) {
        // The preview shows the file on disk: save first, switch only when clean.
        const QPointer<QuelboWorkspaceModel> self(this);
        saveSelectedFile(false, [self, key] {
            if (!self || self->documents_.isDirty)
                return;
            self->documents_.viewModes.insert(key, QuelboEditorViewMode::preview);
            Q_EMIT self->changed();
        });
        return;
    }
    documents_.viewModes.insert(key, mode);
    Q_EMIT changed();
}
