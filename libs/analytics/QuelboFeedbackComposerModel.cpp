/*
 * Holds the editable state of a feedback message and drives its slow work, announcing state
 * changes through changed(). Edits funnel into contentDidChange(), which drops the held submission
 * so that the next send prepares a fresh one. Importing, pasting, previewing and sending return at
 * once while isBusy() is true, so these jobs do not overlap. File reading, preview writing and
 * submission preparation run on the feedback pool with copied values, and their continuations then
 * update the model.
 */
#include "QuelboFeedbackComposerModel.h"

#include "QuelboFeedbackClipboard.h"
#include "QuelboFeedbackAttachmentFile.h"
#include "QuelboAnalytics.h"
#include "QuelboAnalyticsFuture.h"

#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QString describe(QuelboFeedbackError::Kind kind) { return QuelboFeedbackError::make(kind).errorDescription(); }
}

// The client is held by reference and must outlive the model. The initial attachments are taken
// without a count check, so exceedsAttachmentLimit() can be true from the start.
QuelboFeedbackComposerModel::QuelboFeedbackComposerModel(QuelboAnalytics &client, const QString &initialText,
                                                       const Attachments &initialAttachments, bool,
                                                       const std::optional<QuelboFeedbackContext> &context, QObject *parent)
    : QObject(parent)
    , client_(client)
    , text_(initialText)
    , attachments_(initialAttachments)
    , hasDiagnosticLogs_(client.hasDiagnosticLogProvider())
    , context_(context)
    , pasteboardReader_([] { return QuelboFeedbackClipboard::attachments(QGuiApplication::clipboard()->mimeData()); })
    , previewRoot_(QDir::tempPath())
{
}

// The preview copy goes with the model.
QuelboFeedbackComposerModel::~QuelboFeedbackComposerModel() = default;

void QuelboFeedbackComposerModel::setText(const QString &text)
{
    // Writing the same text back must not count as an edit, since that would discard a submission
    // held for a retry.
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT changed();
    contentDidChange();
}

bool QuelboFeedbackComposerModel::isBusy() const
{
    return state_.kind == State::Kind::sending || isImporting_ || isPreparingPreview_;
}

int QuelboFeedbackComposerModel::remainingAttachmentSlots() const
{
    // The log takes one of the three places. The clamp covers initial attachments beyond the
    // limit: four of them without the log give 3 - 0 - 4 = -1, reported as 0.
    return std::max(0, maximumAttachments - (includeDiagnosticLogs_ ? 1 : 0) - int(attachments_.size()));
}

bool QuelboFeedbackComposerModel::exceedsAttachmentLimit() const
{
    // Tells an overfull list from a full one, for both of which remainingAttachmentSlots() gives
    // 0.
    return int(attachments_.size()) + (includeDiagnosticLogs_ ? 1 : 0) > maximumAttachments;
}

bool QuelboFeedbackComposerModel::canSend() const
{
    // Blankness is judged on the trimmed text, but the length is that of the untrimmed text in
    // UTF-16 code units, so a character outside the BMP counts as two.
    return !isBusy() && state_.kind != State::Kind::sent && !exceedsAttachmentLimit() && !text_.trimmed().isEmpty()
        && text_.size() <= maximumTextUnits;
}

void QuelboFeedbackComposerModel::setState(const State &state)
{
    state_ = state;
    Q_EMIT changed();
}

void QuelboFeedbackComposerModel::contentDidChange()
{
    if (state_.kind == State::Kind::sending)
        return;
    // Without this, send() would repeat the old content under its old request id. A sent state
    // survives the edit below, which keeps canSend() false.
    submission_.reset();
    if (state_.kind != State::Kind::sent)
        setState(State::editing());
}

void QuelboFeedbackComposerModel::setIncludeDiagnosticLogs(bool include)
{
    // The log needs a place of its own, so it cannot be switched on beside three attachments;
    // switching it off has no such condition.
    if (isBusy() || !hasDiagnosticLogs_ || (include && attachments_.size() > 2) || include == includeDiagnosticLogs_)
        return;
    includeDiagnosticLogs_ = include;
    Q_EMIT changed();
    contentDidChange();
}

void QuelboFeedbackComposerModel::removeAttachment(int position)
{
    if (isBusy() || position < 0 || position >= attachments_.size())
        return;
    attachments_.removeAt(position);
    Q_EMIT changed();
    contentDidChange();
}

QFuture<void> QuelboFeedbackComposerModel::send()
{
    if (!canSend())
        return QtFuture::makeReadyFuture();
    // Set before any work starts: it makes canSend() false, so a second call returns at once while
    // this one runs.
    setState(State::sending());
    // A held submission is sent again as it is (same request id); otherwise
    // one is prepared from the current content first, on a worker (it may
    // read the diagnostic log). The exchange itself runs on this thread's
    // event loop.
    using Prepared = QuelboAnalyticsResult<QuelboFeedbackSubmission>;
    // Carries the submission along with the reply, so that the last step can keep it even when
    // delivery fails.
    struct Outcome {
        std::optional<QuelboFeedbackSubmission> submission;
        QuelboAnalyticsResult<QuelboFeedbackReceipt> receipt;
    };
    // The worker gets the client pointer and copies of the content instead of the model, whose
    // text may change meanwhile.
    QuelboAnalytics *client = &client_;
    QFuture<Prepared> prepared = submission_
        ? QuelboAnalyticsFuture::ready(Prepared(*submission_))
        : QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::feedback), [client, text = text_, attachments = attachments_, logs = includeDiagnosticLogs_, context = context_] {
              return client->makeFeedbackSubmission(text, attachments, logs, context);
          });
    auto sent = QuelboAnalyticsFuture::chain(prepared, this, [this](const Prepared &made) {
        // A failed preparation leaves nothing to send again, so no submission is passed on.
        if (!made)
            return QuelboAnalyticsFuture::ready(Outcome{std::nullopt, std::unexpected(made.error())});
        return QuelboFuture::then(client_.sendFeedback(*made), this, [submission = *made](const QuelboAnalyticsResult<QuelboFeedbackReceipt> &receipt) {
            return Outcome{submission, receipt};
        });
    });
    return QuelboFuture::then(sent, this, [this](const Outcome &outcome) {
        // Stored after a failed delivery too, so that a retry finds it and repeats the same
        // request id.
        if (outcome.submission)
            submission_ = outcome.submission;
        if (outcome.receipt)
            setState(State::sent());
        else
            setState(State::failed(describeAnalyticsFailure(outcome.receipt.error())));
    });
}

