/*
 * Carries the traffic between the editor page in a web view and its native host, the gui delegate.
 * Incoming messages arrive through a script channel and are sorted by handler name and by the keys
 * of their map; host calls they lead to wait for the next turn of the event loop. Outgoing calls
 * are script texts evaluated in the page, answered by a future of the value or the error. The
 * page's doc_ready message starts the file load, which opens a session, sends the language
 * intelligence and the diagnostics, and then tells the host. The delegate must be set before the
 * view is connected, and the controller before a session can open.
 */
#include "QuelboStandaloneEditorBridge.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboAceDocumentPayload.h"
#include "QuelboAceDiagnosticsPayload.h"
#include "QuelboAceLanguageFeaturesPayload.h"
#include "QuelboStandaloneEditorWindow.h"
#include "QuelboACEAppearance.h"
#include "QuelboACEKeyRoutingWebView.h"
#include "QuelboACEPageText.h"
#include "QuelboScriptMessageChannel.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/editor/web/QuelboEditorWebLogging.h"

#include <QFile>
#include <QJsonObject>
#include <QTimer>
#include <QWebEngineView>

#include <cmath>

namespace {

using Reply = QuelboStandaloneEditorBridge::Reply;

// Wraps an answer known at once, so an early return has the same type as a page call. An empty
// optional passed here is a success without a value, not an error, and chained steps go on after
// it.
QFuture<Reply> ready(const Reply &reply) { return QtFuture::makeReadyFuture(reply); }

// Gives the value only when it is a string. A missing key gives nullopt, and so does a number,
// which is not converted to text.
std::optional<QString> text(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
}

// Reads a page number, which may arrive as a double or an integer, and cuts the fraction toward
// zero: 12.9 gives 12 and -3.7 gives -3. A missing key, a text such as "12", a boolean, NaN or an
// infinity gives 0, so a caller cannot tell these from a real 0.
qint64 whole(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    const auto type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong)
        return 0;
    const double number = value.toDouble();
    return std::isfinite(number) ? qint64(std::trunc(number)) : 0;
}

bool isMap(const QVariant &value) { return value.typeId() == QMetaType::QVariantMap; }

} // namespace

QuelboStandaloneEditorBridge::QuelboStandaloneEditorBridge(QObject *parent) : QObject(parent) {}

QuelboStandaloneEditorBridge::~QuelboStandaloneEditorBridge()
{
    // The channel is a child of this object and is deleted only after this body has run, so
    // delivery is stopped first to keep messages from reaching a half-destroyed bridge. The
    // pointer is null when no view was connected.
    if (messages_)
        messages_->removeAllHandlers();
}

void QuelboStandaloneEditorBridge::connectWebView(QWebEngineView *view)
{
    // Returning here leaves webView unassigned too, so later page calls find no view and answer
    // without a value.
    if (!guiDelegate_) {
        ALog(quelboEditorWebLog()).warning(QStringLiteral("no gui_delegatex"));
        return;
    }
    webView = view;
    // handleScriptMessage tells the handlers apart by these same strings, so a name changed here
    // must change there. A text body from scriptlog matches no branch there and is dropped.
    messages_ = new QuelboScriptMessageChannel(view->page(),
                                               {QStringLiteral("scriptlog"), QStringLiteral("log"), QStringLiteral("msg"), QStringLiteral("err")},
                                               this);
    connect(messages_, &QuelboScriptMessageChannel::messageReceived, this, &QuelboStandaloneEditorBridge::handleScriptMessage);
}

QuelboProjectStore &QuelboStandaloneEditorBridge::store() const
{
    // Looked up on each call, so a host that switches its store is followed. No host, or a host
    // without a store, means the shared one.
    QuelboProjectStore *own = guiDelegate_ ? guiDelegate_->projectStore() : nullptr;
    return own ? *own : QuelboProjectStore::shared();
}

