/*
 * Fills the editor and preview places with default builders and gives a session its table of
 * builders. The constructor only stores the lambdas; a widget is built under the given parent when
 * one is called. The static of() returns the session's table, making one if none was set, and
 * make() runs a builder or yields null.
 */
#include "QuelboWorkspaceSurfaceFactories.h"


#include "apps/quelbo/editor/language/QuelboLanguageService.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/editor/native/QuelboNotebookPreviewView.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/editor/web/QuelboHTMLPreviewWebView.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

#include <QPointer>

namespace {

// What the window's editors are given: its models, language requests going
// to its Helper.
std::shared_ptr<const QuelboEditorModels> editorModels(QuelboWorkspaceSession &session)
{
    // A new language service is made on every call, even for two editors of one session. It gets
    // the client's address and no share in its ownership.
    return session.editorModels(std::make_shared<QuelboLanguageService>(&session.parts().project.helperClient()));
}

} // namespace

QuelboWorkspaceSurfaceFactories::QuelboWorkspaceSurfaceFactories()
{
    // The parts that are built already fill their places from the start.
    webEditor = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboACEWebView(editorModels(session), parent);
    };
    htmlPreview = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, const QUrl &fileURL, QWidget *parent) -> QWidget * {
        return new QuelboHTMLPreviewWebView(editorModels(session), fileURL, parent);
    };
    nativeEditor = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        auto *editor = new QuelboCodeEditorWidget(editorModels(session), parent);
        // A test the gutter runs goes to the window's test runner.
        const QPointer<QuelboWorkspaceSession> weak(&session);
        // The editor is the connection's context, so the connection ends with it. The weak pointer
        // covers the other order: once the session is gone, a request does nothing.
        QObject::connect(editor, &QuelboCodeEditorWidget::testRunRequested, editor, [weak](const QString &testID) {
            if (weak)
                weak->tools().runTest(testID);
        });
        return editor;
    };
    notebookPreview = [](QuelboWorkspaceSession &, const QuelboChromeColors &ink, const QUrl &fileURL, QWidget *parent) -> QWidget * {
        return new QuelboNotebookPreviewView(fileURL, ink, parent);
    };
}

QuelboWorkspaceSurfaceFactories &QuelboWorkspaceSurfaceFactories::of(QuelboWorkspaceSession &session)
{
    // The new table is stored in the session first, so later calls reach the same one.
    if (!session.surfaces())
        session.setSurfaces(std::make_shared<QuelboWorkspaceSurfaceFactories>());
    return *session.surfaces();
}

QWidget *QuelboWorkspaceSurfaceFactories::make(const Factory &factory, QuelboWorkspaceSession &session,
                                               const QuelboChromeColors &ink, QWidget *parent)
{
    // Calling an empty std::function would throw, so an unfilled place gives null, which callers
    // must expect.
    return factory ? factory(session, ink, parent) : nullptr;
}
