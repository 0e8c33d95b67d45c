/*
 * Pure functions that turn the chat's state into the words, icons and flags its widgets show; no
 * state is kept between calls. Row text goes through displayText, which rowBody and copyText both
 * build on, so drawing and copying agree about which agent blocks are hidden. emptyState reuses
 * the menu entry from providerItem as its set-up step and reads the same status line that
 * isConnected tests.
 */
#include "QuelboAssistantChatContent.h"

#include "apps/quelbo/assistant/core/QuelboAssistantAgentFileService.h"
#include "apps/quelbo/foundation/QuelboIconName.h"

namespace QuelboAssistantChatContent {

QString displayText(Role role, const QString &text)
{
    return role == Role::assistant ? QuelboAssistantAgentFileService::strippingAgentBlocks(text) : text;
}

Body rowBody(Role role, const QString &text, bool wasStopped, bool isBeingGenerated, bool hasPendingEdits,
             bool isOwnText)
{
    // User rows and Quelbo's own sentences leave unfiltered and as plain text, so Markdown signs
    // in them stay literal. Empty text falls through for either role.
    if ((role != Role::assistant || isOwnText) && !text.isEmpty())
        return {text, false};
    if (text.isEmpty())
        return {wasStopped ? QStringLiteral("Stopped before any response arrived.") : QStringLiteral("\u2026"), false};
    const QString shown = displayText(role, text);
    if (!shown.isEmpty())
        return {shown, true};
    // From here on the reply had text but only agent blocks. Running is tested before pending
    // edits, so a reply still being written says it is working even when edits are already
    // waiting.
    if (isBeingGenerated)
        return {QStringLiteral("Agent is working\u2026"), true};
    if (hasPendingEdits)
        return {QStringLiteral("Project changes are ready for review."), true};
    return {QStringLiteral("No valid project change was proposed."), true};
}

QString copyText(Role role, const QString &text)
{
    const QString shown = displayText(role, text);
    return shown.isEmpty() ? text : shown;
}

bool offersCopy(Role role, const QString &text) { return role == Role::assistant && !text.isEmpty(); }

QString roleLabel(Role role) { return role == Role::user ? QStringLiteral("You") : QStringLiteral("Assistant"); }

QString modelChipTitle(const QString &selectedModel) { return selectedModel.isEmpty() ? QStringLiteral("No model") : selectedModel; }

QString modeTitle(QuelboAssistantMode mode)
{
    const QString raw = quelboAssistantModeRaw(mode);
    return raw.left(1).toUpper() + raw.mid(1);
}

QString reviewTitle(qsizetype count)
{
    // Zero takes the plural form: 0 gives "Review 0 changes".
    return count == 1 ? QStringLiteral("Review 1 change") : QStringLiteral("Review %1 changes").arg(count);
}

// An exact, case-sensitive match with the status QuelboAssistantChatModel sets after a successful
// refresh or request; reword one and the other must follow.
bool isConnected(const QString &status) { return status == QLatin1String("Connected"); }

ProviderItem providerItem(QuelboAssistantProviderID provider)
{
    if (provider == QuelboAssistantProviderID::ollama)
        return {QStringLiteral("Manage Ollama Models"), QuelboIcon("cpu"), true};
    return {QStringLiteral("Configure Provider"), QuelboIcon("gearshape"), false};
}

EmptyState emptyState(QuelboAssistantProviderID provider, const QString &status, bool isLoading, bool hasSelectedModel)
{
    // A refresh that still runs has no verdict yet, so the texts about a missing provider wait
    // until it ends.
    if (isLoading || hasSelectedModel)
        return {QStringLiteral("Start a conversation"), QStringLiteral("Ask about the current project or file."), std::nullopt};
    const QString name = quelboAssistantProviderDisplayName(provider);
    std::optional<ProviderItem> setup =
        provider == QuelboAssistantProviderID::appleIntelligence ? std::nullopt : std::optional(providerItem(provider));
    // Short enough for the narrow column; the manager starts and installs.
    if (setup && setup->managesOllama)
        setup->title = QStringLiteral("Open Ollama Manager");
    // A provider that answered with an empty list.
    if (status == QLatin1String("No models")) {
        if (provider == QuelboAssistantProviderID::ollama)
            return {QStringLiteral("No models installed"),
                    QStringLiteral("Download a chat model in the Ollama manager to send requests."), setup};
        return {QStringLiteral("No supported models"),
                QStringLiteral("No supported chat models are available for this provider."), setup};
    }
    // Other statuses, a failure's description among them, become the detail line unchanged.
    return {name + QStringLiteral(" is not available"),
            status.isEmpty() ? QStringLiteral("Requests cannot be sent until it answers.") : status, setup};
}

} // namespace QuelboAssistantChatContent