void QuelboStandaloneEditorBridge::presentError(const QString &message) const
{
    if (editorController)
        editorController->presentError(message);
}

// ---- page calls ----------------------------------------------------------------

QFuture<Reply> QuelboStandaloneEditorBridge::run(const QString &script)
{
    // A missing view counts as a success without a value, so a chain of calls runs on past it and
    // logs this warning again at its next page call.
    if (!webView) {
        ALog(quelboEditorWebLog()).warning(QStringLiteral("run_editor_js missing wk"));
        return ready(std::nullopt);
    }
    return runPageScript(webView, script);
}

QFuture<Reply> QuelboStandaloneEditorBridge::toggleComment() { return run(QStringLiteral("main.toggle_comment()")); }
QFuture<Reply> QuelboStandaloneEditorBridge::duplicateLine() { return run(QStringLiteral("main.duplicate_line()")); }
QFuture<Reply> QuelboStandaloneEditorBridge::moveLinesUp() { return run(QStringLiteral("main.move_lines_up()")); }
QFuture<Reply> QuelboStandaloneEditorBridge::moveLinesDown() { return run(QStringLiteral("main.move_lines_down()")); }

QFuture<Reply> QuelboStandaloneEditorBridge::runCommand(const QString &name)
{
    return run(QStringLiteral("main.run_commandx('") + name + QStringLiteral("')"));
}

// Drops the reply, so a page error from the command goes unreported here.
void QuelboStandaloneEditorBridge::sendCommand(const QString &name) { runCommand(name); }

namespace {
// The settings the page gets: a copy whose theme is the settings' own
// preference for the appearance; the shared settings stay as they are.
QString pageSettings(bool dark)
{
    const QuelboEditorSettings &shared = QuelboEditorSettingsStore::shared().settings();
    const QString theme = dark ? shared.themePref.themeCssDark : shared.themePref.themeCssLight;
    // The Base64 alphabet has no quote, backslash or line break, so the JSON can stand between the
    // single quotes of a script as it is.
    return QString::fromLatin1(QuelboACEAppearance::settingsForPage(shared, dark, theme).toOrderedJson().toBase64());
}
} // namespace

QFuture<Reply> QuelboStandaloneEditorBridge::newAcesEditorSession(const QuelboAceDocumentPayload &content)
{
    // The controller decides between dark and light, so without it no settings can be built and no
    // session is opened.
    if (!editorController)
        return ready(std::nullopt);
    return run(QStringLiteral("main.new_aces_editor_session('") + QuelboACEPageText::recordArgument(content.toJson())
               + QStringLiteral("','") + pageSettings(editorController->isDarkAppearance()) + QStringLiteral("')"));
}

QFuture<Reply> QuelboStandaloneEditorBridge::updateEditor()
{
    if (!editorController)
        return ready(std::nullopt);
    // The language intelligence follows only once the page has taken the settings. The
    // continuation returns a future itself, so unwrap flattens the nested result into one that
    // ends with the second call.
    return run(QStringLiteral("main.update_editorx('") + pageSettings(editorController->isDarkAppearance()) + QStringLiteral("')"))
        .then(this, [this](const Reply &reply) {
            // A page error stops here; a missing view goes on (and logs again).
            return reply ? setProjectLanguageIntelligence() : ready(reply);
        })
        .unwrap();
}

// Gathers the payload asynchronously, then hands it to the page. The continuation is bound to this
// object, so it is dropped if the bridge is destroyed while the gathering runs.
QFuture<Reply> QuelboStandaloneEditorBridge::setProjectLanguageIntelligence()
{
    QuelboProjectStore &projectStore = store();
    const std::optional<QString> root = projectStore.projectRootURL();
    // This host counts only the project's own language server.
    return QuelboAceLanguageFeaturesPayload::gather(language_, projectStore,
                                                            root ? std::optional(QUrl::fromLocalFile(*root)) : std::nullopt,
                                                            false, this)
        .then(this, [this](const std::optional<QuelboAceLanguageFeaturesPayload> &payload) {
            // Without a payload the page is not called, and the caller sees a success without a
            // value.
            if (!payload)
                return ready(std::nullopt);
            return run(QStringLiteral("main.set_project_language_intelligence('") + QuelboACEPageText::recordArgument(payload->toJson())
                       + QStringLiteral("')"));
        })
        .unwrap();
}

