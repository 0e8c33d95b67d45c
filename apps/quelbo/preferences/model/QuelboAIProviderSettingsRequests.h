#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"

#include <QObject>

#include <functional>
#include <optional>

// Requests to show one provider in the AI Providers pane. A request made
// while no pane is on screen (the settings window is still opening, or shows
// another section) is kept until a pane takes it, so it is never lost to
// timing; the newest request wins. Main thread only.
class QuelboAIProviderSettingsRequests final : public QObject {
    Q_OBJECT

public:
    static QuelboAIProviderSettingsRequests &shared();

    QuelboAIProviderSettingsRequests() = default;

    void request(QuelboAssistantProviderID provider);
    // The kept request, once.
    std::optional<QuelboAssistantProviderID> take();
    bool hasPending() const { return pending_.has_value(); }

Q_SIGNALS:
    void requested();

private:
    std::optional<QuelboAssistantProviderID> pending_;
};

// Opens the settings window at the AI Providers pane with provider selected.
// showSection shows the settings window at a section (by its raw value); the
// application's own when none is given.
void openAIProviderSettings(QuelboAssistantProviderID provider,
                            const std::function<void(const QString &section)> &showSection = {});

// How the application shows its settings window at a section; set once by
// the settings window.
void setAIProviderSettingsWindowOpener(std::function<void(const QString &section)> showSection);
