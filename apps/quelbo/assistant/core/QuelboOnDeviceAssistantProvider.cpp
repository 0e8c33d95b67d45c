/*
 * Answers a conversation with the system's on-device language model, after checking that the model
 * can be used. The messages are split in two: system messages become the instructions, all others
 * one labelled transcript used as the prompt. The model reports its reply as snapshots of the
 * whole text so far, and stream turns these into the pieces its caller expects. A promise shared
 * by the callbacks carries the result, and cancellation in the other direction.
 */
#include "QuelboOnDeviceAssistantProvider.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QStringList>

QuelboOnDeviceAssistantProvider::QuelboOnDeviceAssistantProvider(
    std::shared_ptr<QuelboOnDeviceLanguageModel> model)
    : model_(std::move(model))
{
}

// Gives each state but available its own reason; those cases all leave the switch for the one
// error at the end.
std::expected<void, QuelboAssistantProviderError> QuelboOnDeviceAssistantProvider::checkAvailability() const
{
    using A = QuelboOnDeviceLanguageModel::Availability;
    QString reason;
    switch (model_->availability()) {
    case A::available:
        return {};
    case A::deviceNotEligible:
        reason = quelboNoOnDeviceModelReason();
        break;
    case A::appleIntelligenceNotEnabled:
        reason = QStringLiteral("The on-device model is turned off in the system settings.");
        break;
    case A::modelNotReady:
        reason = QStringLiteral("The on-device model is still downloading or preparing. Try again later.");
        break;
    case A::otherReason:
        reason = QStringLiteral("The on-device model is currently unavailable.");
        break;
    }
    return std::unexpected(QuelboAssistantProviderError::appleIntelligenceUnavailable(reason));
}

// Asks about system support first, so availability() is not consulted on a system that cannot run
// the model.
std::expected<void, QuelboAssistantProviderError> QuelboOnDeviceAssistantProvider::checkUsable() const
{
    if (!model_->systemSupportsModel())
        return std::unexpected(QuelboAssistantProviderError::appleIntelligenceUnavailable(
            QStringLiteral("This system cannot run an on-device model.")));
    return checkAvailability();
}

QFuture<QuelboAssistantResult<QStringList>> QuelboOnDeviceAssistantProvider::availableModels()
{
    // The check fails as a ready future, so callers handle it like any other result.
    if (auto usable = checkUsable(); !usable)
        return QtFuture::makeReadyFuture(QuelboAssistantResult<QStringList>(std::unexpected(usable.error())));
    return QtFuture::makeReadyFuture(QuelboAssistantResult<QStringList>(QStringList{modelName()}));
}

// Joins the system messages in order with a blank line between them, wherever they stand in the
// conversation. With no system message, or a single empty one, there are no instructions at all.
std::optional<QString> QuelboOnDeviceAssistantProvider::instructions(const QList<QuelboAssistantMessage> &messages)
{
    QStringList parts;
    for (const QuelboAssistantMessage &message : messages)
        if (message.role == QuelboAssistantMessage::Role::system)
            parts.append(message.content);
    const QString joined = parts.join(QStringLiteral("\n\n"));
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

// Leaves out what instructions takes, so no message is sent twice. A user's "Hi" and an
// assistant's "Hello" become "User: Hi", a blank line, then "Assistant: Hello".
QString QuelboOnDeviceAssistantProvider::prompt(const QList<QuelboAssistantMessage> &messages)
{
    QStringList entries;
    for (const QuelboAssistantMessage &message : messages)
        if (message.role != QuelboAssistantMessage::Role::system)
            entries.append(transcriptEntry(message));
    return entries.join(QStringLiteral("\n\n"));
}

// Any role other than assistant is labelled "User"; prompt has already left system messages out.
// Two attachments add one line such as "Attachments: a.png, b.txt".
QString QuelboOnDeviceAssistantProvider::transcriptEntry(const QuelboAssistantMessage &message)
{
    QString entry = (message.role == QuelboAssistantMessage::Role::assistant ? QStringLiteral("Assistant")
                                                                             : QStringLiteral("User"))
        + QStringLiteral(": ") + message.content;
    if (!message.attachments.isEmpty()) {
        // Only the names reach the model, never the bytes.
        QStringList names;
        for (const QuelboAssistantAttachment &attachment : message.attachments)
            names.append(attachment.name);
        entry += QStringLiteral("\nAttachments: ") + names.join(QStringLiteral(", "));
    }
    return entry;
}

// The model name is ignored, as there is only the one model. The check is made anew for each
// reply, because availability can change between calls.
QFuture<QuelboAssistantResult<void>> QuelboOnDeviceAssistantProvider::stream(
    const QList<QuelboAssistantMessage> &messages, const QString &, DeltaHandler onDelta)
{
    if (auto usable = checkUsable(); !usable)
        return QtFuture::makeReadyFuture(QuelboAssistantResult<void>(std::unexpected(usable.error())));

    // The caller's future; cancelling it stops the generation at the next snapshot.
    auto promise = std::make_shared<QPromise<QuelboAssistantResult<void>>>();
    // Started before the future is handed out, so the caller gets one that is already running.
    promise->start();
    QFuture<QuelboAssistantResult<void>> future = promise->future();
    // Kept on the heap and shared, since it must last from one snapshot to the next after this
    // method has returned, and also be the same string if the handler is copied.
    auto previous = std::make_shared<QString>();
    const auto onSnapshot = [promise, previous, onDelta](const QString &content) {
        if (promise->isCanceled())
            return false;
        // Only the new text of a snapshot that extends the previous one; a
        // revised snapshot is delivered whole.
        const QString delta = content.startsWith(*previous) ? content.mid(previous->size()) : content;
        *previous = content;
        // The snapshots "Hel", "Hello", "Help" deliver "Hel", "lo", "Help": the last does not
        // extend "Hello" and so comes whole. A repeated snapshot leaves an empty delta and is not
        // delivered.
        if (!delta.isEmpty() && onDelta)
            onDelta(delta);
        // Asked again because onDelta may itself have cancelled the future; false tells the model
        // to stop.
        return !promise->isCanceled();
    };
    // The callback holds the promise, which keeps it alive until the generation is over. The
    // result count is checked first because result() needs a result to be there.
    QuelboFuture::whenFinished(model_->streamResponse(instructions(messages), prompt(messages), onSnapshot),
                               [promise](const QFuture<QuelboAssistantResult<void>> &finished) {
                                   // A model that gave no result ends the reply as stopped.
                                   if (!promise->isCanceled() && finished.resultCount() > 0)
                                       promise->addResult(finished.result());
                                   else
                                       promise->future().cancel();
                                   // Needed after both branches: a cancelled future too must be
                                   // finished before its waiters and watchers see the end.
                                   promise->finish();
                               });
    return future;
}
