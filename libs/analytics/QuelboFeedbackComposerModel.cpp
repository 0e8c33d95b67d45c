#include "QuelboFeedbackComposerModel.h"

#include "QuelboFeedbackClipboard.h"
#include "QuelboFeedbackAttachmentFile.h"
#include "QuelboAnalytics.h"

#include "libs/utilities/QuelboFuture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QString describe(MivraFeedbackError::Kind kind) { return MivraFeedbackError::make(kind).errorDescription(); }
}

MivraFeedbackComposerModel::MivraFeedbackComposerModel(ZoMivraLite &client, const QString &initialText,
                                                       const Attachments &initialAttachments, bool,
                                                       const std::optional<MivraFeedbackContext> &context, QObject *parent)
    : QObject(parent)
    , client_(client)
    , text_(initialText)
    , attachments_(initialAttachments)
    , hasDiagnosticLogs_(client.hasDiagnosticLogProvider())
    , context_(context)
    , pasteboardReader_([] { return MivraFeedbackPasteboard::attachments(QGuiApplication::clipboard()->mimeData()); })
    , previewRoot_(QDir::tempPath())
{
}

// The preview copy goes with the model.
MivraFeedbackComposerModel::~MivraFeedbackComposerModel() = default;

void MivraFeedbackComposerModel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT changed();
    contentDidChange();
}

bool MivraFeedbackComposerModel::isBusy() const
{
    return state_.kind == State::Kind::sending || isImporting_ || isPreparingPreview_;
}

int MivraFeedbackComposerModel::remainingAttachmentSlots() const
{
    return std::max(0, maximumAttachments - (includeDiagnosticLogs_ ? 1 : 0) - int(attachments_.size()));
}

bool MivraFeedbackComposerModel::exceedsAttachmentLimit() const
{
    return int(attachments_.size()) + (includeDiagnosticLogs_ ? 1 : 0) > maximumAttachments;
}

bool MivraFeedbackComposerModel::canSend() const
{
    return !isBusy() && state_.kind != State::Kind::sent && !exceedsAttachmentLimit() && !text_.trimmed().isEmpty()
        && text_.size() <= maximumTextUnits;
}

void MivraFeedbackComposerModel::setState(const State &state)
{
    state_ = state;
    Q_EMIT changed();
}

void MivraFeedbackComposerModel::contentDidChange()
{
    if (state_.kind == State::Kind::sending)
        return;
    submission_.reset();
    if (state_.kind != State::Kind::sent)
        setState(State::editing());
}

void MivraFeedbackComposerModel::setIncludeDiagnosticLogs(bool include)
{
    if (isBusy() || !hasDiagnosticLogs_ || (include && attachments_.size() > 2) || include == includeDiagnosticLogs_)
        return;
    includeDiagnosticLogs_ = include;
    Q_EMIT changed();
    contentDidChange();
}

void MivraFeedbackComposerModel::removeAttachment(int position)
{
    if (isBusy() || position < 0 || position >= attachments_.size())
        return;
    attachments_.removeAt(position);
    Q_EMIT changed();
    contentDidChange();
}

QFuture<void> MivraFeedbackComposerModel::send()
{
    if (!canSend())
        return QtFuture::makeReadyFuture();
    setState(State::sending());
    // A held submission is sent again as it is (same request id); otherwise
    // one is prepared from the current content first.
    struct Outcome {
        std::optional<MivraFeedbackSubmission> submission;
        MivraResult<MivraFeedbackReceipt> receipt;
    };
    ZoMivraLite *client = &client_;
    auto work = [client, held = submission_, text = text_, attachments = attachments_, logs = includeDiagnosticLogs_,
                 context = context_]() -> Outcome {
        Outcome outcome{held, {}};
        if (!outcome.submission) {
            auto made = client->makeFeedbackSubmission(text, attachments, logs, context);
            if (!made) {
                outcome.receipt = std::unexpected(made.error());
                return outcome;
            }
            outcome.submission = *made;
        }
        outcome.receipt = client->sendFeedback(*outcome.submission);
        return outcome;
    };
    return QuelboFuture::then(QtConcurrent::run(work), this, [this](const Outcome &outcome) {
        if (outcome.submission)
            submission_ = outcome.submission;
        if (outcome.receipt)
            setState(State::sent());
        else
            setState(State::failed(describeMivraFailure(outcome.receipt.error())));
    });
}

