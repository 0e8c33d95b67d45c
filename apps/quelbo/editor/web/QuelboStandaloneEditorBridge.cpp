#include "QuelboStandaloneEditorBridge.h"

#include "QuelboAceDocumentPayload.h"
#include "QuelboAceDiagnosticsPayload.h"
#include "QuelboAceLanguageFeaturesPayload.h"
#include "QuelboStandaloneEditorWindow.h"
#include "QuelboACEAppearance.h"
#include "QuelboACEPageText.h"
#include "QuelboScriptMessageChannel.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"

#include <QFile>
#include <QJsonObject>
#include <QTimer>
#include <QWebEngineView>

#include <cmath>

namespace {

using Reply = KelFSAceEditorJSConnector::Reply;

QFuture<Reply> ready(const Reply &reply) { return QtFuture::makeReadyFuture(reply); }

std::optional<QString> text(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
}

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

KelFSAceEditorJSConnector::KelFSAceEditorJSConnector(QObject *parent) : QObject(parent) {}

KelFSAceEditorJSConnector::~KelFSAceEditorJSConnector()
{
    if (messages_)
        messages_->removeAllHandlers();
}

void KelFSAceEditorJSConnector::connectWebView(QWebEngineView *view)
{
    if (!guiDelegate_) {
        ALog().xwarning(QStringLiteral("no gui_delegatex"));
        return;
    }
    web_view = view;
    messages_ = new QuelboScriptMessageChannel(view->page(),
                                               {QStringLiteral("scriptlog"), QStringLiteral("log"), QStringLiteral("msg"), QStringLiteral("err")},
                                               this);
    connect(messages_, &QuelboScriptMessageChannel::messageReceived, this, &KelFSAceEditorJSConnector::handleScriptMessage);
}

QuelboProjectStore &KelFSAceEditorJSConnector::store() const
{
    QuelboProjectStore *own = guiDelegate_ ? guiDelegate_->projectStore() : nullptr;
    return own ? *own : QuelboProjectStore::shared();
}

void KelFSAceEditorJSConnector::presentError(const QString &message) const
{
    if (editor_controller)
        editor_controller->presentError(message);
}

// ---- page calls ----------------------------------------------------------------

QFuture<Reply> KelFSAceEditorJSConnector::run(const QString &script)
{
    if (!web_view) {
        ALog().xwarning(QStringLiteral("run_editor_js missing wk"));
        return ready(std::nullopt);
    }
    return wk_run_editor_js(web_view, script);
}

QFuture<Reply> KelFSAceEditorJSConnector::toggle_comment() { return run(QStringLiteral("main.toggle_comment()")); }
QFuture<Reply> KelFSAceEditorJSConnector::duplicate_line() { return run(QStringLiteral("main.duplicate_line()")); }
QFuture<Reply> KelFSAceEditorJSConnector::move_lines_up() { return run(QStringLiteral("main.move_lines_up()")); }
QFuture<Reply> KelFSAceEditorJSConnector::move_lines_down() { return run(QStringLiteral("main.move_lines_down()")); }

QFuture<Reply> KelFSAceEditorJSConnector::run_command(const QString &name)
{
    return run(QStringLiteral("main.run_commandx('") + name + QStringLiteral("')"));
}

void KelFSAceEditorJSConnector::run_commandx(const QString &name) { run_command(name); }

namespace {
// The settings the page gets: a copy whose theme is the settings' own
// preference for the appearance; the shared settings stay as they are.
QString pageSettings(bool dark)
{
    const DOVPrefDataModel &shared = DOVPreferenceWrapper::shared().settings();
    const QString theme = dark ? shared.theme_pref.theme_css_dark : shared.theme_pref.theme_css_light;
    return QString::fromLatin1(QuelboACEAppearance::settingsForPage(shared, dark, theme).toOrderedJson().toBase64());
}
} // namespace

QFuture<Reply> KelFSAceEditorJSConnector::new_aces_editor_session(const KelACEContentModel &content)
{
    if (!editor_controller)
        return ready(std::nullopt);
    return run(QStringLiteral("main.new_aces_editor_session('") + QuelboACEPageText::recordArgument(content.toJson())
               + QStringLiteral("','") + pageSettings(editor_controller->isDarkAppearance()) + QStringLiteral("')"));
}

QFuture<Reply> KelFSAceEditorJSConnector::update_editorx()
{
    if (!editor_controller)
        return ready(std::nullopt);
    return run(QStringLiteral("main.update_editorx('") + pageSettings(editor_controller->isDarkAppearance()) + QStringLiteral("')"))
        .then(this, [this](const Reply &reply) {
            // A page error stops here; a missing view goes on (and logs again).
            return reply ? set_project_language_intelligence() : ready(reply);
        })
        .unwrap();
}

QFuture<Reply> KelFSAceEditorJSConnector::set_project_language_intelligence()
{
    QuelboProjectStore &projectStore = store();
    const std::optional<QString> root = projectStore.projectRootURL();
    // This host counts only the project's own language server.
    return KelACEProjectLanguageIntelligencePayload::gather(QuelboExternalHelperClient::shared(), projectStore,
                                                            root ? std::optional(QUrl::fromLocalFile(*root)) : std::nullopt,
                                                            false, this)
        .then(this, [this](const std::optional<KelACEProjectLanguageIntelligencePayload> &payload) {
            if (!payload)
                return ready(std::nullopt);
            return run(QStringLiteral("main.set_project_language_intelligence('") + QuelboACEPageText::recordArgument(payload->toJson())
                       + QStringLiteral("')"));
        })
        .unwrap();
}

QFuture<Reply> KelFSAceEditorJSConnector::set_project_diagnostics(const QList<QuelboProjectDiagnostic> &diagnostics)
{
    const KelACEProjectDiagnosticsPayload payload{diagnostics};
    return run(QStringLiteral("main.set_project_diagnostics('") + QuelboACEPageText::recordArgument(payload.toJson())
               + QStringLiteral("')"));
}

QFuture<void> KelFSAceEditorJSConnector::load_file_contents()
{
    const std::optional<QUrl> url = guiDelegate_ ? guiDelegate_->fileURLToShow() : std::nullopt;
    if (!url)
        return QtFuture::makeReadyFuture();
    auto fail = [this](const QString &description) {
        ALog().xerror(QStringLiteral("load_file_contents ") + description);
        presentError(description);
    };
    QFile file(url->toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        fail(file.errorString());
        return QtFuture::makeReadyFuture();
    }
    const auto contents = QuelboACEPageText::decodeFile(file.readAll());
    if (!contents)
        return QtFuture::makeReadyFuture();
    const KelACEContentModel content = KelACEContentModel::forFile(*url, *contents);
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
    return new_aces_editor_session(content)
        .then(this, [this](const Reply &reply) {
            if (reply)
                js_ace_loaded = true;
            return reply;
        })
        .then(this, step([this] { return set_project_language_intelligence(); }))
        .unwrap()
        .then(this, step([this, diagnostics] { return set_project_diagnostics(diagnostics); }))
        .unwrap()
        .then(this, [this, fail](const Reply &reply) {
            if (!reply) {
                fail(reply.error().description);
                return;
            }
            if (guiDelegate_) {
                guiDelegate_->sendContentToPreview();
                guiDelegate_->fileLoadingDidEnd();
            }
        });
}

// ---- messages ----------------------------------------------------------------------

void KelFSAceEditorJSConnector::handleScriptMessage(const QString &name, const QVariant &body)
{
    const QPointer<KelFSAceEditorJSConnector> self(this);
    if (name == QLatin1String("msg") && isMap(body)) {
        const QVariantMap events = body.toMap();
        if (events.contains(QStringLiteral("doc_ready"))) {
            ALog().xbase(QStringLiteral("ready"));
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->load_file_contents();
            });
        } else if (isMap(events.value(QStringLiteral("long_press_menu")))
                   || isMap(events.value(QStringLiteral("double_tap_menu")))) {
            // Menus of touch screens: nothing to show here.
        } else if (isMap(events.value(QStringLiteral("editor_status")))) {
            const auto status = KelACEEditorStatus::fromJson(QJsonObject::fromVariantMap(events.value(QStringLiteral("editor_status")).toMap()));
            if (status && editor_controller && editor_controller->editorStatusDidChange)
                editor_controller->editorStatusDidChange(*status);
        } else if (isMap(events.value(QStringLiteral("project_language_request")))) {
            const QVariantMap request = events.value(QStringLiteral("project_language_request")).toMap();
            const QString feature = text(request, QStringLiteral("feature")).value_or(QString());
            const QString filePath = text(request, QStringLiteral("filePath")).value_or(QString());
            const qint64 line = whole(request, QStringLiteral("line")), column = whole(request, QStringLiteral("column"));
            const auto newName = text(request, QStringLiteral("newName")), requestID = text(request, QStringLiteral("requestID"));
            const auto encoded = text(request, QStringLiteral("content"));
            const std::optional<QString> content = encoded ? QuelboACEPageText::decodeBase64Text(*encoded) : std::nullopt;
            QTimer::singleShot(0, this, [self, feature, filePath, line, column, content, newName, requestID] {
                if (self && self->guiDelegate_)
                    self->guiDelegate_->projectLanguageRequest(feature, filePath, line, column, content, newName, requestID);
            });
        }
    }
    if (name == QLatin1String("msg") && isMap(body) && body.toMap().contains(QStringLiteral("requestPreferences")))
        return;
    if (name == QLatin1String("log") && body.typeId() == QMetaType::QString) {
        ALog().xdebug(QStringLiteral("WKLOG ") + body.toString());
        return;
    }
    if (name == QLatin1String("err") && body.typeId() == QMetaType::QString) {
        ALog().xerror(QStringLiteral("WKERR ") + body.toString());
        return;
    }
    if (!isMap(body))
        return;
    const QVariantMap events = body.toMap();
    if (events.contains(QStringLiteral("session_info")))
        return;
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
