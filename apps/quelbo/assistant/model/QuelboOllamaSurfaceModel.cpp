/*
 * Keeps what is known of the Ollama server through two chains of asynchronous calls. A refresh
 * asks for the version and the installed models together, applies them, then loads the catalogue
 * and only then counts as over. A download reports progress until it ends, and a successful one
 * starts a refresh. Each chain has a member that blocks a second run and a counter whose value its
 * callbacks capture, so an answer carrying an old value is dropped.
 */
#include "QuelboOllamaSurfaceModel.h"

#include "QuelboAssistantChatContent.h"

#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QPointer>
#include <QSet>

namespace {
using Models = QList<QuelboOllamaModel>;

// Shown for any catalogue failure; the failure's own description is not used.
const QString catalogFailure = QStringLiteral("The model catalog on ollama.com could not be loaded.");

// A finished future's result, or none when it was cancelled.
template <class T>
std::optional<T> outcome(const QFuture<T> &finished)
{
    // A finished future may hold no result, and result() must not be called on such a one. A
    // cancelled future counts as none even if it holds a result.
    if (finished.isCanceled() || finished.resultCount() == 0)
        return std::nullopt;
    return finished.result();
}

bool containsIgnoringCase(const std::optional<QString> &field, const QString &query)
{
    return field && field->contains(query, Qt::CaseInsensitive);
}
} // namespace

QuelboOllamaSurfaceModel::Server QuelboOllamaSurfaceModel::Server::forClient(QuelboOllamaClient client)
{
    // Each function holds its own copy of the client, so the set stays usable after the argument
    // is gone.
    return {
        [client] { return client.version(); },
        [client] { return client.installedModels(); },
        [client] { return client.catalogModels(); },
        [client](const QString &name, QuelboOllamaClient::ProgressHandler onProgress) {
            return client.pullModel(name, std::move(onProgress));
        },
    };
}

QuelboOllamaSurfaceModel::QuelboOllamaSurfaceModel(QObject *parent)
    : QuelboOllamaSurfaceModel(Server::forClient(QuelboOllamaClient(QuelboOllamaClient::localServerURL())), parent)
{
}

QuelboOllamaSurfaceModel::QuelboOllamaSurfaceModel(Server server, QObject *parent) : QObject(parent), server_(std::move(server)) {}

std::optional<QuelboOllamaModel> QuelboOllamaSurfaceModel::selectedModel() const
{
    if (!selectedModelID_)
        return std::nullopt;
    // The model is looked up by name on each call, so an id that is no longer in the list gives
    // none. applyInstalled() relies on this.
    for (const QuelboOllamaModel &model : models_) {
        if (model.name == *selectedModelID_)
            return model;
    }
    return std::nullopt;
}

QList<QuelboOllamaModel> QuelboOllamaSurfaceModel::filteredCatalogModels() const { return filterCatalog(catalogModels_, catalogSearch_); }

QList<QuelboOllamaModel> QuelboOllamaSurfaceModel::filterCatalog(const QList<QuelboOllamaModel> &catalog, const QString &query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return catalog;
    Models kept;
    for (const QuelboOllamaModel &model : catalog) {
        // For the query " 7b " a model named "x:7b" is kept, and so is one whose parameter size is
        // "7B". A model without details is judged by its name alone.
        if (model.name.contains(trimmed, Qt::CaseInsensitive)
            || (model.details
                && (containsIgnoringCase(model.details->family, trimmed) || containsIgnoringCase(model.details->parameterSize, trimmed))))
            kept.append(model);
    }
    return kept;
}

void QuelboOllamaSurfaceModel::setCatalogSearch(const QString &text)
{
    // Setting the same text again emits nothing, so a view that writes back the value it was just
    // given starts no loop.
    if (text == catalogSearch_)
        return;
    catalogSearch_ = text;
    Q_EMIT catalogSearchChanged();
}

void QuelboOllamaSurfaceModel::setSelectedListTab(QuelboOllamaModelListTab tab)
{
    if (tab == selectedListTab_)
        return;
    selectedListTab_ = tab;
    Q_EMIT selectedListTabChanged();
}

void QuelboOllamaSurfaceModel::setModelToPull(const QString &name)
{
    if (name == modelToPull_)
        return;
    modelToPull_ = name;
    Q_EMIT modelToPullChanged();
}

void QuelboOllamaSurfaceModel::select(const QuelboOllamaModel &model)
{
    const QString id = model.name;
    // Only the name is stored, and it is not checked against the installed list.
    if (selectedModelID_ == id)
        return;
    selectedModelID_ = id;
    Q_EMIT selectionChanged();
}

