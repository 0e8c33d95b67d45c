// The web editor's project language features: the page asks, the Helper or
// the toolchain's language server answers, the answer is shown.
#include "QuelboACEEditorCoordinator.h"

#include "QuelboAceCompletionsPayload.h"
#include "QuelboAceLanguageFeaturesPayload.h"
#include "QuelboACEPageText.h"

#include "apps/quelbo/editor/common/QuelboReferencesPopup.h"
#include "apps/quelbo/editor/common/QuelboRenamePlan.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEngineView>

#include <cmath>

namespace {

using Result = std::expected<QuelboHelperWire::LanguageFeatureResult, QuelboACEEditorCoordinator::LanguageError>;

// Takes a number out of a page message without converting other types. A missing key, a string
// such as "12" or a boolean gives none, so each caller picks its own default.
std::optional<qint64> numberField(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    const auto type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong)
        return std::nullopt;
    const double number = value.toDouble();
    // NaN and the infinities have no integer value, so they must be turned away before the cast
    // below. The fraction is cut toward zero: 7.9 becomes 7 and -0.5 becomes 0.
    if (!std::isfinite(number))
        return std::nullopt;
    return qint64(std::trunc(number));
}

// Strict about the type as well: a number in the message gives none rather than its digits. An
// empty string is still a value here, distinct from a missing field.
std::optional<QString> textField(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt;
}

QString featureTitle(const QString &feature)
{
    if (feature == QLatin1String("definition"))
        return QStringLiteral("Go to Definition");
    if (feature == QLatin1String("references"))
        return QStringLiteral("Find References");
    if (feature == QLatin1String("rename"))
        return QStringLiteral("Rename Symbol");
    if (feature == QLatin1String("hover"))
        return QStringLiteral("Quick Documentation");
    // Completion ends up here too, under either spelling, as does a feature name the page left
    // out.
    return QStringLiteral("Language request");
}

QString trimmed(const QString &text) { return text.trimmed(); }

// Compares by the rename plan's key instead of the raw URLs, so that matching a file here agrees
// with the keys applyRename files its sessions under. An unset `a` matches nothing.
bool sameFile(const std::optional<QUrl> &a, const QUrl &b)
{
    return a && QuelboRenamePlan::key(*a) == QuelboRenamePlan::key(b);
}

} // namespace

// Freezes what the answer will need at the moment the message arrives: file, project, text, Helper
// state and interpreter. The answer comes later, when the selection may have moved on, so
// presentLanguageResult compares against `fileURL` from here. Gives none without a model or a
// selected file.
std::optional<QuelboACEEditorCoordinator::LanguageRequest>
QuelboACEEditorCoordinator::languageRequest(const QVariantMap &body, const QuelboEditorModelsRef &model)
{
    if (!model)
        return std::nullopt;
    const std::optional<QUrl> selected = model->tabs.selectedFileURL();
    if (!selected)
        return std::nullopt;
    LanguageRequest request;
    // A missing feature stays an empty name and the request is still formed. Missing or unusable
    // line and column become 0 in the same way, so later code must not take them for places the
    // page confirmed.
    request.feature = textField(body, QStringLiteral("feature")).value_or(QString());
    // The page and the language server spell this feature differently. The flag covers both
    // spellings, so later steps test the flag and not the name.
    request.isCompletion = request.feature == QLatin1String("completion") || request.feature == QLatin1String("completions");
    request.projectURL = model->projectURL;
    request.fileURL = *selected;
    request.line = numberField(body, QStringLiteral("line")).value_or(0);
    request.column = numberField(body, QStringLiteral("column")).value_or(0);
    // The text travels as Base64. Text that can't be decoded becomes an empty string, and without
    // the field `content` keeps its default.
    if (const auto content = textField(body, QStringLiteral("content")))
        request.content = QuelboACEPageText::decodeBase64Text(*content).value_or(QString());
    request.newName = textField(body, QStringLiteral("newName"));
    if (const auto oldName = textField(body, QStringLiteral("oldName")))
        request.renamedSymbol = QuelboACEPageText::decodeBase64Text(*oldName).value_or(QString());
    request.requestID = textField(body, QStringLiteral("requestID"));
    request.useHelper = model->helperStatus.state().helperAvailable;
    request.customInterpreterPath = model->projectStore.validatedCustomInterpreterPath();
    return request;
}

