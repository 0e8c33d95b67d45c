/*
 * Carries one assistant request through a chain of asynchronous steps: the editor's text, in agent
 * mode the project's file list, then the system prompt and one or more streamed turns. Each step
 * is entered from the callback of the one before, so a stop can fall between two of them, and the
 * steps look at stopped_ or isCurrent() again before they act. conversation_ grows by an assistant
 * and a user message for each further turn, while reply_ holds just the turn that streams. An end
 * without the user's stop goes through finish().
 */
#include "QuelboAssistantGeneration.h"

#include "QuelboAssistantChatModel.h"
#include "QuelboAssistantSystemPrompt.h"

#include "apps/quelbo/assistant/core/QuelboAssistantAgentFileService.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProvider.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QThreadPool>

namespace {

namespace Agent = QuelboAssistantAgentFileService;

const QString tooManyToolRequests = QStringLiteral("Agent stopped after too many project inspection requests.");
const QString inspecting = QStringLiteral("Inspecting the project\u2026");

// The failure as the user reads it; a transfer that the network layer
// cancelled may come without a sentence.
QuelboAssistantFailure interrupted()
{
    return QuelboAssistantTransportError{0, QuelboAssistantGeneration::interruptedDescription()};
}

QuelboAssistantFailure described(const QuelboAssistantFailure &failure)
{
    return quelboAssistantFailureDescription(failure).isEmpty() ? interrupted() : failure;
}

} // namespace

// conversation_ copies the history out of request_, since the parameter has been moved from by
// then; this relies on request_ being declared before conversation_. The model is also the QObject
// parent, so it takes this object with it when it is destroyed.
QuelboAssistantGeneration::QuelboAssistantGeneration(QuelboAssistantChatModel &model, Request request)
    : QObject(&model), model_(&model), request_(std::move(request)), conversation_(request_.history)
{
}

// A default-constructed QFuture counts as finished, so nothing is cancelled when the object goes
// before its first turn.
QuelboAssistantGeneration::~QuelboAssistantGeneration()
{
    // A transfer still running belongs to a request nobody waits for.
    if (!turn_.isFinished())
        turn_.cancel();
}

QString QuelboAssistantGeneration::interruptedDescription()
{
    return QStringLiteral("The reply was interrupted before it ended.");
}

void QuelboAssistantGeneration::start()
{
    // Calling an empty std::function would throw, so a missing callback skips the wait just as a
    // missing file does.
    if (!request_.fileURL || !request_.editorText) {
        continueWithEditorText(std::nullopt);
        return;
    }
    // The editor's failure is dropped: the prompt then reads the file from disk.
    QuelboFuture::whenFinished(request_.editorText(), this, [this](const QFuture<std::optional<QString>> &text) {
        // A cancelled future may hold no result, and result() must not be called on one, so the
        // count is asked first.
        continueWithEditorText(text.resultCount() > 0 ? text.result() : std::nullopt);
    });
}

void QuelboAssistantGeneration::continueWithEditorText(const std::optional<QString> &editorText)
{
    // A stop during the wait had no transfer to cancel yet; the flag alone ends the chain here.
    if (stopped_)
        return;
    editorText_ = editorText;
    if (request_.mode != QuelboAssistantMode::agent) {
        continueWithFiles({});
        return;
    }
    // Listing walks the project: off the main thread.
    auto listed = QuelboFuture::promised<QStringList>();
    // The task holds copies and not this, so it may outlive the object; the continuation is what
    // is tied to this.
    QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::assistant)->start(
        [fulfil = listed.fulfil, projectURL = request_.projectURL] { fulfil(Agent::projectFiles(projectURL)); });
    QuelboFuture::then(listed.future, this, [this](const QStringList &files) { continueWithFiles(files); });
}

void QuelboAssistantGeneration::continueWithFiles(const QStringList &allowedFiles)
{
    if (stopped_)
        return;
    QuelboAssistantSystemPrompt::Input input;
    input.projectURL = request_.projectURL;
    input.mode = request_.mode;
    input.fileURL = request_.fileURL;
    input.editorText = editorText_;
    input.allowedFiles = allowedFiles;
    const QString prompt = QuelboAssistantSystemPrompt::make(input);
    // Runs once per request, because later turns enter at startTurn(); the prompt therefore stands
    // once at the head of the history.
    if (!prompt.isEmpty())
        conversation_.prepend({QuelboAssistantMessage::Role::system, prompt, {}});
    startTurn();
}

bool QuelboAssistantGeneration::isCurrent() const
{
    // The order matters: model_ is tested before it is dereferenced.
    return !stopped_ && model_ && model_->isCurrent(request_.token, request_.index);
}

void QuelboAssistantGeneration::startTurn()
{
    if (!isCurrent()) {
        finish(std::nullopt);
        return;
    }
    // The row shows only the turn that streams now.
    model_->setEntryText(request_.index, QString());
    // turnEnded() reads reply_ as the whole text of one turn; a tool request left over from the
    // turn before would be carried out again.
    reply_.clear();
    // The callback for pieces has no context object that ends it with this one, so it asks a
    // guarded pointer, which reads null after the destruction.
    QPointer<QuelboAssistantGeneration> self(this);
    turn_ = request_.provider->stream(conversation_, request_.model, [self](const QString &piece) {
        if (self)
            self->takeDelta(piece);
    });
    QuelboFuture::whenFinished(turn_, this,
                               [this](const QFuture<QuelboAssistantResult<void>> &finished) { turnEnded(finished); });
}