void QuelboOllamaSurfaceModel::setErrorMessage(const std::optional<QString> &message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = message;
    // The error shares the connection signal because the status line is built from both.
    Q_EMIT connectionChanged();
}

// ---- Refresh ----------------------------------------------------------------------------

void QuelboOllamaSurfaceModel::refresh()
{
    if (refreshing_)
        return;
    // The token is raised before the calls go out, so the callbacks below capture the value of
    // this run.
    const quint64 token = ++refreshToken_;
    refreshing_ = true;
    // This also clears an error left by a download, since both kinds share one field.
    errorMessage_.reset();
    Q_EMIT connectionChanged();

    // Both questions go out at once; the version is awaited first.
    const auto version = server_.version();
    // Not const, because the version callback keeps a copy and may cancel it. Copies of a QFuture
    // share one computation, so cancelling the copy cancels the request.
    auto models = server_.installedModels();
    QuelboFuture::whenFinished(version, this, [this, token, models](const QFuture<QuelboAssistantResult<QString>> &finished) mutable {
        if (token != refreshToken_)
            return;
        const auto received = outcome(finished);
        // Two layers are checked: an empty outer value means cancelled, an empty inner one means
        // the server call failed. Only a failure clears the lists; a cancelled question leaves the
        // old state and just ends the refresh.
        if (!received || !*received) {
            models.cancel();
            if (received)
                failRefresh(received->error());
            else
                endRefresh();
            return;
        }
        const QString serverVersion = **received;
        QuelboFuture::whenFinished(models, this, [this, token, serverVersion](const QFuture<QuelboAssistantResult<Models>> &listed) {
            if (token != refreshToken_)
                return;
            const auto list = outcome(listed);
            if (!list) {
                endRefresh();
            } else if (!*list) {
                failRefresh(list->error());
            } else {
                // The installed list must be applied first, because loadCatalog() reads it to
                // leave out what is installed. refreshing_ stays true until the catalogue has
                // ended too.
                applyInstalled(serverVersion, **list);
                loadCatalog(token);
            }
        });
    });
}

void QuelboOllamaSurfaceModel::endRefresh()
{
    refreshing_ = false;
    Q_EMIT connectionChanged();
}

void QuelboOllamaSurfaceModel::failRefresh(const QuelboAssistantFailure &failure)
{
    // Not reachable means nothing is known: the lists and the selection go,
    // the catalogue's last error stays.
    version_.reset();
    models_.clear();
    catalogModels_.clear();
    catalogLoaded_ = false;
    // Noted before the reset, so selectionChanged goes out only when a selection was really lost.
    const bool hadSelection = selectedModelID_.has_value();
    selectedModelID_.reset();
    errorMessage_ = quelboAssistantFailureDescription(failure);
    refreshing_ = false;
    Q_EMIT installedModelsChanged();
    Q_EMIT catalogChanged();
    if (hadSelection)
        Q_EMIT selectionChanged();
    Q_EMIT connectionChanged();
}

void QuelboOllamaSurfaceModel::applyInstalled(const QString &version, const QList<QuelboOllamaModel> &models)
{
    version_ = version;
    models_ = models;
    // The selection stays on a model that is still there, else moves to the first.
    const auto previous = selectedModelID_;
    // selectedModel() already searches the new list here. With "b" selected and a new list of "a"
    // and "c", the selection moves to "a"; an empty list clears it.
    if (!selectedModel())
        selectedModelID_ = models_.isEmpty() ? std::nullopt : std::optional<QString>(models_.first().name);
    // The list is announced before the selection, so a view has the new rows when it is told which
    // one to mark.
    Q_EMIT installedModelsChanged();
    if (selectedModelID_ != previous)
        Q_EMIT selectionChanged();
    Q_EMIT connectionChanged();
}

void QuelboOllamaSurfaceModel::loadCatalog(quint64 token)
{
    // The names are copied into the callback, so the catalogue is filtered against the list this
    // refresh received.
    QSet<QString> installed;
    for (const QuelboOllamaModel &model : models_)
        installed.insert(model.name);
    QuelboFuture::whenFinished(server_.catalogModels(), this, [this, token, installed](const QFuture<QuelboAssistantResult<Models>> &finished) {
        if (token != refreshToken_)
            return;
        // A cancelled request leaves the previous catalogue and its error as they were, but the
        // refresh still ends below.
        if (const auto catalog = outcome(finished)) {
            catalogModels_.clear();
            if (*catalog) {
                for (const QuelboOllamaModel &model : **catalog) {
                    if (!installed.contains(model.name))
                        catalogModels_.append(model);
                }
                catalogErrorMessage_.reset();
                catalogLoaded_ = true;
            } else {
                // Only the catalogue is affected: the version and the installed models stay, so
                // the manager still counts as connected.
                catalogErrorMessage_ = catalogFailure;
                catalogLoaded_ = false;
            }
            Q_EMIT catalogChanged();
        }
        endRefresh();
    });
}