// Decides whether an answer is poor enough to ask the toolchain's server as well. For completion,
// a successful answer with an empty list counts as poor too; the other features follow the
// language service's own rule.
bool QuelboACEEditorCoordinator::needsToolchainFallback(const QString &feature, bool isCompletion, const LanguageFeatureResult &result)
{
    if (isCompletion)
        return !result.ok || result.completions.isEmpty();
    return QuelboLanguageService::needsToolchainFallback(feature, result);
}

// Puts the message together line by line: the feature's title, the reason, then the install hint
// when the toolchain's server was the one that failed. A Helper error has two lines, a toolchain
// error three.
QString QuelboACEEditorCoordinator::languageFailureMessage(const QString &feature, const LanguageError &error)
{
    QStringList lines{featureTitle(feature) + QStringLiteral(" could not be answered."), error.description};
    if (error.bundledServer)
        lines.append(QStringLiteral("Install pyright or basedpyright in the project environment, or install Quelbo Helper, "
                                    "to use project language features."));
    return lines.join(u'\n');
}

// Turns the service's plain error text into a LanguageError with `bundledServer` false, so a
// failure from this side carries no install hint. As `this` is the context, the continuation runs
// on the coordinator's thread and is dropped if the coordinator is destroyed.
QFuture<Result> QuelboACEEditorCoordinator::requestHelperLanguageFeature(const LanguageRequest &request)
{
    return QuelboFuture::then(language_->fetchHelper(request), this, [](const QuelboLanguageService::Result &reply) {
        return reply ? Result(*reply) : Result(std::unexpected(LanguageError{reply.error(), false}));
    });
}

QFuture<Result> QuelboACEEditorCoordinator::requestToolchainLanguageFeature(const LanguageRequest &request)
{
    // The page asks for "completions"; the language server knows "completion".
    QuelboLanguageService::Request asked = request;
    if (request.isCompletion)
        asked.feature = QStringLiteral("completion");
    return QuelboFuture::then(language_->fetchToolchain(asked), this, [](const QuelboLanguageService::Result &reply) {
        return reply ? Result(*reply) : Result(std::unexpected(LanguageError{reply.error(), true}));
    });
}

