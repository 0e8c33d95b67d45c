#pragma once

#include "QuelboOllamaModelListTab.h"

#include "apps/quelbo/assistant/core/QuelboAssistantFailure.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"
#include "apps/quelbo/assistant/core/QuelboOllamaClient.h"
#include "apps/quelbo/assistant/core/QuelboOllamaModel.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The state of one Ollama model manager: whether the local server answers,
// its installed models, the public catalogue's models that are not
// installed, and at most one download at a time. Each Ollama surface owns
// one; nothing of it is stored. Main thread only.
//
// A refresh and a download may run at the same time; each is guarded by its
// own flag, and a second request of either while one runs is ignored.
class QuelboSettingsStore;

class QuelboOllamaSurfaceModel : public QObject {
    Q_OBJECT
public:
    // The server operations the manager calls, so tests can answer them
    // one step at a time. forClient() binds them to a real client.
    struct Server {
        using Models = QList<QuelboOllamaModel>;
        std::function<QFuture<QuelboAssistantResult<QString>>()> version;
        std::function<QFuture<QuelboAssistantResult<Models>>()> installedModels;
        std::function<QFuture<QuelboAssistantResult<Models>>()> catalogModels;
        std::function<QFuture<QuelboAssistantResult<void>>(const QString &, QuelboOllamaClient::ProgressHandler)> pullModel;

        static Server forClient(QuelboOllamaClient client);
    };

    // A manager of the server on this machine, at its fixed local address.
    explicit QuelboOllamaSurfaceModel(QObject *parent = nullptr);
    QuelboOllamaSurfaceModel(Server server, QObject *parent = nullptr);

    // Present exactly while the manager counts as connected.
    const std::optional<QString> &version() const { return version_; }
    // In the order the server lists them; empty after a failed refresh.
    const QList<QuelboOllamaModel> &models() const { return models_; }
    // The catalogue's models whose names are not installed, as of the last refresh.
    const QList<QuelboOllamaModel> &catalogModels() const { return catalogModels_; }
    // The catalogue has answered since the server was last reached, so an
    // empty list means "nothing left to install", not "still loading".
    bool isCatalogLoaded() const { return catalogLoaded_; }
    const std::optional<QString> &catalogErrorMessage() const { return catalogErrorMessage_; }
    const QString &catalogSearch() const { return catalogSearch_; }
    QuelboOllamaModelListTab selectedListTab() const { return selectedListTab_; }
    // The selected installed model's name. Names, not digests: tags that
    // alias one model ("llama3:latest", "llama3:8b") share a digest.
    const std::optional<QString> &selectedModelID() const { return selectedModelID_; }
    const QString &modelToPull() const { return modelToPull_; }
    bool isRefreshing() const { return refreshing_; }
    // The running download: its name and last progress, both present while it runs.
    const std::optional<QString> &pullingModel() const { return pullingModel_; }
    const std::optional<QuelboOllamaPullProgress> &pullProgress() const { return pullProgress_; }
    // The last connection or download error.
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    // How the last download ended when it did not fail: finished or
    // cancelled, naming the model; none while one runs or after a failure.
    const std::optional<QString> &pullOutcome() const { return pullOutcome_; }

    // The installed model that selectedModelID() names, if any.
    std::optional<QuelboOllamaModel> selectedModel() const;
    // The catalogue list narrowed by the search text.
    QList<QuelboOllamaModel> filteredCatalogModels() const;
    // Keeps the models whose name, family or parameter size contains the
    // trimmed query, ignoring case; a blank query keeps them all.
    static QList<QuelboOllamaModel> filterCatalog(const QList<QuelboOllamaModel> &catalog, const QString &query);

    void setCatalogSearch(const QString &text);
    void setSelectedListTab(QuelboOllamaModelListTab tab);
    void setModelToPull(const QString &name);
    void select(const QuelboOllamaModel &model);

    // Asks the server for its version and models, then the catalogue.
    void refresh();
    // Downloads the named model (trimmed); ignored for a blank name or while
    // another download runs. A finished download refreshes the lists.
    void pull(const QString &name);
    void pullTypedModel();
    // Stops the running download at once; its end shows nothing.
    void cancelPull();

    // Makes `model` the assistant's choice: Ollama and the model's name are
    // remembered where a new assistant reads them, then asked of the
    // window's assistant (assistantSelectionRequested).
    void useInAssistant(const QuelboOllamaModel &model, QuelboSettingsStore &store);
    void useInAssistant(const QuelboOllamaModel &model);

Q_SIGNALS:
    // The user chose a model for the assistant; the choice is stored already.
    void assistantSelectionRequested(QuelboAssistantProviderID provider, const QString &model);
    // version, isRefreshing or errorMessage
    void connectionChanged();
    void installedModelsChanged();
    void selectionChanged();
    // catalogModels, isCatalogLoaded or catalogErrorMessage
    void catalogChanged();
    void catalogSearchChanged();
    void selectedListTabChanged();
    void modelToPullChanged();
    // pullingModel, pullProgress or pullOutcome
    void pullChanged();

private:
    void setErrorMessage(const std::optional<QString> &message);
    void endRefresh();
    void failRefresh(const QuelboAssistantFailure &failure);
    void applyInstalled(const QString &version, const QList<QuelboOllamaModel> &models);
    void loadCatalog(quint64 token);
    void endPull(quint64 token, const QFuture<QuelboAssistantResult<void>> &finished);
    void clearPull();

    Server server_;
    std::optional<QString> version_;
    QList<QuelboOllamaModel> models_;
    QList<QuelboOllamaModel> catalogModels_;
    bool catalogLoaded_ = false;
    QString catalogSearch_;
    QuelboOllamaModelListTab selectedListTab_ = QuelboOllamaModelListTab::installed;
    std::optional<QString> selectedModelID_;
    QString modelToPull_;
    bool refreshing_ = false;
    std::optional<QuelboOllamaPullProgress> pullProgress_;
    std::optional<QString> pullingModel_;
    std::optional<QString> pullOutcome_;
    std::optional<QString> errorMessage_;
    std::optional<QString> catalogErrorMessage_;

    // Each refresh and each download has its own token; an answer that
    // arrives under an older token belongs to a superseded or cancelled run.
    quint64 refreshToken_ = 0;
    quint64 pullToken_ = 0;
    QFuture<QuelboAssistantResult<void>> pullFuture_;
};
