/*
 * Holds the state behind the AI provider settings and runs the key and connection work that
 * changes it. Each change goes through update(), which alters the state and then emits changed().
 * Store calls and tests answer later through futures, and each remembers the selection number it
 * started with, so that an answer for a provider no longer shown is not displayed. Only one
 * connection test runs at a time, and its provider object is kept until the answer arrives.
 */
#include "QuelboAIProvidersPreferenceModel.h"

#include "apps/quelbo/assistant/core/QuelboAssistantText.h"

#include "apps/quelbo/assistant/core/QuelboAssistantProvider.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderFactory.h"
#include "libs/utilities/QuelboFuture.h"

QuelboAIProvidersPreferenceModel::QuelboAIProvidersPreferenceModel(QuelboAssistantCredentialStore store,
                                                                   ProviderFactory makeProvider, QObject *parent)
    : QObject(parent)
    , store_(std::move(store))
    , makeProvider_(makeProvider ? std::move(makeProvider) : ProviderFactory(&makeAssistantProvider))
{
}

QuelboAIProvidersPreferenceModel::~QuelboAIProvidersPreferenceModel() = default;

void QuelboAIProvidersPreferenceModel::update(const std::function<void(State &)> &change)
{
    // The whole change is made before the signal, so listeners do not see a half-changed state.
    change(state_);
    Q_EMIT changed();
}

void QuelboAIProvidersPreferenceModel::setAPIKey(const QString &key)
{
    // Setting the same text again emits nothing, so a text field that follows the model cannot go
    // round in circles with it.
    if (key != state_.apiKey)
        update([&](State &s) { s.apiKey = key; });
}

bool QuelboAIProvidersPreferenceModel::canSaveKey() const
{
    return !state_.apiKey.trimmed().isEmpty();
}

bool QuelboAIProvidersPreferenceModel::canTestConnection() const
{
    if (state_.isTesting)
        return false;
    // A provider that needs no key can be tested at once; one that needs a key must have it
    // stored, as a key that is only typed does not count.
    return !quelboAssistantProviderRequiresAPIKey(state_.selectedProvider) || state_.hasStoredKey;
}

void QuelboAIProvidersPreferenceModel::selectProvider(ProviderID provider)
{
    // The number moves before anything else, so answers still on their way are already out of date
    // when changed() is emitted. Choosing the same provider again counts as a change too.
    ++selection_;
    update([&](State &s) {
        // The typed key and the old status belong to the former provider and are cleared.
        // isTesting stays, since a test may still be running.
        s.selectedProvider = provider;
        s.apiKey.clear();
        s.status.clear();
        s.statusIsError = false;
    });
    refreshStoredKeyState();
}

void QuelboAIProvidersPreferenceModel::refreshStoredKeyState()
{
    // A provider without a key needs no look into the store.
    if (!quelboAssistantProviderRequiresAPIKey(state_.selectedProvider)) {
        update([](State &s) { s.hasStoredKey = false; });
        return;
    }
    const quint64 selection = selection_;
    QuelboFuture::whenFinished(store_.apiKey(state_.selectedProvider), this,
                               [this, selection](const QFuture<QuelboAssistantCredentialStore::Result<std::optional<QString>>> &done) {
        // For example, a read started at selection 1 is dropped if the user has moved to selection
        // 2 before it ends. A future that finishes without a result is dropped as well.
        if (selection != selection_ || !done.resultCount())
            return;
        const auto key = done.result();
        update([&](State &s) {
            // There are two levels here: the outer result says whether the store could be read,
            // the inner optional whether it holds a key. A store without a key is therefore not an
            // error.
            if (key) {
                s.hasStoredKey = key->has_value();
            } else {
                s.hasStoredKey = false;
                s.status = key.error().description();
                s.statusIsError = true;
            }
        });
    });
}

void QuelboAIProvidersPreferenceModel::saveKey()
{
    // Spaces around the key, often picked up when pasting, are not saved.
    const QString key = state_.apiKey.trimmed();
    if (key.isEmpty())
        return;
    const quint64 selection = selection_;
    QuelboFuture::whenFinished(store_.saveAPIKey(key, state_.selectedProvider), this,
                               [this, selection](const QFuture<QuelboAssistantCredentialStore::Result<void>> &done) {
        if (selection != selection_ || !done.resultCount())
            return;
        const auto saved = done.result();
        update([&](State &s) {
            if (saved) {
                s.apiKey.clear();
                s.hasStoredKey = true;
                s.status = QStringLiteral("API key saved securely in the system keyring.");
                s.statusIsError = false;
            } else {
                // The typed key stays so the user can try again.
                s.status = saved.error().description();
                s.statusIsError = true;
            }
        });
    });
}

void QuelboAIProvidersPreferenceModel::removeKey()
{
    // Shared by both ways out below, so a removal ends in the same state with or without a call to
    // the store.
    const auto removed = [this](State &s) {
        s.apiKey.clear();
        s.hasStoredKey = false;
        s.status = QStringLiteral("Stored API key removed.");
        s.statusIsError = false;
    };
    if (!quelboAssistantProviderRequiresAPIKey(state_.selectedProvider)) {
        update(removed);
        return;
    }
    const quint64 selection = selection_;
    QuelboFuture::whenFinished(store_.deleteAPIKey(state_.selectedProvider), this,
                               [this, selection, removed](const QFuture<QuelboAssistantCredentialStore::Result<void>> &done) {
        if (selection != selection_ || !done.resultCount())
            return;
        const auto result = done.result();
        // On failure only the status changes; the typed key and hasStoredKey stay as they were.
        if (!result) {
            update([&](State &s) {
                s.status = result.error().description();
                s.statusIsError = true;
            });
            return;
        }
        update(removed);
    });
}

void QuelboAIProvidersPreferenceModel::testConnection()
{
    // There is one place for the tested provider, so a second test would replace the first while
    // it was still running.
    if (state_.isTesting)
        return;
    update([](State &s) {
        s.isTesting = true;
        s.status = QStringLiteral("Checking connection\u2026");
        s.statusIsError = false;
    });
    // Built now, for the provider shown now; it lives until its answer.
    testedProvider_ = makeProvider_(state_.selectedProvider, store_);
    const quint64 selection = selection_;
    QuelboFuture::whenFinished(testedProvider_->availableModels(), this,
                               [this, selection](const QFuture<QuelboAssistantResult<QStringList>> &done) {
        // Unlike the other answers, this one does not return early: isTesting must be cleared even
        // when the user has moved on, or no further test could start.
        const bool stillShown = selection == selection_;
        const std::optional<QuelboAssistantResult<QStringList>> result =
            done.resultCount() ? std::optional(done.result()) : std::nullopt;
        update([&](State &s) {
            s.isTesting = false;
            // The answer is about a provider the user has left: it must not
            // show under the one shown now.
            if (!stillShown || !result)
                return;
            if (*result) {
                // A connection that lists no models still counts as a success, but gets its own
                // text instead of a count of zero.
                const qsizetype count = (*result)->size();
                s.status = count > 0 ? QStringLiteral("Connected \u00b7 ") +
                                           QuelboAssistantText::counted(count, QStringLiteral("model")) +
                                           QStringLiteral(" available.")
                                     : QStringLiteral("Connected, but no supported models are available.");
                s.statusIsError = false;
            } else {
                s.status = quelboAssistantFailureDescription(result->error());
                s.statusIsError = true;
            }
        });
        // Let go of the provider once its own delivery has returned.
        QMetaObject::invokeMethod(this, [provider = std::move(testedProvider_)] {}, Qt::QueuedConnection);
    });
}