// Second half of an import: startImporting() raised isImporting_, and the continuation lowers it
// on success and failure alike.
QFuture<void> QuelboFeedbackComposerModel::loadThenAppend(QFuture<QuelboAnalyticsResult<Attachments>> loading)
{
    return QuelboFuture::then(loading, this, [this](const QuelboAnalyticsResult<Attachments> &loaded) {
        if (!loaded)
            setState(State::failed(describeAnalyticsFailure(loaded.error())));
        else if (auto appended = appendAttachments(*loaded); !appended)
            setState(State::failed(describeAnalyticsFailure(appended.error())));
        isImporting_ = false;
        Q_EMIT changed();
    });
}

// After a true result the caller must go on to loadThenAppend(), or the model stays busy.
bool QuelboFeedbackComposerModel::startImporting()
{
    if (remainingAttachmentSlots() == 0) {
        setState(State::failed(describe(QuelboFeedbackError::Kind::tooManyAttachments)));
        return false;
    }
    isImporting_ = true;
    Q_EMIT changed();
    return true;
}

QFuture<void> QuelboFeedbackComposerModel::importAttachments(const ChooserResult &chosen)
{
    if (isBusy())
        return QtFuture::makeReadyFuture();
    if (!chosen) {
        setState(State::failed(QStringLiteral("The selected files could not be opened.")));
        return QtFuture::makeReadyFuture();
    }
    if (!startImporting())
        return QtFuture::makeReadyFuture();
    using Result = QuelboAnalyticsResult<Attachments>;
    // The refusal travels as a ready future so that loadThenAppend() reports it and clears
    // isImporting_. No file is opened: with two held, choosing two more ends here.
    if (chosen->size() > remainingAttachmentSlots())
        return loadThenAppend(QtFuture::makeReadyFuture(
            Result(std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::tooManyAttachments)))));
    qint64 held = 0;
    for (const auto &a : attachments_)
        held += a.data().size();
    // The files may use only what the held attachments leave: 5,000,000 bytes held leave
    // 10,728,640 of 15,728,640.
    const qint64 budget = QuelboFeedbackAttachment::maximumTotalDecodedBytes - held;
    const QStringList paths = *chosen;
    return loadThenAppend(QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::feedback), [paths, budget] { return QuelboFeedbackAttachment::fromFiles(paths, budget); }));
}

QFuture<void> QuelboFeedbackComposerModel::pasteAttachments()
{
    if (isBusy())
        return QtFuture::makeReadyFuture();
    if (!startImporting())
        return QtFuture::makeReadyFuture();
    // The number of clipboard attachments is known only after reading, so the count and size
    // checks fall to appendAttachments().
    return loadThenAppend(pasteboardReader_());
}

// All or nothing: when the count or the combined size is too large, the list stays as it was. An
// empty addition within the limits succeeds without counting as an edit.
QuelboAnalyticsResult<void> QuelboFeedbackComposerModel::appendAttachments(const Attachments &added)
{
    if (added.size() > remainingAttachmentSlots())
        return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::tooManyAttachments));
    qint64 total = 0;
    for (const auto &a : attachments_ + added)
        total += a.data().size();
    if (total > QuelboFeedbackAttachment::maximumTotalDecodedBytes)
        return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::attachmentsTooLarge));
    if (added.isEmpty())
        return {};
    attachments_ += added;
    Q_EMIT changed();
    contentDidChange();
    return {};
}

QFuture<void> QuelboFeedbackComposerModel::preview(const QuelboFeedbackAttachment &attachment)
{
    if (isBusy())
        return QtFuture::makeReadyFuture();
    isPreparingPreview_ = true;
    Q_EMIT changed();
    const QString root = previewRoot_;
    auto writing = QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::feedback), [attachment, root] { return QuelboFeedbackAttachmentFile::make(attachment, root); });
    return QuelboFuture::then(writing, this, [this](const QuelboAnalyticsResult<std::shared_ptr<QuelboFeedbackAttachmentFile>> &made) {
        if (made) {
            // Only success replaces the copy and its path; after a failure the earlier preview
            // remains.
            previewFile_ = *made; // the previous copy goes here
            previewPath_ = (*made)->path();
        } else {
            // Assigned directly instead of through setState(), because the changed() below
            // announces it together with the cleared flag.
            state_ = State::failed(QStringLiteral("The attachment could not be previewed. Please try again."));
        }
        isPreparingPreview_ = false;
        Q_EMIT changed();
    });
}

void QuelboFeedbackComposerModel::clearPreview()
{
    // Avoids a changed() signal when there is nothing to clear.
    if (!previewPath_ && !previewFile_)
        return;
    previewPath_.reset();
    previewFile_.reset();
    Q_EMIT changed();
}
