/*
 * Runs the conversation of one window: model lists and replies arrive asynchronously, possibly
 * after the user has moved on. Two guards deal with that: refreshSerial_ lets only the newest
 * refresh publish, and generationToken_ tells the current request from older ones. A request goes
 * from send or retry to sendText, which adds two rows, gathers its inputs and starts a
 * QuelboAssistantGeneration; it finishes in endGeneration or stopGeneration. Signals can run slots
 * that call back into the model, so the order of state changes and signals matters.
 */
#include "QuelboAssistantChatModel.h"

#include "QuelboAssistantGeneration.h"

#include "apps/quelbo/assistant/core/QuelboAssistantCredentialChanges.h"
#include "apps/quelbo/assistant/core/QuelboAssistantCredentialStore.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProvider.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderFactory.h"
#include "apps/quelbo/assistant/core/QuelboAssistantText.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

namespace {

// Earlier runs saved under these names; with another spelling the remembered choice is no longer
// found.
const QString providerKey = QStringLiteral("Quelbo.Assistant.SelectedProvider");
const QString modeKey = QStringLiteral("Quelbo.Assistant.Mode");

// Each provider has a key of its own, so switching away and back finds the model last chosen
// there.
QString modelKey(QuelboAssistantProviderID provider)
{
    return QStringLiteral("Quelbo.Assistant.SelectedModel.") + quelboAssistantProviderIDRaw(provider);
}

} // namespace

// Ollama and chat mode are starting values that stay when the store holds nothing that can be read
// as a provider or mode.
QuelboAssistantChatModel::QuelboAssistantChatModel(Window window, Services services, QObject *parent)
    : QObject(parent), window_(std::move(window)),
      defaults_(services.defaults ? services.defaults : &QuelboSettingsStore::standard()),
      providerFactory_(std::move(services.makeProvider)),
      credentialStore_(std::make_unique<QuelboAssistantCredentialStore>()),
      providerID_(QuelboAssistantProviderID::ollama), mode_(QuelboAssistantMode::chat),
      status_(QStringLiteral("Ready")), generationToken_(QUuid::createUuid())
{
    if (const auto stored = quelboAssistantProviderIDFromRaw(defaults_->string(providerKey)))
        providerID_ = *stored;
    // Has to follow the choice of provider, because the key it reads contains the provider's name.
    selectedModel_ = storedModel(providerID_);
    if (const auto stored = quelboAssistantModeFromRaw(defaults_->string(modeKey)))
        mode_ = *stored;
    // A key saved or removed anywhere (the settings, a chat window) is what
    // the provider answers with from now on: ask it again, after the request
    // that runs, which still carries the old key.
    connect(&QuelboAssistantCredentialChanges::instance(), &QuelboAssistantCredentialChanges::apiKeyChanged, this,
            [this](const QString &service, QuelboAssistantProviderID provider) {
                if (service != credentialStore_->service() || provider != providerID_)
                    return;
                if (isGenerating())
                    refreshAfterRequest_ = true;
                else
                    refreshModels();
            });
    refreshModels();
}

// Defined here, where QuelboAssistantCredentialStore is a complete type; the header only declares
// it, and the unique_ptr needs the full type to delete it.
QuelboAssistantChatModel::~QuelboAssistantChatModel() = default;

// ---- Selection and models --------------------------------------------------

QString QuelboAssistantChatModel::storedModel(QuelboAssistantProviderID provider) const
{
    return defaults_->string(modelKey(provider));
}

std::unique_ptr<QuelboAssistantProvider> QuelboAssistantChatModel::makeProvider() const
{
    // Both branches use providerID_ as it stands at the call, which is why selectProvider sets it
    // before refreshing.
    if (providerFactory_)
        return providerFactory_(providerID_);
    return makeAssistantProvider(providerID_, *credentialStore_);
}

