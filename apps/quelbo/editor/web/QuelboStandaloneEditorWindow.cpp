#include "QuelboStandaloneEditorWindow.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/utilities/QuelboLog.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>

KelFSAceEditorViewController::KelFSAceEditorViewController(QObject *parent)
    : KelNSViewController(parent)
    , connector_(new KelFSAceEditorJSConnector(this))
{
}

KelFSAceEditorViewController::~KelFSAceEditorViewController()
{
    disconnect(&DOVPreferenceWrapper::shared(), nullptr, this, nullptr);
}

KelFSAceEditorWKWebView *KelFSAceEditorViewController::editorWebView()
{
    if (!editorWebView_) {
        editorWebView_ = new KelFSAceEditorWKWebView(view());
        editorWebView_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        editorWebView_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        editorWebView_->page()->setBackgroundColor(Qt::transparent);
        editorWebView_->setHtml(QString());
    }
    return editorWebView_;
}

void KelFSAceEditorViewController::viewDidLoad()
{
    buildView();
    connect(&DOVPreferenceWrapper::shared(), &DOVPreferenceWrapper::changed, this, &KelFSAceEditorViewController::pref_updated);
}

void KelFSAceEditorViewController::buildView()
{
    if (loaded)
        return;
    loaded = true;
    KelFSAceEditorWKWebView *webView = editorWebView();
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(webView);

    connector_->editor_controller = this;
    connector_->set_gui_delegatex(gui_delegatex());
    webView->editor_wv_delegatex = connector_;
    webView->gui_delegatex = gui_delegatex();
    connector_->connectWebView(webView);

    if (!KelUrlUtility::aceFolderURL)
        return;
    const QUrl index = QUrl::fromLocalFile(QDir(KelUrlUtility::aceFolderURL->toLocalFile()).filePath(QStringLiteral("index.html")));
    ALog().xdebug(QStringLiteral("load_ace_index"));
    QTimer::singleShot(0, webView, [webView, index] { wk_load_local_file(webView, index); });
}

void KelFSAceEditorViewController::presentError(const QString &message)
{
    Q_EMIT errorPresented(message);
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Editor"), message, QMessageBox::Ok, view());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void KelFSAceEditorViewController::runAction(QFuture<KelFSAceEditorJSConnector::Reply> (KelFSAceEditorJSConnector::*action)())
{
    // The task keeps the controller (its parent keeps it alive) and reports a page error to the user.
    QTimer::singleShot(0, this, [this, action] {
        (connector_->*action)().then(this, [this](const KelFSAceEditorJSConnector::Reply &reply) {
            if (!reply)
                presentError(reply.error().description);
        });
    });
}

void KelFSAceEditorViewController::toggleComment() { runAction(&KelFSAceEditorJSConnector::toggle_comment); }
void KelFSAceEditorViewController::duplicateLine() { runAction(&KelFSAceEditorJSConnector::duplicate_line); }
void KelFSAceEditorViewController::moveLinesUp() { runAction(&KelFSAceEditorJSConnector::move_lines_up); }
void KelFSAceEditorViewController::moveLinesDown() { runAction(&KelFSAceEditorJSConnector::move_lines_down); }
void KelFSAceEditorViewController::pref_updated() { runAction(&KelFSAceEditorJSConnector::update_editorx); }
void KelFSAceEditorViewController::appearance_changed() { runAction(&KelFSAceEditorJSConnector::update_editorx); }
