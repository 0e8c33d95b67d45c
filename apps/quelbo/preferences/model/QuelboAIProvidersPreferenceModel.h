#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantCredentialStore.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QuelboAssistantProvider;

// The AI Providers pane's state: which provider the pane shows, the key the
// user is typing, whether the Secret Service holds a key for it, and the
// outcome of the last key change or connection test. Keys go only to the
// assistant's credential store; the typed key lives in memory until it is
// saved. Main thread only.
class QuelboAIProvidersPreferenceModel final : public QObject {
    Q_OBJECT

public:
    using ProviderID = QuelboAssistantProviderID;
    using ProviderFactory =
        std::function<std::unique_ptr<QuelboAssistantProvider>(ProviderID, const QuelboAssistantCredentialStore &)>;

    struct State {
        ProviderID selectedProvider = ProviderID::ollama;
        QString apiKey;
        bool hasStoredKey = false;
        bool isTesting = false;
        QString status;   // empty: no status line
        bool statusIsError = false;
    };

    // The store and the provider factory are the assistant's own unless a
    // test gives others.
    explicit QuelboAIProvidersPreferenceModel(QuelboAssistantCredentialStore store = QuelboAssistantCredentialStore(),
                                              ProviderFactory makeProvider = {}, QObject *parent = nullptr);
    ~QuelboAIProvidersPreferenceModel() override;

    const State &state() const { return state_; }
    const QuelboAssistantCredentialStore &credentialStore() const { return store_; }

    void setAPIKey(const QString &key);
    void selectProvider(ProviderID provider);
    void refreshStoredKeyState();
    void saveKey();
    void removeKey();
    void testConnection();

    // Whether the typed key holds anything but white space.
    bool canSaveKey() const;
    bool canTestConnection() const;

Q_SIGNALS:
    void changed();

private:
    void update(const std::function<void(State &)> &change);

    QuelboAssistantCredentialStore store_;
    ProviderFactory makeProvider_;
    State state_;
    // Moves on with every provider change, so a key read, save or test that
    // ends after the user moved on says nothing about the provider now shown.
    quint64 selection_ = 0;
    std::shared_ptr<QuelboAssistantProvider> testedProvider_;
};