// An empty list is sent as well, which is what loadFileContents does when there is no last task
// result.
QFuture<Reply> QuelboStandaloneEditorBridge::setProjectDiagnostics(const QList<QuelboProjectDiagnostic> &diagnostics)
{
    const QuelboAceDiagnosticsPayload payload{diagnostics};
    return run(QStringLiteral("main.set_project_diagnostics('") + QuelboACEPageText::recordArgument(payload.toJson())
               + QStringLiteral("')"));
}

// Reads and decodes the file at once, then runs the page calls as a chain of futures. With no host
// or no URL the returned future is already finished.
QFuture<void> QuelboStandaloneEditorBridge::loadFileContents()
{
    const std::optional<QUrl> url = guiDelegate_ ? guiDelegate_->fileURLToShow() : std::nullopt;
    if (!url)
        return QtFuture::makeReadyFuture();
    // Copied into the continuations below, which run after this function has returned.
    auto fail = [this](const QString &description) {
        ALog(quelboEditorWebLog()).error(QStringLiteral("load_file_contents ") + description);
        presentError(description);
    };
    const auto bytes = QuelboRegularFile::readAll(url->toLocalFile());
    if (!bytes) {
        fail(bytes.error());
        return QtFuture::makeReadyFuture();
    }
    const auto contents = QuelboACEPageText::decodeFile(*bytes);
    if (!contents)
        return QtFuture::makeReadyFuture();
    const QuelboAceDocumentPayload content = QuelboAceDocumentPayload::forFile(*url, *contents);
    // Taken before the first page call, so the diagnostics sent at the end are those from the
    // start of the load, even if a task finishes meanwhile.
    const auto lastResult = store().project.lastTaskResult;
    const QList<QuelboProjectDiagnostic> diagnostics =
        lastResult && lastResult->diagnostics ? *lastResult->diagnostics : QList<QuelboProjectDiagnostic>();

    // Each step waits for the one before; the first page error ends the load.
    auto step = [this, fail](std::function<QFuture<Reply>()> next) {
        return [this, fail, next](const Reply &reply) -> QFuture<Reply> {
            if (!reply) {
                fail(reply.error().description);
                return ready(reply);
            }
            return next();
        };
    };
    return newAcesEditorSession(content)
        .then(this, [this](const Reply &reply) {
            // Set as soon as the session call succeeds, before the other two steps; a failure in
            // one of those leaves it true.
            if (reply)
                jsAceLoaded = true;
            return reply;
        })
        .then(this, step([this] { return setProjectLanguageIntelligence(); }))
        .unwrap()
        .then(this, step([this, diagnostics] { return setProjectDiagnostics(diagnostics); }))
        .unwrap()
        .then(this, [this, fail](const Reply &reply) {
            if (!reply) {
                fail(reply.error().description);
                return;
            }
            // The host may have been destroyed while the page worked, so it is checked again after
            // the waits. The preview request goes out before the host hears that loading has
            // ended.
            if (guiDelegate_) {
                guiDelegate_->sendContentToPreview();
                guiDelegate_->fileLoadingDidEnd();
            }
        });
}

// ---- messages ----------------------------------------------------------------------

