#include "QuelboWorkspaceSurfaceFactories.h"


#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/editor/native/QuelboNotebookPreviewView.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/editor/web/QuelboHTMLPreviewWebView.h"
#include "apps/quelbo/workspace/run/QuelboExecutionController.h"
#include "apps/quelbo/workspace/services/QuelboServicesController.h"

#include <QPointer>

QuelboWorkspaceSurfaceFactories::QuelboWorkspaceSurfaceFactories()
{
    // The parts that are built already fill their places from the start.
    webEditor = [](QuelboWorkspaceModel &model, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboACEWebView(&model, parent);
    };
    htmlPreview = [](QuelboWorkspaceModel &model, const QuelboChromeColors &, const QUrl &fileURL, QWidget *parent) -> QWidget * {
        return new QuelboHTMLPreviewWebView(&model, fileURL, parent);
    };
    nativeEditor = [](QuelboWorkspaceModel &model, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        auto *editor = new QuelboCodeEditorWidget(&model, parent);
        // A test the gutter runs goes to the window's test runner.
        const QPointer<QuelboWorkspaceModel> weak(&model);
        QObject::connect(editor, &QuelboCodeEditorWidget::testRunRequested, editor, [weak](const QString &testID) {
            if (auto *execution = weak ? QuelboExecutionController::of(*weak) : nullptr)
                execution->runTest(testID);
        });
        return editor;
    };
    notebookPreview = [](QuelboWorkspaceModel &, const QuelboChromeColors &ink, const QUrl &fileURL, QWidget *parent) -> QWidget * {
        return new QuelboNotebookPreviewView(fileURL, ink, parent);
    };
    execution = [](QuelboWorkspaceModel &model) -> QuelboExecutionController * { return &QuelboExecutionController::attach(model); };
    services = [](QuelboWorkspaceModel &model) -> QuelboWorkspaceServicesModel * { return &QuelboServicesController::attach(model); };
}

QuelboWorkspaceSurfaceFactories &QuelboWorkspaceSurfaceFactories::shared()
{
    static QuelboWorkspaceSurfaceFactories factories;
    return factories;
}

QWidget *QuelboWorkspaceSurfaceFactories::make(const Factory &factory, QuelboWorkspaceModel &model,
                                               const QuelboChromeColors &ink, QWidget *parent)
{
    return factory ? factory(model, ink, parent) : nullptr;
}