// Loading is raised first and keeps canSend and canRetry false until the newest refresh has
// answered.
void QuelboAssistantChatModel::refreshModels()
{
    setLoading(true);
    setStatus(QStringLiteral("Connecting\u2026"));
    // Shared so that the callback below can hold a copy, which keeps the provider alive while its
    // future is pending.
    std::shared_ptr<QuelboAssistantProvider> provider = makeProvider();
    // Testing contains tells a remembered name from none at all; without one, the present
    // selection is preferred.
    const QString preferred =
        defaults_->contains(modelKey(providerID_)) ? storedModel(providerID_) : selectedModel_;
    // If refresh 1 is pending when refresh 2 starts, the member stands at 2, so the answer
    // carrying 1 returns early and leaves list, status and loading flag to the other.
    const quint64 serial = ++refreshSerial_;
    QuelboFuture::whenFinished(
        provider->availableModels(), this,
        [this, provider, preferred, serial](const QFuture<QuelboAssistantResult<QStringList>> &finished) {
            // A newer refresh (another provider's, say) publishes instead.
            if (serial != refreshSerial_)
                return;
            // A future can finish without a result, for instance when it is cancelled, and reading
            // one would then be invalid; that case becomes an ordinary transport failure.
            const QuelboAssistantResult<QStringList> result =
                finished.resultCount() > 0
                    ? finished.result()
                    : QuelboAssistantResult<QStringList>(std::unexpected(QuelboAssistantFailure(
                          QuelboAssistantTransportError{0, QuelboAssistantGeneration::interruptedDescription()})));
            if (result) {
                if (models_ != *result) {
                    models_ = *result;
                    Q_EMIT modelsChanged();
                }
                // With models a and b and a preferred c, a is chosen and remembered. For an empty
                // list value(0) gives an empty string, so the selection is cleared while the
                // stored name stays.
                const QString chosen = models_.contains(preferred) ? preferred : models_.value(0);
                selectModel(chosen);
                setStatus(models_.isEmpty() ? QStringLiteral("No models") : QStringLiteral("Connected"));
            } else {
                if (!models_.isEmpty()) {
                    models_.clear();
                    Q_EMIT modelsChanged();
                }
                // The remembered names stay in the user defaults.
                setSelectedModel(QString());
                setStatus(quelboAssistantFailureDescription(result.error()));
            }
            // Lowered last, so a slot of loadingChanged finds list, selection and status already
            // settled.
            setLoading(false);
        });
}

void QuelboAssistantChatModel::selectModel(const QString &name)
{
    setSelectedModel(name);
    if (!name.isEmpty())
        defaults_->setValue(modelKey(providerID_), name);
}

void QuelboAssistantChatModel::selectProvider(QuelboAssistantProviderID provider, const std::optional<QString> &model)
{
    // The refresh at the end of this method also serves one that was owed for a changed key.
    refreshAfterRequest_ = false;
    if (providerID_ != provider) {
        providerID_ = provider;
        Q_EMIT providerChanged();
    }
    defaults_->setValue(providerKey, quelboAssistantProviderIDRaw(provider));
    if (model && !model->isEmpty()) {
        defaults_->setValue(modelKey(provider), *model);
        setSelectedModel(*model);
    } else {
        // Shows the remembered name at once; the refresh may still replace it when the provider no
        // longer lists it.
        setSelectedModel(storedModel(provider));
    }
    refreshModels();
}

void QuelboAssistantChatModel::setMode(QuelboAssistantMode mode)
{
    // Written before the comparison, so picking the mode already in use still gets it remembered.
    defaults_->setValue(modeKey, quelboAssistantModeRaw(mode));
    if (mode_ == mode)
        return;
    mode_ = mode;
    Q_EMIT modeChanged();
}

void QuelboAssistantChatModel::setPrompt(const QString &prompt)
{
    if (prompt_ == prompt)
        return;
    prompt_ = prompt;
    Q_EMIT promptChanged();
}

// ---- Requests ----------------------------------------------------------------

bool QuelboAssistantChatModel::canSend() const
{
    return !QuelboAssistantText::trimmed(prompt_).isEmpty() && !selectedModel_.isEmpty() && !isLoading_ &&
           !isGenerating();
}

void QuelboAssistantChatModel::send()
{
    if (!canSend())
        return;
    // Taken before setPrompt empties the member it comes from.
    const QString text = QuelboAssistantText::trimmed(prompt_);
    setPrompt(QString());
    sendText(text);
}

bool QuelboAssistantChatModel::canRetry() const
{
    if (selectedModel_.isEmpty() || isLoading_ || isGenerating() || entries_.size() < 2)
        return false;
    const Entry &last = entries_.last();
    // Needs a request followed by a failed reply at the very end. A stopped reply has no failure
    // set, so it cannot be retried.
    return last.role == Role::assistant && !last.failure.isEmpty()
        && entries_.at(entries_.size() - 2).role == Role::user;
}

void QuelboAssistantChatModel::retry()
{
    if (!canRetry())
        return;
    // The argument refers into entries_, which sendText grows. It is copied into the new row
    // before the list can reallocate, and must not be read after that.
    sendText(entries_.at(entries_.size() - 2).text);
}

