/*
 * Holds the one shared table of factories and fills the entries for the two editors, the two
 * previews, the run execution and the services when it is built. Entries not set here stay empty
 * until another part assigns them. Calling an empty std::function throws, so a caller tests the
 * entry first, as make() does for the plain view factories.
 */
#include "QuelboWorkspaceSurfaceFactories.h"

#include "QuelboWorkspaceRunExecution.h"

#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/editor/native/QuelboNotebookPreviewView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/editor/web/QuelboHTMLPreviewWebView.h"
#include "apps/quelbo/workspace/services/QuelboServicesController.h"

QuelboWorkspaceSurfaceFactories::QuelboWorkspaceSurfaceFactories()
{
    // The parts that are built already fill their places from the start.
    webEditor = [](QuelboNativeWorkspaceModel &model, const QuelboInk &, QWidget *parent) -> QWidget * {
        return new QuelboACEWebView(&model, parent);
    };
    htmlPreview = [](QuelboNativeWorkspaceModel &model, const QuelboInk &, const QUrl &fileURL, QWidget *parent) -> QWidget * {
        return new QuelboHTMLPreviewWebView(&model, fileURL, parent);
    };
    nativeEditor = [](QuelboNativeWorkspaceModel &model, const QuelboInk &, QWidget *parent) -> QWidget * {
        return new QuelboNativeTextEditor(&model, parent);
    };
    // The only one of these view factories that passes the ink on; it leaves the model unnamed
    // because the notebook preview is built from the file alone.
    notebookPreview = [](QuelboNativeWorkspaceModel &, const QuelboInk &ink, const QUrl &fileURL, QWidget *parent) -> QWidget * {
        return new QuelboJupyterPreviewView(fileURL, ink, parent);
    };
    // The pointer is to an object the model owns as its child, so the caller must not delete it or
    // keep it longer than the model.
    execution = [](QuelboNativeWorkspaceModel &model) -> QuelboWorkspaceExecution * { return &QuelboWorkspaceRunExecution::of(model); };
    services = [](QuelboNativeWorkspaceModel &model) -> QuelboWorkspaceServicesModel * { return &QuelboNativeWorkspaceServices::attach(model); };
}

QuelboWorkspaceSurfaceFactories &QuelboWorkspaceSurfaceFactories::shared()
{
    // Built on the first call, so an entry can be registered during start-up without depending on
    // the order in which globals are initialised.
    static QuelboWorkspaceSurfaceFactories factories;
    return factories;
}

QWidget *QuelboWorkspaceSurfaceFactories::make(const Factory &factory, QuelboNativeWorkspaceModel &model,
                                               const QuelboInk &ink, QWidget *parent)
{
    return factory ? factory(model, ink, parent) : nullptr;
}
