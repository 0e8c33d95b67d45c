#pragma once

#include "libs/view_helpers/QuelboViewHost.h"

#include <QPointer>
#include <QVariant>

class QWebEngineView;
class QuelboScriptMessageChannel;

// Shows the editor self-test page and copies its log and error messages into
// the application log: a check that the editor's resources load and run in
// the application's web view.
class QuelboAceSelfTestPage : public QuelboViewHost {
    Q_OBJECT
public:
    explicit QuelboAceSelfTestPage(QObject *parent = nullptr);
    ~QuelboAceSelfTestPage() override;

    QWebEngineView *testWebView();
    // Loads "ace_test.html" from the editor folder on the next turn of the
    // event loop; nothing without the folder.
    void loadAceTest();

    void handleScriptMessage(const QString &name, const QVariant &body);

Q_SIGNALS:
    // The page said it is ready ("doc_test_ready").
    void testPageReady();

protected:
    void viewDidLoad() override;

private:
    QPointer<QWebEngineView> testView_;
    QPointer<QuelboScriptMessageChannel> messages_;
};
