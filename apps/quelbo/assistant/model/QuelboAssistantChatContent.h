#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantMessage.h"
#include "apps/quelbo/assistant/core/QuelboAssistantMode.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// What the assistant column shows, decided apart from its widgets: the body
// and copy text of a transcript row, the chips' titles, the review strip's
// title, the actions menu's provider item and the reading of a request to
// select a provider and model.
namespace QuelboAssistantChatContent {

using Role = QuelboAssistantMessage::Role;

// A row's body: the text, and whether it is drawn as Markdown.
struct Body {
    QString text;
    bool markdown = false;
    bool operator==(const Body &) const = default;
};

// The text of a reply without its agent blocks; other rows as they are.
QString displayText(Role role, const QString &text);
// A row's body. Replies that held nothing but agent blocks say what the
// agent is doing or did, from the model's present state.
// Quelbo's own text (a failure in place of a reply) is plain text.
Body rowBody(Role role, const QString &text, bool wasStopped, bool isBeingGenerated, bool hasPendingEdits,
             bool isOwnText = false);
// What the copy button copies: the shown text, or the raw text when only
// agent blocks were in it.
QString copyText(Role role, const QString &text);
// Only a reply with some text offers the copy button.
bool offersCopy(Role role, const QString &text);
QString roleLabel(Role role);

QString modelChipTitle(const QString &selectedModel);
QString modeTitle(QuelboAssistantMode mode);
// "Review 1 change", "Review 3 changes".
QString reviewTitle(qsizetype count);
// The status dot is green for exactly this status.
bool isConnected(const QString &status);

// The actions menu's second item, which depends on the provider.
struct ProviderItem {
    QString title;
    QString symbol;
    bool managesOllama = false;
    bool operator==(const ProviderItem &) const = default;
};
ProviderItem providerItem(QuelboAssistantProviderID provider);

// What the empty transcript says: the greeting while a model is chosen or
// being looked for; otherwise what is missing, in the provider's own words,
// and the set-up that mends it: the actions menu's provider item, the Ollama
// one shortened to "Open Ollama Manager" (none for the on-device model, which
// nothing here sets up).
struct EmptyState {
    QString title;
    QString detail;
    std::optional<ProviderItem> setup;
    bool operator==(const EmptyState &) const = default;
};
EmptyState emptyState(QuelboAssistantProviderID provider, const QString &status, bool isLoading, bool hasSelectedModel);


} // namespace QuelboAssistantChatContent