void QuelboStandaloneEditorBridge::handleScriptMessage(const QString &name, const QVariant &body)
{
    // Handling has two stages: first the keys of a msg map, then changed_content and
    // send_content_to_preview in a map from any handler. The first stage does not return, so one
    // msg map can act in both, for example with editor_status beside changed_content.
    const QPointer<QuelboStandaloneEditorBridge> self(this);
    if (name == QLatin1String("msg") && isMap(body)) {
        const QVariantMap events = body.toMap();
        if (events.contains(QStringLiteral("doc_ready"))) {
            ALog(quelboEditorWebLog()).base(QStringLiteral("ready"));
            // Sent before the load is queued, so the keymap script goes to the page ahead of the
            // new session.
            run(QuelboACEKeyRoutingWebView::pageKeymapScript());
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->loadFileContents();
            });
        } else if (isMap(events.value(QStringLiteral("long_press_menu")))
                   || isMap(events.value(QStringLiteral("double_tap_menu")))) {
            // Menus of touch screens: nothing to show here.
        } else if (isMap(events.value(QStringLiteral("editor_status")))) {
            // A status that cannot be parsed is dropped. The callback is tested too, because
            // calling an empty std::function throws.
            const auto status = QuelboEditorCaretStatus::fromJson(QJsonObject::fromVariantMap(events.value(QStringLiteral("editor_status")).toMap()));
            if (status && editorController && editorController->editorStatusDidChange)
                editorController->editorStatusDidChange(*status);
        } else if (isMap(events.value(QStringLiteral("project_language_request")))) {
            const QVariantMap request = events.value(QStringLiteral("project_language_request")).toMap();
            // Missing or mistyped fields become empty text here and 0 for line and column, while
            // newName, requestID and content stay nullopt, so the host can tell absent from empty.
            const QString feature = text(request, QStringLiteral("feature")).value_or(QString());
            const QString filePath = text(request, QStringLiteral("filePath")).value_or(QString());
            const qint64 line = whole(request, QStringLiteral("line")), column = whole(request, QStringLiteral("column"));
            const auto newName = text(request, QStringLiteral("newName")), requestID = text(request, QStringLiteral("requestID"));
            const auto encoded = text(request, QStringLiteral("content"));
            const std::optional<QString> content = encoded ? QuelboACEPageText::decodeBase64Text(*encoded) : std::nullopt;
            // The request is copied into the closure because the call waits until this message has
            // been handled. The host is reached through its weak pointer at that time, since it
            // may be gone by then.
            QTimer::singleShot(0, this, [self, feature, filePath, line, column, content, newName, requestID] {
                if (self && self->guiDelegate_)
                    self->guiDelegate_->projectLanguageRequest(feature, filePath, line, column, content, newName, requestID);
            });
        }
    }
    // Ends the handling early: a changed_content key in the same map is then ignored.
    if (name == QLatin1String("msg") && isMap(body) && body.toMap().contains(QStringLiteral("requestPreferences")))
        return;
    if (name == QLatin1String("log") && body.typeId() == QMetaType::QString) {
        ALog(quelboEditorWebLog()).debug(QStringLiteral("WKLOG ") + body.toString());
        return;
    }
    if (name == QLatin1String("err") && body.typeId() == QMetaType::QString) {
        ALog(quelboEditorWebLog()).error(QStringLiteral("WKERR ") + body.toString());
        return;
    }
    if (!isMap(body))
        return;
    const QVariantMap events = body.toMap();
    if (events.contains(QStringLiteral("session_info")))
        return;
    // The type is tested, not the value: false reports a change just as true does, while a number
    // or a text does not. When send_content_to_preview is present as well, only the change is
    // reported.
    if (events.value(QStringLiteral("changed_content")).typeId() == QMetaType::Bool) {
        QTimer::singleShot(0, this, [self] {
            if (self && self->guiDelegate_)
                self->guiDelegate_->contentDidChange();
        });
    } else if (isMap(events.value(QStringLiteral("send_content_to_preview")))) {
        QTimer::singleShot(0, this, [self] {
            if (self && self->guiDelegate_)
                self->guiDelegate_->sendContentToPreview();
        });
    }
}