// Drives one request to its end: a rename is first rewritten as a reference search, an oversized
// document is refused, and otherwise the Helper or the toolchain is asked and `finish` shows the
// outcome. The paths that end here without asking emit languageRequestFinished themselves; the
// others leave that to the presenting methods.
QFuture<void> QuelboACEEditorCoordinator::runProjectLanguageRequest(const LanguageRequest &asked)
{
    // A rename asks for the symbol's references in the text as it is now
    // (unsaved typing included) and makes the edits itself.
    if (asked.feature == QLatin1String("rename") && !asked.renameTo) {
        // The new name is trimmed before it is checked, so " total " is treated as "total".
        const QString name = asked.newName.value_or(QString()).trimmed();
        if (!QuelboRenamePlan::isSymbolName(asked.renamedSymbol)) {
            return showProjectHover(QStringLiteral("Place the caret on a Python symbol to rename it."))
                .then(this, [this] { Q_EMIT languageRequestFinished(); });
        }
        // An unusable new name, or one equal to the old name, ends quietly: there is nothing to
        // change and no notice is shown.
        if (!QuelboRenamePlan::isSymbolName(name) || name == asked.renamedSymbol || !model_) {
            Q_EMIT languageRequestFinished();
            return QtFuture::makeReadyFuture();
        }
        // The copy goes through this same method with `renameTo` set, which keeps it from entering
        // this block a second time and later leads presentLanguageResult to applyRename.
        // `renamedSymbol` and `content` stay as the page sent them, since the edits are worked out
        // from them.
        LanguageRequest request = asked;
        request.feature = QStringLiteral("references");
        request.newName.reset();
        request.renameTo = name;
        // Noted before anything is sent. If the user types while the search runs, the revision no
        // longer matches and applyRename changes nothing.
        request.revision = model_->documents.editorRevision();
        return runProjectLanguageRequest(request);
    }
    const LanguageRequest &request = asked;
    // A document too large to serve is not sent anywhere: the user is told
    // why at the cursor. Completion is asked for as the user types, so its
    // refusal is told once for the file, and the page's own words complete.
    if (const auto refused = QuelboLanguageService::refusal(request)) {
        QFuture<void> told = QtFuture::makeReadyFuture();
        // The page is waiting under this request ID, so it gets an empty list before any notice is
        // shown.
        if (request.isCompletion && request.requestID)
            told = sendCompletions(request.requestID, {});
        const QString file = QuelboRenamePlan::key(request.fileURL);
        // One file is remembered, not a set. Completing in a, then b, then a again tells the
        // reason three times, while repeated typing in a tells it once. Other features are told
        // each time, because the user asked for them directly.
        if (!request.isCompletion || completionRefusalToldFor_ != file) {
            if (request.isCompletion)
                completionRefusalToldFor_ = file;
            told = told.then(this, [this, refused] { return showProjectHover(*refused); }).unwrap();
        }
        return told.then(this, [this] { Q_EMIT languageRequestFinished(); });
    }
    // Comes after the refusal, so a refused request never starts a note that nothing would end.
    const quint64 note = beginWaitingNote(request);
    // Both routes below end here. The request is captured by value because `request` refers to the
    // caller's object, which may be gone when the answer arrives. The note ends first, so that
    // hiding it can't also hide the notice the answer puts up.
    auto finish = [this, request, note](const Result &answer) -> QFuture<void> {
        endWaitingNote(note);
        if (!answer) {
            presentLanguageFailure(request, answer.error());
            return QtFuture::makeReadyFuture();
        }
        return presentLanguageResult(request, *answer);
    };
    if (!request.useHelper)
        return requestToolchainLanguageFeature(request).then(this, finish).unwrap();

    return requestHelperLanguageFeature(request)
        .then(this,
              [this, request](const Result &helper) -> QFuture<Result> {
                  // Any reply the Helper managed to give passes here, even one with `ok` false or
                  // an empty list; the next step judges its content.
                  if (helper)
                      return QtFuture::makeReadyFuture(helper);
                  return requestToolchainLanguageFeature(request); // the Helper's error is dropped
              })
        .unwrap()
        .then(this,
              [this, request](const Result &first) -> QFuture<Result> {
                  // An error, or an answer that is good enough, goes straight to `finish`.
                  if (!first || !needsToolchainFallback(request.feature, request.isCompletion, *first))
                      return QtFuture::makeReadyFuture(first);
                  // The second answer wins if it is usable. If the Helper found no completions and
                  // the toolchain returns five, the five are shown; if the toolchain fails or is
                  // empty too, the first answer stands and its own message is shown.
                  return requestToolchainLanguageFeature(request).then(this, [request, first](const Result &second) {
                      if (second && !needsToolchainFallback(request.feature, request.isCompletion, *second))
                          return second;
                      return first;
                  });
              })
        .unwrap()
        .then(this, finish)
        .unwrap();
}

