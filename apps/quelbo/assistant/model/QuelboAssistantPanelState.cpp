/*
 * Turns one snapshot of the panel into the texts, tints and enabled flags of its controls. The
 * connection kind picks the status line, sets two local switches and may supply a message; the
 * code after the switch combines these with the preparing flag, the composer text and the
 * attachments. No state is kept between calls, so the controls have to be derived again after a
 * change.
 */
#include "QuelboAssistantPanelState.h"

#include "apps/quelbo/assistant/core/QuelboAssistantText.h"

namespace {

using Kind = QuelboAssistantPanelConnection::Kind;
using Provider = QuelboAssistantProviderID;

// Decides whether the set-up button stays visible once models are listed.
bool isCloud(Provider provider)
{
    return provider == Provider::anthropic || provider == Provider::gemini;
}

// Goes by the first letter alone and compares with capitals: "Anthropic" gives "an ", "Gemini"
// gives "a ". The emptiness test has to come first, because front() may not be called on an empty
// string. The trailing space belongs to the result.
QString indefiniteArticle(const QString &word)
{
    static const QString vowels = QStringLiteral("AEIOU");
    return !word.isEmpty() && vowels.contains(word.front()) ? QStringLiteral("an ") : QStringLiteral("a ");
}

QString requestsTooltip(Provider provider)
{
    switch (provider) {
    case Provider::ollama:
        return QStringLiteral("Requests go to Ollama at 127.0.0.1. Only enabled context is included. Ollama decides "
                              "where the selected model runs.");
    case Provider::appleIntelligence:
        return QStringLiteral("Requests and enabled text context are processed by Apple's on-device foundation model. "
                              "No API key is used.");
    case Provider::gemini:
        return QStringLiteral("Requests and enabled context are sent directly to Google Gemini. Your API key is stored "
                              "in macOS Keychain.");
    case Provider::anthropic:
        return QStringLiteral("Requests and enabled context are sent directly to Anthropic. Your API key is stored in "
                              "macOS Keychain.");
    }
    // Reached only by a value outside the cases above. Without a default label, a compiler can
    // warn when a provider is added to the enum but not here.
    return {};
}

QString readyText(Provider provider)
{
    switch (provider) {
    case Provider::anthropic:
    case Provider::gemini:
        return QStringLiteral("API key verified");
    case Provider::appleIntelligence:
        return QStringLiteral("Available on device");
    case Provider::ollama:
        return QStringLiteral("Connected locally");
    }
    return {};
}

} // namespace