QList<QuelboAssistantMessage> QuelboAssistantChatModel::history(const QList<Entry> &entries)
{
    // Whether a reply holds any of the model's words.
    const auto hasModelWords = [](const Entry &entry) { return !entry.isOwnText && !entry.text.isEmpty(); };
    QList<QuelboAssistantMessage> messages;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        if (entry.role == Role::user) {
            // A request whose reply never came is left out with it: the model
            // would otherwise read it twice after a retry.
            if (i + 1 < entries.size() && entries.at(i + 1).role != Role::user && !hasModelWords(entries.at(i + 1)))
                continue;
            messages.append({entry.role, entry.text, {}});
            continue;
        }
        if (!hasModelWords(entry))
            continue;
        // A reply that ended short is sent as far as it came, and says so.
        messages.append({entry.role,
                         entry.failure.isEmpty() ? entry.text : QuelboAssistantProviderError::cutReplyText(entry.text),
                         {}});
    }
    return messages;
}

// Callers must have checked canSend or canRetry; nothing here tests for a running request. Edits
// still awaiting review from an earlier run are discarded.
void QuelboAssistantChatModel::sendText(const QString &text)
{
    setPendingEdits({});
    appendEntry(Role::user, text);
    // Read between the two appends: with 4 rows before, the request takes index 4, the size is
    // then 5, and the reply lands at 5. Rows are never removed, so the index stays right.
    const int index = int(entries_.size());
    appendEntry(Role::assistant, QString());

    QuelboAssistantGeneration::Request request;
    request.token = QUuid::createUuid();
    request.index = index;
    // From here on an older request fails the token test in isCurrent and endGeneration.
    generationToken_ = request.token;
    setGeneratingEntry(entries_.last().id);
    setStatus(QStringLiteral("Thinking\u2026"));

    // The whole transcript but the new reply row; earlier replies as they
    // stand (fences included), Quelbo's own words left out.
    request.history = history(entries_.mid(0, entries_.size() - 1));
    // What the request uses is fixed now; later changes do not reach it.
    request.provider = makeProvider();
    request.model = selectedModel_;
    request.mode = mode_;
    request.projectURL = window_.projectURL;
    // Calling an empty std::function throws, hence the test. The editor's function is copied below
    // without being called here.
    request.fileURL = window_.selectedFileURL ? window_.selectedFileURL() : std::nullopt;
    request.editorText = window_.editorText;

    // The handle of an earlier request that has ended or been stopped is
    // simply replaced.
    auto *generation = new QuelboAssistantGeneration(*this, std::move(request));
    // Stored before start(): if the request ended within that call, endGeneration would clear the
    // pointer, and a later assignment would bring the finished request back.
    generation_ = generation;
    generation->start();
}

void QuelboAssistantChatModel::stopGeneration()
{
    if (!generatingEntryID_)
        return;
    if (generation_) {
        generation_->stop();
        // Deletion waits for the event loop, because this may run in a slot called from the
        // generation's own code.
        generation_->deleteLater();
        generation_ = nullptr;
    }
    // Whatever the stopped request still delivers finds another token.
    generationToken_ = QUuid::createUuid();
    int stopped = -1;
    // The running reply is remembered by id, so its row has to be looked up; stopped stays -1 if
    // none matches, and no row signal is sent.
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == *generatingEntryID_) {
            entries_[i].wasStopped = true;
            stopped = int(i);
            break;
        }
    }
    // The state is whole before anyone hears of it: an observer may send
    // again, or stop again, from its slot.
    setGeneratingEntry(std::nullopt);
    setPendingEdits({});
    setStatus(QStringLiteral("Stopped"));
    if (stopped >= 0)
        Q_EMIT entryChanged(stopped);
    // Comes last because the owed refresh replaces "Stopped" with "Connecting…".
    refreshIfAsked();
}

void QuelboAssistantChatModel::dropPendingEdits(const QList<QuelboAssistantEditProposal> &edits)
{
    // The review showed a batch as it was when it opened; a request sent
    // meanwhile may have proposed others, which stay.
    QList<QuelboAssistantEditProposal> remaining;
    // Edits are compared by value: with b and c pending and a and b reviewed, only c remains.
    for (const QuelboAssistantEditProposal &edit : pendingEdits_)
        if (!edits.contains(edit))
            remaining.append(edit);
    setPendingEdits(remaining);
}

void QuelboAssistantChatModel::editsApplied(const QList<QuelboAssistantEditProposal> &applied)
{
    dropPendingEdits(applied);
    setStatus(QStringLiteral("Connected"));
}

void QuelboAssistantChatModel::editsRejected(const QList<QuelboAssistantEditProposal> &rejected)
{
    dropPendingEdits(rejected);
}

bool QuelboAssistantChatModel::isCurrent(const QUuid &token, int index) const
{
    return token == generationToken_ && index >= 0 && index < entries_.size();
}

