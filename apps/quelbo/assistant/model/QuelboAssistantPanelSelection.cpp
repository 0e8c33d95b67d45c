/*
 * Reads and writes the chosen provider and model in the settings store. Each provider has its own
 * model key, so switching away and back finds the earlier model again. Stored values are only
 * hints: they are checked against the known providers and the listed models each time they are
 * read.
 */
#include "QuelboAssistantPanelSelection.h"

#include "libs/platform/QuelboSettingsStore.h"

namespace {

const QString providerKey = QStringLiteral("Quelbo.Assistant.SelectedProvider");
// Where earlier versions kept the Ollama model; read, never written.
const QString legacyOllamaModelKey = QStringLiteral("Quelbo.Assistant.Ollama.SelectedModel");

// The provider's raw id is part of the key, so changing that id would orphan the model stored
// under it.
QString modelKey(QuelboAssistantProviderID provider)
{
    return QStringLiteral("Quelbo.Assistant.SelectedModel.") + quelboAssistantProviderIDRaw(provider);
}

} // namespace

namespace QuelboAssistantPanelSelection {

QuelboAssistantProviderID rememberedProvider(const QuelboSettingsStore &defaults)
{
    return quelboAssistantProviderIDFromRaw(defaults.string(providerKey)).value_or(QuelboAssistantProviderID::ollama);
}

void rememberProvider(QuelboSettingsStore &defaults, QuelboAssistantProviderID provider)
{
    defaults.setValue(providerKey, quelboAssistantProviderIDRaw(provider));
}

ModelMenu modelMenu(const QuelboSettingsStore &defaults, QuelboAssistantProviderID provider,
                    const QStringList &availableModels)
{
    QString remembered = defaults.string(modelKey(provider));
    // The older key counts only while the new one is absent; once rememberModel has stored an
    // Ollama choice, the old value is ignored.
    if (provider == QuelboAssistantProviderID::ollama && !defaults.contains(modelKey(provider)))
        remembered = defaults.string(legacyOllamaModelKey);
    if (availableModels.isEmpty())
        return {{QStringLiteral("No Models")}, 0};
    // indexOf gives -1 for an unlisted title and max lifts it to 0: with A and B listed, a
    // remembered B selects 1 and a remembered C selects 0.
    return {availableModels, int(std::max<qsizetype>(0, availableModels.indexOf(remembered)))};
}

bool rememberModel(QuelboSettingsStore &defaults, QuelboAssistantProviderID provider, const QString &title,
                   const QStringList &availableModels)
{
    if (!availableModels.contains(title))
        return false;
    defaults.setValue(modelKey(provider), title);
    return true;
}

} // namespace QuelboAssistantPanelSelection