QFuture<void> MivraFeedbackComposerModel::loadThenAppend(QFuture<MivraResult<Attachments>> loading)
{
    return QuelboFuture::then(loading, this, [this](const MivraResult<Attachments> &loaded) {
        if (!loaded)
            setState(State::failed(describeMivraFailure(loaded.error())));
        else if (auto appended = appendAttachments(*loaded); !appended)
            setState(State::failed(describeMivraFailure(appended.error())));
        isImporting_ = false;
        Q_EMIT changed();
    });
}

bool MivraFeedbackComposerModel::startImporting()
{
    if (remainingAttachmentSlots() == 0) {
        setState(State::failed(describe(MivraFeedbackError::Kind::tooManyAttachments)));
        return false;
    }
    isImporting_ = true;
    Q_EMIT changed();
    return true;
}

QFuture<void> MivraFeedbackComposerModel::importAttachments(const ChooserResult &chosen)
{
    if (isBusy())
        return QtFuture::makeReadyFuture();
    if (!chosen) {
        setState(State::failed(QStringLiteral("The selected files could not be opened.")));
        return QtFuture::makeReadyFuture();
    }
    if (!startImporting())
        return QtFuture::makeReadyFuture();
    using Result = MivraResult<Attachments>;
    if (chosen->size() > remainingAttachmentSlots())
        return loadThenAppend(QtFuture::makeReadyFuture(
            Result(std::unexpected(MivraFeedbackError::make(MivraFeedbackError::Kind::tooManyAttachments)))));
    qint64 held = 0;
    for (const auto &a : attachments_)
        held += a.data().size();
    const qint64 budget = MivraFeedbackAttachment::maximumTotalDecodedBytes - held;
    const QStringList paths = *chosen;
    return loadThenAppend(QtConcurrent::run([paths, budget] { return MivraFeedbackAttachment::fromFiles(paths, budget); }));
}

QFuture<void> MivraFeedbackComposerModel::pasteAttachments()
{
    if (isBusy())
        return QtFuture::makeReadyFuture();
    if (!startImporting())
        return QtFuture::makeReadyFuture();
    return loadThenAppend(pasteboardReader_());
}

MivraResult<void> MivraFeedbackComposerModel::appendAttachments(const Attachments &added)
{
    if (added.size() > remainingAttachmentSlots())
        return std::unexpected(MivraFeedbackError::make(MivraFeedbackError::Kind::tooManyAttachments));
    qint64 total = 0;
    for (const auto &a : attachments_ + added)
        total += a.data().size();
    if (total > MivraFeedbackAttachment::maximumTotalDecodedBytes)
        return std::unexpected(MivraFeedbackError::make(MivraFeedbackError::Kind::attachmentsTooLarge));
    if (added.isEmpty())
        return {};
    attachments_ += added;
    Q_EMIT changed();
    contentDidChange();
    return {};
}

QFuture<void> MivraFeedbackComposerModel::preview(const MivraFeedbackAttachment &attachment)
{
    if (isBusy())
        return QtFuture::makeReadyFuture();
    isPreparingPreview_ = true;
    Q_EMIT changed();
    const QString root = previewRoot_;
    auto writing = QtConcurrent::run([attachment, root] { return MivraFeedbackPreviewFile::make(attachment, root); });
    return QuelboFuture::then(writing, this, [this](const MivraResult<std::shared_ptr<MivraFeedbackPreviewFile>> &made) {
        if (made) {
            previewFile_ = *made; // the previous copy goes here
            previewPath_ = (*made)->path();
        } else {
            state_ = State::failed(QStringLiteral("The attachment could not be previewed. Please try again."));
        }
        isPreparingPreview_ = false;
        Q_EMIT changed();
    });
}

void MivraFeedbackComposerModel::clearPreview()
{
    if (!previewPath_ && !previewFile_)
        return;
    previewPath_.reset();
    previewFile_.reset();
    Q_EMIT changed();
}