void QuelboAssistantChatModel::endGeneration(const QUuid &token, int index,
                                             const std::optional<QuelboAssistantFailure> &failure)
{
    // Only the token decides here. An index out of range skips the row but must still end the
    // request, or isGenerating() would stay true and block sending.
    if (token != generationToken_)
        return;
    if (failure) {
        const QString description = quelboAssistantFailureDescription(*failure);
        // Gives null when the failure holds another alternative, such as a transport error, so
        // only a provider error of the cut-off kind counts as a cut.
        const auto *error = std::get_if<QuelboAssistantProviderError>(&*failure);
        const bool cut = error && error->kind == QuelboAssistantProviderError::Kind::cutOff;
        if (index >= 0 && index < entries_.size()) {
            Entry &entry = entries_[index];
            // Where the reply stands it says how it ended: a cut keeps what
            // came under its mark; a failure without the model's words is the
            // failure itself.
            entry.wasCut = cut && !entry.text.isEmpty() && !entry.isOwnText;
            // Take a reply holding "Hel": a cut keeps the text and stores the mark, another
            // failure keeps it and stores the description. An empty reply, or one holding Quelbo's
            // own text, gets the description as its text and isOwnText, so history leaves it out.
            entry.failure = entry.wasCut ? QuelboAssistantProviderError::cutOffMark() : description;
            if (entry.text.isEmpty() || entry.isOwnText) {
                entry.text = description;
                entry.isOwnText = true;
            }
            Q_EMIT entryChanged(index);
        }
        setStatus(description);
    } else {
        setStatus(QStringLiteral("Connected"));
    }
    generation_ = nullptr;
    setGeneratingEntry(std::nullopt);
    refreshIfAsked();
}

void QuelboAssistantChatModel::refreshIfAsked()
{
    if (!refreshAfterRequest_)
        return;
    // Lowered before the call, so one key change causes one refresh even if a slot reached from
    // refreshModels leads back here.
    refreshAfterRequest_ = false;
    refreshModels();
}

// ---- Fields --------------------------------------------------------------------

void QuelboAssistantChatModel::setStatus(const QString &status)
{
    // An unchanged value sends no signal, and a new one is stored before the signal, so slots read
    // the new state. The other field setters below work the same way.
    if (status_ == status)
        return;
    status_ = status;
    Q_EMIT statusChanged();
}

void QuelboAssistantChatModel::setLoading(bool loading)
{
    if (isLoading_ == loading)
        return;
    isLoading_ = loading;
    Q_EMIT loadingChanged();
}

void QuelboAssistantChatModel::setSelectedModel(const QString &name)
{
    if (selectedModel_ == name)
        return;
    selectedModel_ = name;
    Q_EMIT selectedModelChanged();
}

void QuelboAssistantChatModel::setPendingEdits(const QList<QuelboAssistantEditProposal> &edits)
{
    if (pendingEdits_ == edits)
        return;
    pendingEdits_ = edits;
    Q_EMIT pendingEditsChanged();
}

void QuelboAssistantChatModel::setGeneratingEntry(const std::optional<QUuid> &id)
{
    if (generatingEntryID_ == id)
        return;
    generatingEntryID_ = id;
    Q_EMIT generatingChanged();
}

void QuelboAssistantChatModel::appendEntry(Role role, const QString &text)
{
    // Filled by position: id, role, text, wasStopped. A field inserted among the first four of
    // Entry would shift these values.
    entries_.append({QUuid::createUuid(), role, text, false});
    Q_EMIT entryAppended(int(entries_.size() - 1));
}

void QuelboAssistantChatModel::setEntryText(int index, const QString &text)
{
    // The index must be in range; the row methods here do not check it. Equal text is not enough
    // to return early: if the row was Quelbo's own, the flag must still be cleared or history
    // would leave the reply out.
    if (entries_[index].text == text && !entries_[index].isOwnText)
        return;
    entries_[index].text = text;
    entries_[index].isOwnText = false;
    Q_EMIT entryChanged(index);
}

void QuelboAssistantChatModel::setOwnText(int index, const QString &text)
{
    // The reverse case: the same words still need the flag set, or they would be sent to the model
    // as its own.
    if (entries_[index].text == text && entries_[index].isOwnText)
        return;
    entries_[index].text = text;
    entries_[index].isOwnText = true;
    Q_EMIT entryChanged(index);
}

void QuelboAssistantChatModel::appendToEntry(int index, const QString &piece)
{
    // The first real piece replaces Quelbo's placeholder sentence: "Hi" leaves just "Hi", and a
    // following " all" makes "Hi all".
    if (entries_[index].isOwnText) {
        entries_[index].text.clear();
        entries_[index].isOwnText = false;
    }
    entries_[index].text += piece;
    Q_EMIT entryChanged(index);
}

void QuelboAssistantChatModel::addEntryNotice(int index, const QString &notice)
{
    // A notice raised repeatedly for the same reply is listed once and sends one signal.
    if (entries_[index].notices.contains(notice))
        return;
    entries_[index].notices.append(notice);
    Q_EMIT entryChanged(index);
}