// A failed completion stays silent, since it is asked for during typing and a notice each time
// would get in the way. Other features show the reason at the caret.
void QuelboACEEditorCoordinator::presentLanguageFailure(const LanguageRequest &request, const LanguageError &error)
{
    if (request.isCompletion) {
        // An empty list closes the page's pending request. The finished signal follows once the
        // script has run; without an ID there is nothing to answer, so it comes at once.
        if (request.requestID)
            sendCompletions(request.requestID, {}).then(this, [this] { Q_EMIT languageRequestFinished(); });
        else
            Q_EMIT languageRequestFinished();
        return;
    }
    showProjectHover(languageFailureMessage(request.feature, error)).then(this, [this] { Q_EMIT languageRequestFinished(); });
}

// None means the answer is shown in some other way, such as a jump or a list, or not at all. With
// `ok` false there is always a text, and presentLanguageResult relies on that when it dereferences
// the result without a check.
std::optional<QString> QuelboACEEditorCoordinator::languageResultText(const LanguageRequest &request, const LanguageFeatureResult &result)
{
    if (!result.ok)
        return result.stderrText.isEmpty() ? QStringLiteral("No language result was returned.") : result.stderrText;
    const QString &feature = request.feature;
    if (feature == QLatin1String("hover")) {
        // Documentation made up of blanks counts as none, so the popup is never drawn empty.
        const QString text = result.hover ? trimmed(*result.hover) : QString();
        return text.isEmpty() ? QStringLiteral("No documentation found.") : text;
    }
    if (feature == QLatin1String("definition"))
        return result.definitions.isEmpty() ? std::optional<QString>(QStringLiteral("No definition found.")) : std::nullopt;
    if (feature == QLatin1String("references"))
        return result.references.isEmpty() ? std::optional<QString>(QStringLiteral("No references found.")) : std::nullopt;
    return std::nullopt;
}

// Picks the way an answer is shown and emits languageRequestFinished after it. The order of the
// checks matters: completions go back by request ID and a rename makes its own staleness check, so
// both are handled before the test on the selected file.
QFuture<void> QuelboACEEditorCoordinator::presentLanguageResult(const LanguageRequest &request, const LanguageFeatureResult &result)
{
    // The guarded pointer lets the same lambda serve as a continuation and as the direct call
    // below.
    auto done = [self = QPointer(this)] {
        if (self)
            Q_EMIT self->languageRequestFinished();
    };
    if (request.isCompletion && request.requestID)
        return sendCompletions(request.requestID, result.completions).then(this, done);
    if (request.renameTo)
        return applyRename(request, result).then(this, done);
    const std::optional<QUrl> selected = model_ ? model_->tabs.selectedFileURL() : std::nullopt;
    // The user moved to another file while the answer was on its way. A hover or a jump would now
    // land in the wrong place, so the answer is dropped, but the request still counts as finished.
    if (!selected || QuelboTextUtil::standardizedFileUrl(*selected) != QuelboTextUtil::standardizedFileUrl(request.fileURL)) {
        done();
        return QtFuture::makeReadyFuture();
    }
    if (!result.ok)
        return showProjectHover(*languageResultText(request, result)).then(this, done);

    QFuture<void> shown = QtFuture::makeReadyFuture();
    if (request.feature == QLatin1String("definition") && !result.definitions.isEmpty()) {
        // With several definitions the first is opened and the rest are ignored. The line is
        // raised to at least 1, so a server's 0 opens the file at its top.
        const LanguageDefinition &first = result.definitions.first();
        if (model_)
            model_->tabs.openFile(QUrl::fromLocalFile(first.filePath), std::max<qint64>(1, first.line));
    } else if (request.feature == QLatin1String("definition")) {
        shown = showProjectHover(*languageResultText(request, result));
    } else if (request.feature == QLatin1String("references")) {
        shown = showReferences(result.references);
    } else if (const auto text = languageResultText(request, result)) {
        shown = showProjectHover(*text);
    }
    return shown.then(this, done);
}

