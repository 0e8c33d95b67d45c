#include "QuelboPageScripts.h"

#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>
#include <utility>

// The page-script library's own lines.
Q_LOGGING_CATEGORY(quelboFoundationWebLog, "quelbo.foundation_web")

namespace {

// Runs `work` on the main thread: at once when already there.
template <typename Work>
void onMainThread(Work &&work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, std::forward<Work>(work), Qt::QueuedConnection);
}

// Keeps a local page's file requests inside the page's own folder.
class QuelboLocalFolderGuard : public QWebEngineUrlRequestInterceptor {
public:
    QuelboLocalFolderGuard(const QString &folder, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , folder_(folder)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile())
            return;
        if (!inside(url.toLocalFile()))
            info.block(true);
    }

private:
    // A sibling "/a/p2" is not inside "/a/p" and a link cannot lead outside.
    bool inside(const QString &path) const { return QuelboPathContainment::isInside(path, folder_); }

    QString folder_;
};

// For a page whose content policy forbids eval: the script runs as the
// page's own program inside a try statement, whose completion value is the
// script's, or the marker the catch leaves. A script that does not parse runs
// nothing, so a token the finally clause sets tells "undefined" from "never
// ran". Declarations with let, const or class stay inside the try block there.
template <typename Settle, typename Fail>
void runWithoutEval(QPointer<QWebEngineView> view, const QString &script, Settle settle, Fail fail)
{
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const QString marker = QStringLiteral("__quelboScriptError_") + token;
    const QString ran = QStringLiteral("__quelboScriptRan_") + token;
    const QString wrapped = QStringLiteral("try{\n%1\n}catch(e){({%2:String(e)})}finally{window.%3=true}")
                                .arg(script, marker, ran);
    view->page()->runJavaScript(wrapped, [view, marker, ran, settle, fail](const QVariant &value) {
        const QVariantMap map = value.toMap();
        if (map.contains(marker)) {
            fail(map.value(marker).toString());
            return;
        }
        if (!view) {
            settle(value);
            return;
        }
        const QString check = QStringLiteral("(function(){var r=window.%1===true;delete window.%1;return r;})()").arg(ran);
        view->page()->runJavaScript(check, [value, settle, fail](const QVariant &didRun) {
            if (didRun.toBool())
                settle(value);
            else
                fail(QStringLiteral("the page did not run the script"));
        });
    });
}

} // namespace

QString pageScriptCommandName(const QString &script)
{
    static const QRegularExpression name(QStringLiteral("^\\s*([A-Za-z_$][\\w$]*(?:\\.[A-Za-z_$][\\w$]*)*)"));
    const QRegularExpressionMatch match = name.match(script);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("script");
}

int &pageScriptTimeLimitMs()
{
    static int limit = 20000;
    return limit;
}

QFuture<std::expected<std::optional<QVariant>, QuelboPageScriptError>> runPageScript(QWebEngineView *view, const QString &script)
{
    using Result = std::expected<std::optional<QVariant>, QuelboPageScriptError>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QPointer<QWebEngineView> weak(view);
    onMainThread([promise, weak, script] {
        if (!weak) {
            ALog(quelboFoundationWebLog()).warning(QStringLiteral("wk_run_editor_js_missing_webview"));
            promise->addResult(Result(std::nullopt));
            promise->finish();
            return;
        }
        // The page engine reports no script errors of its own: the script runs
        // inside a guard that hands back either its value or the exception.
        const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{script}).toJson(QJsonDocument::Compact));
        const QString guarded = QStringLiteral(
                                    "(function(){var s=%1[0];try{var v=(0,eval)(s);"
                                    "return {ok:true,value:(v===undefined?null:v),undef:(v===undefined)};}"
                                    "catch(e){if(e instanceof EvalError&&/Content Security Policy|unsafe-eval/.test(String(e)))"
                                    "return {blocked:true};return {ok:false,error:String(e)};}})()")
                                    .arg(literal);
        const QString command = pageScriptCommandName(script);
        const qsizetype length = script.size();
        // A page that hangs or whose renderer died never answers: the call
        // ends with an error after a while, and a late answer is dropped.
        auto settled = std::make_shared<bool>(false);
        auto settle = [promise, settled](const QVariant &value) {
            if (std::exchange(*settled, true))
                return;
            const bool none = !value.isValid() || value.isNull();
            promise->addResult(Result(none ? std::nullopt : std::optional<QVariant>(value)));
            promise->finish();
        };
        auto fail = [promise, settled, command, length](QString description) {
            if (std::exchange(*settled, true))
                return;
            ALog(quelboFoundationWebLog()).error(QStringLiteral("run_editor_js ") + command + QStringLiteral(" (") + QString::number(length)
                          + QStringLiteral(" characters) ") + description);
            promise->addResult(Result(std::unexpected(QuelboPageScriptError{std::move(description)})));
            promise->finish();
        };
        QTimer::singleShot(pageScriptTimeLimitMs(), QCoreApplication::instance(), [fail] { fail(QStringLiteral("the page did not answer in time")); });
        weak->page()->runJavaScript(guarded, [weak, script, settle, fail](const QVariant &reply) {
            const QVariantMap map = reply.toMap();
            if (map.value(QStringLiteral("blocked")).toBool()) {
                if (!weak) {
                    settle(QVariant());
                    return;
                }
                runWithoutEval(weak, script, settle, fail);
                return;
            }
            if (map.value(QStringLiteral("ok")).toBool()) {
                settle(map.value(QStringLiteral("undef")).toBool() ? QVariant() : map.value(QStringLiteral("value")));
                return;
            }
            fail(reply.isValid() ? map.value(QStringLiteral("error")).toString()
                                 : QStringLiteral("the page did not run the script"));
        });
    });
    return future;
}

