#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QuelboAIProvidersPreferenceModel;
class QuelboStatusLine;

// The "AI Providers" settings pane: pick one of the assistant's providers,
// store, replace or remove its API key in the Secret Service, reach its
// set-up page or the Ollama panel, and test whether it answers. A provider
// asked for from elsewhere (openAIProviderSettings) is taken when the pane
// appears, or at once while it is shown.
class QuelboAIProvidersPane final : public QWidget {
    Q_OBJECT

public:
    struct Services {
        QuelboAIProvidersPreferenceModel *model = nullptr; // the pane takes it
        std::function<void(const QUrl &)> openURL;
        std::function<void()> openOllamaPanel;
    };
    static Services defaultServices();

    explicit QuelboAIProvidersPane(Services services = defaultServices(), QWidget *parent = nullptr);
    ~QuelboAIProvidersPane() override;

    QuelboAIProvidersPreferenceModel &model() const { return *model_; }

    // The texts the pane shows for a provider.
    static QString subtitle(QuelboAssistantProviderID provider, bool hasStoredKey);
    static QString privacyNote(QuelboAssistantProviderID provider);
    static QString symbolName(QuelboAssistantProviderID provider);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void takeRequest();

    QuelboAIProvidersPreferenceModel *model_;
    Services services_;

    QButtonGroup *segments_ = nullptr;
    QLabel *providerIcon_ = nullptr;
    QLabel *providerName_ = nullptr;
    QLabel *providerSubtitle_ = nullptr;
    QWidget *keyControls_ = nullptr;
    QLineEdit *keyField_ = nullptr;
    QPushButton *saveKey_ = nullptr;
    QPushButton *removeKey_ = nullptr;
    QWidget *ollamaControls_ = nullptr;
    QPushButton *testButton_ = nullptr;
    QWidget *testing_ = nullptr;
    QuelboStatusLine *status_ = nullptr;
    QLabel *privacy_ = nullptr;
};