// Works in three stages: check that the text is unchanged, ask the page for the texts of its kept
// sessions, then plan and apply the edits. Asking the page takes a round trip during which the
// user may type, which is why the check runs again before anything is written.
QFuture<void> QuelboACEEditorCoordinator::applyRename(const LanguageRequest &request, const LanguageFeatureResult &result)
{
    // The references were found in the text of the request: after an edit
    // or a switch of file they no longer say where the name stands.
    const auto current = [this, request] {
        // Four things must hold: a window model, a loaded document, the same file as in the
        // request, and the same editor revision. The revision alone wouldn't notice a switch of
        // file.
        return model_ && documentLoaded_ && sameFile(loadedURL, request.fileURL) && model_->documents.editorRevision() == request.revision;
    };
    if (!current()) {
        if (model_)
            model_->showError(QStringLiteral("Nothing was renamed: the file changed while the rename was prepared."));
        return QtFuture::makeReadyFuture();
    }
    if (!result.ok)
        return showProjectHover(*languageResultText(request, result));
    // The open files the rename changes besides the shown one: their kept
    // sessions in the page take the same edits.
    QHash<QString, QString> sessionOf; // by the plan's key of the file
    QJsonArray ids;
    for (const LanguageDefinition &reference : result.references) {
        const QUrl url = QUrl::fromLocalFile(reference.filePath);
        const auto id = pageSessions_.constFind(sessionKey(url));
        // Skips files the page keeps no session for, the shown file, and files already gathered.
        // With two references in an open a.py and one in the shown b.py, a.py's session is asked
        // for once and b.py's not at all.
        if (id == pageSessions_.constEnd() || sameFile(loadedURL, url) || sessionOf.contains(QuelboRenamePlan::key(url)))
            continue;
        sessionOf.insert(QuelboRenamePlan::key(url), *id);
        ids.append(*id);
    }
    // A JSON array is also a valid script literal, so the IDs go in as they are, with their
    // quoting done by the JSON writer. With no kept sessions the call is still made, with an empty
    // list.
    const QString script = QStringLiteral("main.session_texts(") + QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)) + u')';
    return evaluate(script)
        .then(this,
              [this, request, result, sessionOf, current](const QuelboEditorResult<QVariant> &texts) -> QFuture<void> {
                  // From here to the script call below, everything runs in one go on this thread.
                  // A `true` from `current()` also vouches for `model_`, which is dereferenced
                  // without a further test.
                  if (!texts || !current()) {
                      if (model_)
                          model_->showError(QStringLiteral("Nothing was renamed: the file changed while the rename was prepared."));
                      return QtFuture::makeReadyFuture();
                  }
                  const QVariantMap held = texts->toMap();
                  QuelboRenamePlan::Input input;
                  input.symbol = request.renamedSymbol;
                  input.newName = *request.renameTo;
                  input.projectURL = model_->projectURL;
                  input.shownURL = request.fileURL;
                  // The shown file is planned from the text sent with the request, not from the
                  // page. The revision check is what makes the two agree.
                  input.shownText = request.content;
                  input.shownReadOnly = !model_->documents.acceptsEdits(request.fileURL);
                  // Reaches `sessionOf` and `held` by reference, so it may be called only while
                  // this continuation runs. None for a key means the page gave no text for that
                  // file.
                  input.keptText = [&sessionOf, &held](const QString &key) -> std::optional<QString> {
                      const QVariant text = held.value(sessionOf.value(key));
                      return text.typeId() == QMetaType::QString ? std::optional<QString>(text.toString()) : std::nullopt;
                  };
                  const auto plan = QuelboRenamePlan::make(input, result.references);
                  if (!plan)
                      return showProjectHover(plan.error());
                  // The files first, all or none; the sessions change only after that.
                  if (const auto written = QuelboProjectReplace::apply(plan->files); !written)
                      return showProjectHover(QStringLiteral("Nothing was renamed. ") + written.error().description());
                  // Each edit becomes [location, length, replacement]. JSON numbers are doubles,
                  // which hold whole numbers exactly up to 2^53.
                  const auto editsJson = [](const QList<QuelboUndoEdit> &edits) {
                      QJsonArray list;
                      for (const QuelboUndoEdit &edit : edits)
                          list.append(QJsonArray{double(edit.range.location), double(edit.range.length), edit.replacement});
                      return list;
                  };
                  QJsonObject sessions;
                  // The plan files its edits under file keys while the page knows session IDs, so
                  // each key is translated back here. `shown` is left out of the record when the
                  // shown file has no edits.
                  for (const auto &[key, edits] : plan->keptEdits)
                      sessions.insert(sessionOf.value(key), editsJson(edits));
                  QJsonObject record{{QStringLiteral("sessions"), sessions}};
                  if (plan->shownEdits)
                      record.insert(QStringLiteral("shown"), editsJson(*plan->shownEdits));
                  // Taken before the script runs, because the plan lives only in this continuation
                  // while the notice appears in the next one.
                  const QString summary = plan->summary(input.newName);
                  return evaluate(QStringLiteral("main.apply_rename_edits('") + QuelboACEPageText::recordArgument(record) + QStringLiteral("')"))
                      .then(this, [this, summary](const QuelboEditorResult<QVariant> &) { return showProjectHover(summary); })
                      .unwrap();
              })
        .unwrap();
}