void QuelboAssistantGeneration::takeDelta(const QString &piece)
{
    if (!isCurrent())
        return;
    reply_ += piece;
    model_->appendToEntry(request_.index, piece);
}

// Sorts out a finished turn in a fixed order: failure, end of a chat, tool request, edits. A reply
// that holds a tool request is not searched for edit blocks.
void QuelboAssistantGeneration::turnEnded(const QFuture<QuelboAssistantResult<void>> &finished)
{
    if (stopped_)
        return;
    // Cancelled without the user's stop (the provider went, the transfer was
    // torn down): the request ends with a failure instead of hanging on.
    if (finished.isCanceled() || finished.resultCount() == 0) {
        finish(interrupted());
        return;
    }
    const QuelboAssistantResult<void> result = finished.result();
    if (!result) {
        finish(described(result.error()));
        return;
    }
    if (request_.mode != QuelboAssistantMode::agent) {
        finish(std::nullopt);
        return;
    }
    // From here on the model is changed by calls that carry no token, so the request must still be
    // the current one. The check also assures that model_ is not null below.
    if (!isCurrent()) {
        finish(std::nullopt);
        return;
    }
    if (!Agent::toolRequest(reply_)) {
        const Agent::EditBlocks blocks =
            Agent::editBlocks(reply_, request_.projectURL, request_.fileURL, editorText_, snapshots_);
        // When refuseEdits() starts another turn, the accepted proposals of this reply are not
        // handed over either. When no turn is left it returns false, and they become pending
        // beside the notices.
        if (!blocks.refusals.isEmpty() && refuseEdits(blocks.refusals))
            return;
        model_->setPendingEdits(blocks.proposals);
        finish(std::nullopt);
        return;
    }
    // Requests one to four arrive with the count at 0 to 3 and run; a fifth finds 4 and ends the
    // run without a failure.
    if (toolCount_ == maximumToolRequests) {
        model_->setOwnText(request_.index, tooManyToolRequests);
        finish(std::nullopt);
        return;
    }
    runTool();
}

void QuelboAssistantGeneration::runTool()
{
    // Dereferenced unchecked: turnEnded() calls here only after it has found a request in the same
    // reply_.
    const QuelboAssistantAgentToolRequest request = *Agent::toolRequest(reply_);
    model_->setStatus(request.tool == QLatin1String("search") ? QStringLiteral("Agent searching project\u2026")
                                                              : QStringLiteral("Agent reading files\u2026"));
    model_->setOwnText(request_.index, inspecting);
    QuelboFuture::whenFinished(Agent::execute(request, request_.projectURL), this,
                               [this](const QFuture<Agent::ToolResult> &finished) {
                                   if (stopped_)
                                       return;
                                   if (finished.resultCount() == 0) {
                                       finish(interrupted());
                                       return;
                                   }
                                   const Agent::ToolResult result = finished.result();
                                   // insert() replaces the value of a key it already has, so the
                                   // snapshot of the latest turn counts.
                                   for (auto it = result.fileSnapshots.begin(); it != result.fileSnapshots.end(); ++it)
                                       snapshots_.insert(it.key(), it.value());
                                   // The request goes in ahead of its result, so the next turn
                                   // sees what the result answers.
                                   conversation_.append({QuelboAssistantMessage::Role::assistant, reply_, {}});
                                   conversation_.append({QuelboAssistantMessage::Role::user,
                                                         QStringLiteral("<quelbo-tool-result>\n") + result.content +
                                                             QStringLiteral("\n</quelbo-tool-result>\nContinue the "
                                                                            "original request."),
                                                         {}});
                                   ++toolCount_;
                                   startTurn();
                               });
}

bool QuelboAssistantGeneration::refuseEdits(const QList<Agent::EditRefusal> &refusals)
{
    // The user reads under the reply what was refused and why.
    QStringList sentences;
    for (const Agent::EditRefusal &refusal : refusals) {
        sentences.append(Agent::refusalSentence(refusal));
        model_->addEntryNotice(request_.index, sentences.last());
    }
    // The model hears it as the result of its edit and may propose again, as
    // long as the run has turns left.
    if (toolCount_ == maximumToolRequests)
        return false;
    // Refusals share the counter with runTool(): two tool requests and two refused replies use up
    // the four.
    conversation_.append({QuelboAssistantMessage::Role::assistant, reply_, {}});
    conversation_.append({QuelboAssistantMessage::Role::user,
                          QStringLiteral("<quelbo-tool-result>\n") + sentences.join(QLatin1Char('\n')) +
                              QStringLiteral("\nNo file was changed and nothing was proposed to the user.\n"
                                             "</quelbo-tool-result>\nContinue the original request."),
                          {}});
    ++toolCount_;
    startTurn();
    return true;
}

void QuelboAssistantGeneration::stop()
{
    // Set before the cancellation, whose end callback must find the flag; otherwise turnEnded()
    // would report the user's own stop as an interruption.
    stopped_ = true;
    if (!turn_.isFinished())
        turn_.cancel();
}

void QuelboAssistantGeneration::finish(const std::optional<QuelboAssistantFailure> &failure)
{
    if (finished_)
        return;
    // A second call does nothing, so the end is reported once at most. The deletion is deferred
    // because callers are still running inside a method or callback of this object.
    finished_ = true;
    if (!stopped_ && model_)
        model_->endGeneration(request_.token, request_.index, failure);
    deleteLater();
}
