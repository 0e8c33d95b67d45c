#include "QuelboAceSelfTestPage.h"

#include "QuelboScriptMessageChannel.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboPageScripts.h"
#include "libs/utilities/QuelboLog.h"

#include <QDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

KelFSAceTestBackendViewController::KelFSAceTestBackendViewController(QObject *parent)
    : KelNSViewController(parent)
{
}

KelFSAceTestBackendViewController::~KelFSAceTestBackendViewController()
{
    if (testView_ && !testView_->parent())
        delete testView_;
}

QWebEngineView *KelFSAceTestBackendViewController::test_wk()
{
    if (!testView_)
        testView_ = new QWebEngineView;
    return testView_;
}

void KelFSAceTestBackendViewController::viewDidLoad()
{
    QWebEngineView *web = test_wk();
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web);
    messages_ = new QuelboScriptMessageChannel(web->page(), {QStringLiteral("log"), QStringLiteral("msg"), QStringLiteral("err")}, this);
    connect(messages_, &QuelboScriptMessageChannel::messageReceived, this, &KelFSAceTestBackendViewController::handleScriptMessage);
    load_ace_test();
}

void KelFSAceTestBackendViewController::load_ace_test()
{
    if (!KelUrlUtility::aceFolderURL)
        return;
    const QUrl page = QUrl::fromLocalFile(QDir(KelUrlUtility::aceFolderURL->toLocalFile()).filePath(QStringLiteral("ace_test.html")));
    QTimer::singleShot(0, this, [self = QPointer(this), page] {
        if (self)
            wk_load_local_file(self->test_wk(), page);
    });
}

void KelFSAceTestBackendViewController::handleScriptMessage(const QString &name, const QVariant &body)
{
    if (name == QLatin1String("log") && body.typeId() == QMetaType::QString) {
        ALog().xdebug(QStringLiteral("WKTESTLOG ") + body.toString());
    } else if (name == QLatin1String("err") && body.typeId() == QMetaType::QString) {
        ALog().xerror(QStringLiteral("WKTESTERR ") + body.toString());
    } else if (name == QLatin1String("msg") && body.typeId() == QMetaType::QVariantMap) {
        if (body.toMap().contains(QStringLiteral("doc_test_ready")))
            Q_EMIT testPageReady();
    }
}