// Base64 contains no quotes, backslashes or line breaks, so any text fits inside the quoted script
// argument without escaping. The script's result is dropped: the future finishes even when the
// page reports an error.
QFuture<void> QuelboACEEditorCoordinator::showProjectHover(const QString &text)
{
    return evaluate(QStringLiteral("main.show_project_hover('") + QuelboTextUtil::base64EncodedUTF8(text) + QStringLiteral("')"))
        .then([](const auto &) {});
}

// Starts the note without showing it; the first tick does that, so an answer within a second
// leaves no flicker. The number returned must go to endWaitingNote.
quint64 QuelboACEEditorCoordinator::beginWaitingNote(const LanguageRequest &request)
{
    // The newest request is the one the user waits for.
    waitingNote_ = QuelboLanguageWaitingNote{++waitingNotes_, request.isCompletion ? QStringLiteral("completion") : request.feature,
                               request.projectURL.toLocalFile(), std::chrono::steady_clock::now(), false};
    if (!waitingTick_) {
        waitingTick_ = new QTimer(this);
        waitingTick_->setInterval(1000);
        connect(waitingTick_, &QTimer::timeout, this, &QuelboACEEditorCoordinator::updateWaitingNote);
    }
    // Starting a running timer sets it back, so the full second is counted from the newest
    // request.
    waitingTick_->start();
    return waitingNotes_;
}

void QuelboACEEditorCoordinator::updateWaitingNote()
{
    // Stops a timer that has no note left to serve.
    if (!waitingNote_) {
        waitingTick_->stop();
        return;
    }
    const QString text = waitingNote_->text();
    // The first tick opens the popup and later ones only refresh its text, which is why `shown` is
    // set after the call has been chosen.
    const QString call = waitingNote_->shown ? QStringLiteral("main.refresh_project_hover('") : QStringLiteral("main.show_project_hover('");
    evaluate(call + QuelboTextUtil::base64EncodedUTF8(text) + QStringLiteral("')"));
    waitingNote_->shown = true;
}

// Ends the note only for the request that owns it. If request 5 replaced request 4, the late
// answer to 4 does nothing here and 5's note goes on counting.
void QuelboACEEditorCoordinator::endWaitingNote(quint64 note)
{
    if (!waitingNote_ || waitingNote_->number != note)
        return;
    waitingTick_->stop();
    // The answer shows in its own way (a jump, a list, its own notice).
    if (waitingNote_->shown)
        evaluate(QStringLiteral("main.hide_project_hover()"));
    waitingNote_.reset();
}