namespace {

// The engine reads the caret's blink rate from the desktop's once, when it
// makes a page's contents, and blinks the caret of a focused field by itself:
// an invisible caret still wakes the page's renderer and the compositor twice
// a second for as long as the window stays open. While this lives, pages made
// get a rate of zero; nothing else reads the rate in between.
class EngineCaretBlinkOff {
public:
    explicit EngineCaretBlinkOff(bool off)
        : hints_(off ? QGuiApplication::styleHints() : nullptr)
    {
        if (!hints_)
            return;
        desktopRate_ = hints_->cursorFlashTime();
        hints_->setCursorFlashTime(0);
    }
    ~EngineCaretBlinkOff()
    {
        if (hints_)
            hints_->setCursorFlashTime(desktopRate_);
    }
    EngineCaretBlinkOff(const EngineCaretBlinkOff &) = delete;
    EngineCaretBlinkOff &operator=(const EngineCaretBlinkOff &) = delete;

private:
    QStyleHints *hints_;
    int desktopRate_ = 0;
};

} // namespace

QFuture<bool> loadLocalPage(QWebEngineView *view, const std::optional<QUrl> &fileURL, QuelboPageCaret caret)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    QPointer<QWebEngineView> weak(view);
    onMainThread([promise, weak, fileURL, caret] {
        if (!fileURL || !weak) {
            promise->addResult(false);
            promise->finish();
            return;
        }
        QWebEngineView *target = weak.data();
        const EngineCaretBlinkOff blinkOff(caret == QuelboPageCaret::drawnByPage);
        target->stop();
        const QString folder = QFileInfo(fileURL->toLocalFile()).absolutePath();
        QWebEnginePage *page = target->page();
        // One guard per page, replaced with each local load.
        const auto oldGuards = page->findChildren<QuelboLocalFolderGuard *>(QString(), Qt::FindDirectChildrenOnly);
        auto *guard = new QuelboLocalFolderGuard(folder, page);
        page->setUrlRequestInterceptor(guard);
        qDeleteAll(oldGuards);
        target->load(*fileURL);
        promise->addResult(true);
        promise->finish();
    });
    return future;
}

void afterNextPageFrame(QWebEngineView *view, std::function<void()> done)
{
    struct Wait {
        QPointer<QWebEngineView> view;
        QString flag;
        std::function<void()> done;
        bool asking = false;
        bool finished = false;
        int asks = 0;
    };
    static int calls = 0;
    auto wait = std::make_shared<Wait>(Wait{view, QStringLiteral("__quelboFrameDrawn_") + QString::number(++calls), std::move(done)});
    view->page()->runJavaScript(
        QStringLiteral("window.%1=false;requestAnimationFrame(()=>requestAnimationFrame(()=>{window.%1=true;}))").arg(wait->flag));
    // The page cannot call back by itself: it is asked every few milliseconds,
    // for at most two seconds. A page that is not on screen draws no frame,
    // and asking on would keep the timer running for ever.
    auto *poll = new QTimer(view);
    poll->setInterval(4);
    QObject::connect(poll, &QTimer::timeout, poll, [wait, poll] {
        if (wait->finished || !wait->view)
            return;
        if (++wait->asks > 500) {
            wait->finished = true;
            poll->deleteLater();
            return;
        }
        if (wait->asking)
            return;
        wait->asking = true;
        wait->view->page()->runJavaScript(QStringLiteral("window.%1").arg(wait->flag), [wait, poll = QPointer(poll)](const QVariant &drawn) {
            wait->asking = false;
            if (wait->finished || !wait->view || !drawn.toBool())
                return;
            wait->finished = true;
            if (poll)
                poll->deleteLater();
            wait->view->page()->runJavaScript(QStringLiteral("delete window.%1").arg(wait->flag));
            wait->done();
        });
    });
    poll->start();
}
