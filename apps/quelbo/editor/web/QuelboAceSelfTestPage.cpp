/*
 * Loads a local test page into a web view and passes on what its scripts report: text goes to the
 * log, and a ready message becomes a signal. viewDidLoad() sets up the view, then the message
 * channel, then starts the load, so the channel is in place before the page can send anything.
 */
#include "QuelboAceSelfTestPage.h"

#include "QuelboScriptMessageChannel.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/editor/web/QuelboEditorWebLogging.h"

#include <QDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

QuelboAceSelfTestPage::QuelboAceSelfTestPage(QObject *parent)
    : QuelboViewHost(parent)
{
}

QuelboAceSelfTestPage::~QuelboAceSelfTestPage()
{
    // Once viewDidLoad() has put the view in a layout, its parent widget deletes it. Only a view
    // that testWebView() created and nobody took in is deleted here.
    if (testView_ && !testView_->parent())
        delete testView_;
}

QWebEngineView *QuelboAceSelfTestPage::testWebView()
{
    // Created on first use, and again if the earlier view was destroyed, since the QPointer then
    // reads null.
    if (!testView_)
        testView_ = new QWebEngineView;
    return testView_;
}

void QuelboAceSelfTestPage::viewDidLoad()
{
    QWebEngineView *web = testWebView();
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web);
    messages_ = new QuelboScriptMessageChannel(web->page(), {QStringLiteral("log"), QStringLiteral("msg"), QStringLiteral("err")}, this);
    connect(messages_, &QuelboScriptMessageChannel::messageReceived, this, &QuelboAceSelfTestPage::handleScriptMessage);
    loadAceTest();
}

void QuelboAceSelfTestPage::loadAceTest()
{
    if (!QuelboAppFolders::aceFolderURL)
        return;
    const QUrl page = QUrl::fromLocalFile(QDir(QuelboAppFolders::aceFolderURL->toLocalFile()).filePath(QStringLiteral("ace_test.html")));
    // The address is worked out now and captured by value, so a later change of the folder does
    // not affect this load.
    QTimer::singleShot(0, this, [self = QPointer(this), page] {
        if (self)
            loadLocalPage(self->testWebView(), page);
    });
}

void QuelboAceSelfTestPage::handleScriptMessage(const QString &name, const QVariant &body)
{
    // A message whose body is not of the type expected for its name is dropped silently.
    if (name == QLatin1String("log") && body.typeId() == QMetaType::QString) {
        ALog(quelboEditorWebLog()).debug(QStringLiteral("WKTESTLOG ") + body.toString());
    } else if (name == QLatin1String("err") && body.typeId() == QMetaType::QString) {
        ALog(quelboEditorWebLog()).error(QStringLiteral("WKTESTERR ") + body.toString());
    } else if (name == QLatin1String("msg") && body.typeId() == QMetaType::QVariantMap) {
        if (body.toMap().contains(QStringLiteral("doc_test_ready")))
            Q_EMIT testPageReady();
    }
}