// The request ID goes back with the list so the page can match it to its question. A failed script
// is not reported, as with the hover.
QFuture<void> QuelboACEEditorCoordinator::sendCompletions(const std::optional<QString> &requestID,
                                                          const QList<LanguageCompletion> &completions)
{
    const QuelboAceCompletionsPayload payload{requestID.value_or(QString()), completions};
    return evaluate(QStringLiteral("main.receive_project_language_completions('")
                    + QuelboACEPageText::recordArgument(payload.toJson()) + QStringLiteral("')"))
        .then([](const auto &) {});
}

// Where a popup should open: the caret's rectangle in the view's coordinates, or one pixel at the
// view's centre when the page gives nothing usable.
QFuture<QRect> QuelboACEEditorCoordinator::cursorAnchorRect()
{
    if (!webView_)
        return QtFuture::makeReadyFuture(QRect());
    return evaluate(QStringLiteral("main.cursor_client_rect()")).then(this, [this](const QuelboEditorResult<QVariant> &result) {
        // The view is looked up again because it may have been let go while the page was
        // answering; the bounds are then empty.
        const QRect bounds = webView_ ? webView_->rect() : QRect();
        const QRect fallback(bounds.center(), QSize(1, 1));
        if (!result || result->typeId() != QMetaType::QVariantMap)
            return fallback;
        const QVariantMap map = result->toMap();
        const auto x = numberField(map, QStringLiteral("x")), y = numberField(map, QStringLiteral("y")),
                   height = numberField(map, QStringLiteral("height"));
        if (!x || !y || !height)
            return fallback;
        // Widgets, like the page, count y from the top: no flip is needed.
        const QRect candidate(int(*x), int(*y), 1, int(std::max<qint64>(*height, 1)));
        // A caret scrolled out of sight would put the popup outside the view. In an 800 by 600
        // view, y -40 with height 18 misses it, so the centre (399, 299) is used; y -10 with
        // height 18 still overlaps and is kept.
        return candidate.intersects(bounds) ? candidate : fallback;
    });
}

// Opens the list beside the caret once the page has told where that is. The future finishes when
// the popup is up, not when the user has chosen.
QFuture<void> QuelboACEEditorCoordinator::showReferences(const QList<LanguageDefinition> &references)
{
    if (references.isEmpty())
        return showProjectHover(QStringLiteral("No references found."));
    if (!webView_)
        return QtFuture::makeReadyFuture();
    return cursorAnchorRect().then(this, [this, references](const QRect &anchor) {
        if (!webView_)
            return;
        // Closes the list of an earlier search first, so two are never left open side by side.
        if (referencesPopup)
            referencesPopup->close();
        QPointer<QuelboACEEditorCoordinator> self(this);
        // The popup can outlive this call, so its callback holds a guarded pointer and does
        // nothing once the coordinator is gone. The zero length sets a caret without selecting
        // text.
        auto *popover = QuelboReferencesPopup::present(
            webView_, anchor, references, [self](const QUrl &url, qint64 line, qint64 column) {
                if (self && self->model_)
                    self->model_->tabs.openFileSelecting(url, line, column, 0);
            });
        referencesPopup = popover;
    });
}

// Gathers the project's language state and sends it to the page if it differs from what was sent
// last. Does nothing without a model.
void QuelboACEEditorCoordinator::pushLanguageIntelligence()
{
    if (!model_)
        return;
    QuelboAceLanguageFeaturesPayload::gather(*language_, model_->projectStore, model_->projectURL, true, this)
        .then(this, [this](const std::optional<QuelboAceLanguageFeaturesPayload> &payload) {
            // The page keeps the state it was given last; only a change is sent.
            if (!payload || !documentReady || sentIntelligence_ == payload->toJson())
                return;
            // Recorded before the script runs and without waiting for its result, so an equal
            // state gathered meanwhile is not sent twice. While the page isn't ready nothing is
            // recorded, so a later push still sends the state.
            sentIntelligence_ = payload->toJson();
            evaluate(QStringLiteral("main.set_project_language_intelligence('") + QuelboACEPageText::recordArgument(*sentIntelligence_)
                     + QStringLiteral("')"));
        });
}
