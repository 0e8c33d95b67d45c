/*
 * Hosts the editor page in a view: it creates the web view, ties it to the bridge, loads the
 * page's index from disk and turns slots into page calls. The build runs once, when the view
 * loads, and wires the bridge before the page is loaded, since the page's ready message starts the
 * file load. Editing slots and settings changes share one path that defers the call and shows a
 * page error in a message box.
 */
#include "QuelboStandaloneEditorWindow.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/editor/web/QuelboEditorWebLogging.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>

QuelboStandaloneEditorWindow::QuelboStandaloneEditorWindow(QObject *parent)
    : QuelboViewHost(parent)
    , connector_(new QuelboStandaloneEditorBridge(this))
{
}

QuelboStandaloneEditorWindow::~QuelboStandaloneEditorWindow()
{
    // The base class would drop this connection too, but only after this class's own members are
    // destroyed.
    disconnect(&QuelboEditorSettingsStore::shared(), nullptr, this, nullptr);
}

QuelboAceWebViewBase *QuelboStandaloneEditorWindow::editorWebView()
{
    // Made on the first call and reused while it lives. The result is a blank view; buildView
    // connects the bridge and loads the page.
    if (!editorWebView_) {
        editorWebView_ = new QuelboAceWebViewBase(view());
        editorWebView_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        editorWebView_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        editorWebView_->page()->setBackgroundColor(Qt::transparent);
        editorWebView_->setHtml(QString());
    }
    return editorWebView_;
}

void QuelboStandaloneEditorWindow::viewDidLoad()
{
    buildView();
    connect(&QuelboEditorSettingsStore::shared(), &QuelboEditorSettingsStore::changed, this, &QuelboStandaloneEditorWindow::prefUpdated);
}

void QuelboStandaloneEditorWindow::buildView()
{
    // A second pass would add another layout and another message channel to the same view.
    if (loaded)
        return;
    loaded = true;
    QuelboAceWebViewBase *webView = editorWebView();
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(webView);

    connector_->editorController = this;
    // The host must be set before connectWebView, which registers nothing without one. That call
    // in turn must precede the load below, because the message shim goes into documents loaded
    // from then on.
    connector_->setEditorHost(editorHost());
    webView->editorPageDelegate = connector_;
    webView->editorHost = editorHost();
    connector_->connectWebView(webView);

    // Without the folder the view stays blank, though the bridge is already connected.
    if (!QuelboAppFolders::aceFolderURL)
        return;
    const QUrl index = QUrl::fromLocalFile(QDir(QuelboAppFolders::aceFolderURL->toLocalFile()).filePath(QStringLiteral("index.html")));
    ALog(quelboEditorWebLog()).debug(QStringLiteral("load_ace_index"));
    // Bound to the web view, so the load is dropped if the view is destroyed before the next event
    // loop turn.
    QTimer::singleShot(0, webView, [webView, index] { loadLocalPage(webView, index, QuelboPageCaret::drawnByPage); });
}

void QuelboStandaloneEditorWindow::presentError(const QString &message)
{
    Q_EMIT errorPresented(message);
    // open() returns at once, so the caller is not held up while the box is shown, and the box
    // deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Editor"), message, QMessageBox::Ok, view());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

// Takes a pointer to a bridge method and calls it on connector_ in the next event loop turn, so
// one body serves all the slots below.
void QuelboStandaloneEditorWindow::runAction(QFuture<QuelboStandaloneEditorBridge::Reply> (QuelboStandaloneEditorBridge::*action)())
{
    // The task keeps the controller (its parent keeps it alive) and reports a page error to the user.
    QTimer::singleShot(0, this, [this, action] {
        (connector_->*action)().then(this, [this](const QuelboStandaloneEditorBridge::Reply &reply) {
            // A reply without a value, as from a missing view, counts as success and shows
            // nothing.
            if (!reply)
                presentError(reply.error().description);
        });
    });
}

void QuelboStandaloneEditorWindow::toggleComment() { runAction(&QuelboStandaloneEditorBridge::toggleComment); }
void QuelboStandaloneEditorWindow::duplicateLine() { runAction(&QuelboStandaloneEditorBridge::duplicateLine); }
void QuelboStandaloneEditorWindow::moveLinesUp() { runAction(&QuelboStandaloneEditorBridge::moveLinesUp); }
void QuelboStandaloneEditorWindow::moveLinesDown() { runAction(&QuelboStandaloneEditorBridge::moveLinesDown); }
// updateEditor reads the settings and the appearance when it runs, so the same call serves this
// slot and appearanceChanged.
void QuelboStandaloneEditorWindow::prefUpdated() { runAction(&QuelboStandaloneEditorBridge::updateEditor); }
void QuelboStandaloneEditorWindow::appearanceChanged() { runAction(&QuelboStandaloneEditorBridge::updateEditor); }
