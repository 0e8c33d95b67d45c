/*
 * Gives page scripts `window.webkit.messageHandlers` and turns their posts into a Qt signal. A
 * script injected into the page queues each post until the web channel connects, then calls
 * postMessage on this object, which emits messageReceived for the registered names. The
 * constructor sets up the channel and the script; after each successful load the page is checked
 * and given the script if it lacks it.
 */
#include "QuelboScriptMessageChannel.h"

#include "QuelboEditorWebLogging.h"
#include "libs/utilities/QuelboLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {
const QString kScriptName = QStringLiteral("quelbo-message-handlers");
const QString kObjectName = QStringLiteral("quelboMessages");

QString shimSource(const QStringList &names)
{
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    const QString namesJson = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
    // Only the shim goes through arg(), so percent signs in the channel library stay as they are.
    // Posts made before the channel connects wait in the queue and leave in order; an undefined
    // body is sent as null.
    return QString::fromUtf8(channelScript.readAll())
           + QStringLiteral(R"JS(
;(function () {
  'use strict';
  var queue = [];
  var target = null;
  function flush() {
    while (target && queue.length) {
      var message = queue.shift();
      target.postMessage(message[0], message[1]);
    }
  }
  var handlers = {};
  %1.forEach(function (name) {
    handlers[name] = {
      postMessage: function (body) {
        queue.push([name, body === undefined ? null : body]);
        flush();
      }
    };
  });
  window.webkit = Object.freeze({ messageHandlers: Object.freeze(handlers) });
  if (typeof qt !== 'undefined' && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      target = channel.objects.%2;
      flush();
    });
  }
})();
)JS")
               .arg(namesJson, kObjectName);
}
} // namespace

QuelboScriptMessageChannel::QuelboScriptMessageChannel(QWebEnginePage *page, const QStringList &handlerNames, QObject *parent)
    : QObject(parent)
    , page_(page)
    , channel_(new QWebChannel(this))
    , names_(handlerNames)
{
    // The shim looks this object up under the same name in `channel.objects`.
    channel_->registerObject(kObjectName, this);
    page->setWebChannel(channel_);
    QWebEngineScript script;
    script.setName(kScriptName);
    source_ = shimSource(handlerNames);
    script.setSourceCode(source_);
    // Runs before the page's own scripts, which may post at once, and in their world, since other
    // worlds do not see `window.webkit`.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    // A script left by an earlier channel on this page would install its own list of names.
    for (const QWebEngineScript &old : page->scripts().find(kScriptName))
        page->scripts().remove(old);
    page->scripts().insert(script);
    // A page made after another page's renderer was killed can load without
    // the page's scripts (seen with Qt 6.4): the document then never hears of
    // its handlers and posts into nothing. Such a document gets the shim
    // after its load.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            installIfMissing();
    });
}

void QuelboScriptMessageChannel::installIfMissing()
{
    // Both texts go in with one arg() call, so a "%2" inside the first is not replaced.
    const QString script = QStringLiteral("(function () {"
                                          "  if (window.webkit && window.webkit.messageHandlers) return false;"
                                          "  %1\n;"
                                          "  %2\n;"
                                          "  return true;"
                                          "})()")
                               .arg(source_, lateInstallScript_);
    // True means the handlers were absent and have just been installed.
    page_->runJavaScript(script, QWebEngineScript::MainWorld, [](const QVariant &installed) {
        if (installed.toBool())
            ALog(quelboEditorWebLog()).error(QStringLiteral("the page loaded without its message handlers; they were put in after the load"));
    });
}

QuelboScriptMessageChannel::~QuelboScriptMessageChannel() = default;

// The page keeps its handler objects; what they post from now on is dropped in postMessage.
void QuelboScriptMessageChannel::removeAllHandlers() { delivering_ = false; }

void QuelboScriptMessageChannel::postMessage(const QString &name, const QVariant &body)
{
    // The page can call this slot through the channel with any name, so the list is checked here
    // too.
    if (!delivering_ || !names_.contains(name))
        return;
    Q_EMIT messageReceived(name, body);
}
