#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"

#include <QString>
#include <QStringList>

class QuelboSettingsStore;

// Which provider and model the chat panel uses, remembered in the user
// defaults it shares with the project window's assistant.
namespace QuelboAssistantPanelSelection {

// The remembered provider; Ollama when none is stored or the value is unknown.
QuelboAssistantProviderID rememberedProvider(const QuelboSettingsStore &defaults);
void rememberProvider(QuelboSettingsStore &defaults, QuelboAssistantProviderID provider);

// The model menu for a list of models: its titles ("No Models" alone for an
// empty list) and the item to select, the remembered model when it is still
// listed, else the first.
struct ModelMenu {
    QStringList titles;
    int selected = 0;
    bool operator==(const ModelMenu &) const = default;
};
ModelMenu modelMenu(const QuelboSettingsStore &defaults, QuelboAssistantProviderID provider,
                    const QStringList &availableModels);

// Remembers a chosen menu title when it is one of the listed models; the
// placeholder item and stale titles are never stored. True when stored.
bool rememberModel(QuelboSettingsStore &defaults, QuelboAssistantProviderID provider, const QString &title,
                   const QStringList &availableModels);

} // namespace QuelboAssistantPanelSelection
