#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

class QWebEnginePage;
class QWebChannel;

// Gives a page `window.webkit.messageHandlers.NAME.postMessage(body)` for the
// named handlers, carried over a web channel, so pages speak the same message
// protocol on every platform. Messages posted before the channel is up are
// queued by the page and arrive in order. A body arrives as the channel
// converts it: text, number, boolean, a map or a list.
class QuelboScriptMessageChannel : public QObject {
    Q_OBJECT
public:
    // Installs the shim into every document the page loads from now on.
    QuelboScriptMessageChannel(QWebEnginePage *page, const QStringList &handlerNames, QObject *parent = nullptr);
    ~QuelboScriptMessageChannel() override;

    // Stops delivering; the page keeps posting into nothing.
    void removeAllHandlers();

    // Run in a document that loaded without the shim, once the shim is put in
    // after the load: the page's way of announcing again what it posted into
    // nothing while it had no handlers.
    void setLateInstallScript(const QString &script) { lateInstallScript_ = script; }

    // Called by the page through the channel.
    Q_INVOKABLE void postMessage(const QString &name, const QVariant &body);

Q_SIGNALS:
    void messageReceived(const QString &name, const QVariant &body);

private:
    void installIfMissing();

    QWebEnginePage *page_;
    QString source_;
    QString lateInstallScript_;
    QWebChannel *channel_;
    QStringList names_;
    bool delivering_ = true;
};
