#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantContext.h"
#include "apps/quelbo/assistant/core/QuelboAssistantMessage.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// How the chat panel turns a message, its history, the host's context and
// the attachments into the request it sends, and how a reply is shown and
// recorded. Pure functions: the panel widget only supplies its state.
namespace QuelboAssistantPanelPrompt {

// Limits in user-perceived characters; every cut keeps a plain prefix.
inline constexpr qsizetype maxMessageLength = 4000;
inline constexpr qsizetype historyMessageCount = 12;
inline constexpr qsizetype historyMessageLength = 8000;
inline constexpr qsizetype overviewLength = 8000;
inline constexpr qsizetype currentFileLength = 24000;
inline constexpr qsizetype selectionLength = 8000;

// The context options the user switched on (all on by default).
struct Options {
    bool projectOverview = true;
    bool currentFile = true;
    bool selection = true;
};

// The fixed instructions that open every request.
QString systemPrompt();

// The project overview as sent: trimmed, none without a project or text.
std::optional<QString> projectOverviewForPrompt(const QuelboAssistantContext &context);
// The selection as sent: trimmed, none when empty or when the path policy
// refuses the current file (a secret's selection is withheld too).
std::optional<QString> selectionForPrompt(const QuelboAssistantContext &context);
// Whether the path policy lets the current file into a request.
bool isCurrentFileAllowed(const QuelboAssistantContext &context);

// One tagged block per text attachment (pictures and data that is not UTF-8
// are skipped); the name is made safe for the tag, the text is not changed.
QStringList attachmentTags(const QList<QuelboAssistantAttachment> &attachments);

// The text of the final user message: the request, then the enabled
// context blocks, then the attachment blocks, separated by blank lines.
QString contextualPrompt(const QString &turnText, const QList<QuelboAssistantAttachment> &attachments,
                         const QuelboAssistantContext &context, const Options &options);

// The messages of one request: the system prompt, the recent history (each
// cut to its limit) and the final user message with the pictures.
QList<QuelboAssistantMessage> requestMessages(const QString &turnText, const QList<QuelboAssistantMessage> &history,
                                              const QList<QuelboAssistantAttachment> &attachments,
                                              const QuelboAssistantContext &context, const Options &options);

// Whether a request made now would carry the whole current file, which is
// what a proposed replacement of that file must have seen.
bool includesCompleteFile(const QuelboAssistantContext &context, const Options &options);

// A message the user sends, checked and prepared.
struct Turn {
    QString submittedText; // the trimmed text, empty when only attachments go
    QString text;          // what the request says the user asked
    QuelboAssistantMessage historyMessage; // what the history keeps: no context blocks
    QString transcriptText;                // what the user's bubble shows
    QList<QuelboAssistantMessage> history; // the earlier messages sent along
};

struct TurnDecision {
    enum class Outcome { ignore, refuse, send };
    Outcome outcome = Outcome::ignore;
    QString refusal; // the error line for a refusal
    Turn turn;
};

// Decides what a send does: nothing without text or attachments, a refusal
// for a message over the limit or without an available model, else the turn.
TurnDecision prepareTurn(const QString &prompt, const QList<QuelboAssistantAttachment> &attachments,
                         const QList<QuelboAssistantMessage> &messages, const std::optional<QString> &selectedModel,
                         const QStringList &availableModels, const QString &providerName, const QLocale &locale);

// The reply as its bubble shows it once complete: each proposed file
// replacement becomes a note that a change is ready for review when one was
// offered, or that it cannot be reviewed here when none was.
QString replyDisplayText(const QString &reply, bool editOffered);
// What a reply that ended without text records.
QString emptyReplyText(const QString &providerName);
// What a stopped reply records.
QString stoppedReplyText(const QString &partialReply);

// A reply as the chat window's plain bubbles show it: Markdown's marks taken
// out (emphasis, inline code, heading signs, code fences; list items get a
// bullet, a link its address in brackets), the text otherwise as it came.
QString plainReplyText(const QString &markdown);
// A bubble's text with a break opportunity (U+200B) every `run` characters of
// a word that long, so a long path or address wraps instead of running off
// the bubble's edge.
QString wrappableText(const QString &text, qsizetype run = 24);

// The rows of the context bar and its one-line summary.
struct ContextOption {
    QString title;
    bool checked = false;
    bool enabled = false;
    bool operator==(const ContextOption &) const = default;
};
struct ContextOptions {
    QString projectName;
    ContextOption overview;
    ContextOption currentFile;
    ContextOption selection;
    QString summary;
    bool operator==(const ContextOptions &) const = default;
};
ContextOptions contextOptions(const QuelboAssistantContext &context, const Options &options,
                              qsizetype pendingAttachmentCount, const QLocale &locale);

// "Title (1,234 characters)", or "Title (8,000 of 9,000 characters)" past the limit.
QString contextOptionTitle(const QString &title, qsizetype length, qsizetype limit, const QLocale &locale);

} // namespace QuelboAssistantPanelPrompt