QuelboAssistantPanelControls quelboAssistantPanelControls(const QuelboAssistantPanelSnapshot &state)
{
    using Tint = QuelboAssistantPanelControls::Tint;
    const QString name = quelboAssistantProviderDisplayName(state.provider);
    QuelboAssistantPanelControls controls;
    // These are the starting values, and a case changes only what differs: streaming alone locks
    // the provider, and only failed and ready can open the model menu.
    bool providerOn = true;
    bool modelOn = false;
    std::optional<QString> message;

    switch (state.connection.kind) {
    case Kind::checking:
        controls.statusText = QStringLiteral("Checking ") + name + QStringLiteral("…");
        controls.statusTint = Tint::orange;
        break;
    case Kind::unavailable:
        controls.statusText = name + QStringLiteral(" unavailable");
        controls.statusTint = Tint::orange;
        message = state.connection.message;
        break;
    case Kind::failed:
        controls.statusText = QStringLiteral("Request failed");
        controls.statusTint = Tint::red;
        // A failed request leaves the listed models usable, so the user can pick another one or
        // send again without a new provider check.
        modelOn = state.hasModels;
        message = state.connection.message;
        break;
    case Kind::needsAPIKey:
        controls.statusText = QStringLiteral("API key required");
        controls.statusTint = Tint::orange;
        message = QStringLiteral("Add ") + indefiniteArticle(name) + name + QStringLiteral(" API key to use this provider.");
        break;
    case Kind::noModels:
        controls.statusTint = Tint::orange;
        if (state.provider == Provider::ollama) {
            controls.statusText = QStringLiteral("No models installed");
            message = QStringLiteral("Install a chat model with Ollama, then refresh this panel.");
        } else {
            controls.statusText = QStringLiteral("No supported models");
            message = QStringLiteral("No supported chat models are available for this provider.");
        }
        break;
    case Kind::ready:
        controls.statusText = readyText(state.provider);
        controls.statusTint = Tint::green;
        modelOn = state.hasModels;
        break;
    case Kind::streaming:
        controls.statusText = QStringLiteral("Generating…");
        controls.statusTint = Tint::blue;
        providerOn = false;
        break;
    }

    // Preparing locks these three controls whatever the connection kind, so provider, model and
    // chat stay put while a send waits for its context.
    controls.providerPickerEnabled = providerOn && !state.preparing;
    controls.modelPickerEnabled = modelOn && !state.preparing;
    controls.newChatEnabled = providerOn && !state.preparing && state.hasMessages;
    controls.setupButtonTitle = quelboAssistantPanelSetupButtonTitle(state.provider, state.hasStoredAPIKey);
    // A cloud provider keeps the button so that a stored key can still be changed; for the others
    // it disappears as soon as there are models.
    controls.setupButtonVisible = isCloud(state.provider) || !state.hasModels;
    controls.requestsTooltip = requestsTooltip(state.provider);

    // While a reply runs, the same button stops it. It has to be enabled apart from the rule
    // below, because modelOn is false during streaming and would disable it.
    if (state.connection.kind == Kind::streaming) {
        controls.sendTitle = QStringLiteral("Stop");
        controls.sendTooltip = QStringLiteral("Stop generating");
        controls.sendEnabled = true;
    } else {
        controls.sendTitle = state.preparing ? QStringLiteral("Preparing…") : QStringLiteral("Send");
        controls.sendTooltip = QStringLiteral("Send to the selected ") + name + QStringLiteral(" model");
        const bool hasInput =
            !QuelboAssistantText::trimmed(state.composerText).isEmpty() || state.hasPendingAttachments;
        // With a ready connection and listed models, a composer holding only spaces keeps Send
        // off, but one pending attachment is enough to turn it on.
        controls.sendEnabled = modelOn && !state.preparing && hasInput;
    }

    // There is one error line, and the connection's message takes precedence; an attachment error
    // shows only when the switch set no message.
    if (!message)
        message = state.attachmentError;
    if (message)
        controls.errorText = quelboAssistantCredentialErrorDisplayText(*message);
    // Retry needs an earlier prompt to repeat, so a failure before the first submitted one shows
    // the error without the button.
    controls.retryVisible = state.connection.kind == Kind::failed && state.hasSubmittedPrompt;
    return controls;
}

// The stored key matters only for the cloud providers, which leave the switch by break; the other
// two return a fixed title.
QString quelboAssistantPanelSetupButtonTitle(QuelboAssistantProviderID provider, bool hasStoredAPIKey)
{
    switch (provider) {
    case Provider::ollama:
        return QStringLiteral("Get Ollama");
    case Provider::appleIntelligence:
        return QStringLiteral("Apple Intelligence…");
    case Provider::gemini:
    case Provider::anthropic:
        break;
    }
    return hasStoredAPIKey ? QStringLiteral("API Key…") : QStringLiteral("Set API Key…");
}

// Looks for either phrase anywhere in the text, ignoring case, and replaces the whole text, so
// details around the phrase are not shown.
QString quelboAssistantCredentialErrorDisplayText(const QString &text)
{
    if (text.contains(QStringLiteral("required entitlement"), Qt::CaseInsensitive)
        || text.contains(QStringLiteral("errSecMissingEntitlement"), Qt::CaseInsensitive))
        return QStringLiteral("Secure credential storage is unavailable in this build. Update or reinstall Quelbo, "
                              "then try again.");
    return text;
}
