/*
 * Carries a wish to show one AI provider to the settings pane: the provider is kept in a shared
 * object, then the window is opened at the right section. A pane may hear the signal or look for a
 * kept request when it is built.
 */
#include "QuelboAIProviderSettingsRequests.h"

namespace {

std::function<void(const QString &)> &windowOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

} // namespace

QuelboAIProviderSettingsRequests &QuelboAIProviderSettingsRequests::shared()
{
    static auto *instance = new QuelboAIProviderSettingsRequests;
    return *instance;
}

void QuelboAIProviderSettingsRequests::request(QuelboAssistantProviderID provider)
{
    pending_ = provider;
    Q_EMIT requested();
}

std::optional<QuelboAssistantProviderID> QuelboAIProviderSettingsRequests::take()
{
    // Reading also empties the slot, so a second take() gives none.
    return std::exchange(pending_, std::nullopt);
}

void setAIProviderSettingsWindowOpener(std::function<void(const QString &section)> showSection)
{
    windowOpener() = std::move(showSection);
}

void openAIProviderSettings(QuelboAssistantProviderID provider, const std::function<void(const QString &)> &showSection)
{
    // Kept first, so the pane the section switch creates finds it.
    QuelboAIProviderSettingsRequests::shared().request(provider);
    // An empty showSection falls back to the registered opener; with neither, the request just
    // stays kept.
    const auto &show = showSection ? showSection : windowOpener();
    if (show)
        show(QStringLiteral("aiProviders"));
}