// ---- Downloads --------------------------------------------------------------------------

void QuelboOllamaSurfaceModel::pull(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || pullingModel_)
        return;
    const quint64 token = ++pullToken_;
    setErrorMessage(std::nullopt);
    pullOutcome_.reset();
    pullingModel_ = trimmed;
    // Name and progress are set before the server is called, so progress reported during that call
    // already passes the handler's check.
    pullProgress_ = QuelboOllamaPullProgress{QStringLiteral("Preparing download"), std::nullopt, std::nullopt};
    Q_EMIT pullChanged();

    // The handler is passed on without a context object, so it needs a guarded pointer. The finish
    // callback below is given this object as its context instead.
    const QPointer<QuelboOllamaSurfaceModel> self(this);
    pullFuture_ = server_.pullModel(trimmed, [self, token](const QuelboOllamaPullProgress &progress) {
        // Events of a cancelled download, or after the manager has gone, are dropped.
        if (!self || token != self->pullToken_ || !self->pullingModel_)
            return;
        self->pullProgress_ = progress;
        Q_EMIT self->pullChanged();
    });
    QuelboFuture::whenFinished(pullFuture_, this, [this, token](const QFuture<QuelboAssistantResult<void>> &finished) {
        endPull(token, finished);
    });
}

void QuelboOllamaSurfaceModel::pullTypedModel() { pull(modelToPull_); }

void QuelboOllamaSurfaceModel::endPull(quint64 token, const QFuture<QuelboAssistantResult<void>> &finished)
{
    // A cancelled download was cleared by cancelPull(); whatever the next
    // download has set since stays.
    if (token != pullToken_)
        return;
    pullFuture_ = {};
    const auto result = outcome(finished);
    if (!result) {
        // Stopped under us (the client dropped it): nothing to report, but
        // the download is over.
        clearPull();
        return;
    }
    if (*result) {
        // The typed name is cleared after any successful download, even if pull() was called with
        // another name.
        setModelToPull(QString());
        // The text needs pullingModel_, so it is built before clearPull(), whose signal then
        // announces the outcome as well.
        pullOutcome_ = QStringLiteral("Downloaded \u201C") + pullingModel_.value_or(QString()) + QStringLiteral("\u201D.");
        clearPull();
        refresh();
        return;
    }
    // The failed model is not listed: only a refresh fills the installed
    // list, and a failure starts none. The typed name stays for a retry.
    setErrorMessage(quelboAssistantFailureDescription(result->error()));
    clearPull();
}

void QuelboOllamaSurfaceModel::cancelPull()
{
    if (pullingModel_)
        pullOutcome_ = QStringLiteral("Download of \u201C") + *pullingModel_ + QStringLiteral("\u201D cancelled.");
    // The token moves on before the future is cancelled, so endPull() ignores the finish that the
    // cancellation causes. With no download running, no outcome is set and clearPull() emits
    // nothing.
    ++pullToken_;
    if (pullFuture_.isValid())
        pullFuture_.cancel();
    pullFuture_ = {};
    clearPull();
}

void QuelboOllamaSurfaceModel::clearPull()
{
    // Nothing to clear means no signal, so repeated calls are harmless to listeners.
    if (!pullingModel_ && !pullProgress_)
        return;
    pullingModel_.reset();
    pullProgress_.reset();
    Q_EMIT pullChanged();
}

// ---- Hand-off ---------------------------------------------------------------------------

void QuelboOllamaSurfaceModel::useInAssistant(const QuelboOllamaModel &model, QuelboSettingsStore &store)
{
    const QString provider = quelboAssistantProviderIDRaw(QuelboAssistantProviderID::ollama);
    store.setValue(QStringLiteral("Quelbo.Assistant.SelectedProvider"), provider);
    // The provider's raw id ends the key, so each provider remembers its own model and choosing
    // one here leaves the others' choices alone.
    store.setValue(QStringLiteral("Quelbo.Assistant.SelectedModel.") + provider, model.name);
    Q_EMIT assistantSelectionRequested(QuelboAssistantProviderID::ollama, model.name);
}

void QuelboOllamaSurfaceModel::useInAssistant(const QuelboOllamaModel &model) { useInAssistant(model, QuelboSettingsStore::standard()); }
