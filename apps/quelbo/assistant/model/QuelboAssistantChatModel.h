#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantEditProposal.h"
#include "apps/quelbo/assistant/core/QuelboAssistantFailure.h"
#include "apps/quelbo/assistant/core/QuelboAssistantMessage.h"
#include "apps/quelbo/assistant/core/QuelboAssistantMode.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QuelboAssistantCredentialStore;
class QuelboAssistantGeneration;
class QuelboAssistantProvider;
class QuelboSettingsStore;

// What a request of the assistant learns of its project window. The file and
// the editor's text are asked for when a request is sent.
struct QuelboAssistantChatWindow {
    QUrl projectURL;
    // The file selected in the project; none when there is none.
    std::function<std::optional<QUrl>()> selectedFileURL;
    // The whole text of the active editor, unsaved edits included; none when
    // no editor gives it.
    std::function<QFuture<std::optional<QString>>()> editorText;
};

// What the model reaches outside itself; every member may be left empty.
struct QuelboAssistantChatServices {
    // Where provider, model and mode are remembered; none: the standard store.
    QuelboSettingsStore *defaults = nullptr;
    // A new provider for every refresh and every request; none: the
    // application's providers, cloud keys read from the credential store.
    std::function<std::unique_ptr<QuelboAssistantProvider>(QuelboAssistantProviderID)> makeProvider;
};

// The AI assistant of one project window: the chosen provider, its models
// and the chosen model, chat or agent mode, the text being composed, the
// transcript, the edits the last agent run proposed and the request that
// runs. It loads model lists and sends the conversation through the
// provider interface, streams the reply into the transcript, stops a reply
// on request, and remembers provider, model and mode in the user defaults.
//
// Every request draws a token; stopping draws another one. Whatever a
// stopped or superseded request still delivers (a late piece of text, its
// end, its failure) finds the token changed and is dropped. Main thread only.
class QuelboAssistantChatModel : public QObject {
    Q_OBJECT
public:
    using Window = QuelboAssistantChatWindow;
    using Services = QuelboAssistantChatServices;
    using Role = QuelboAssistantMessage::Role;

    // One row of the transcript.
    struct Entry {
        QUuid id;
        Role role = Role::user;
        // The request as sent, or the reply as received so far (agent fences
        // included), or the text written in place of a reply.
        QString text;
        bool wasStopped = false;
        // What the assistant refused to do for this reply, one sentence each
        // ("The edit of “../x.py” was refused: …"), shown under it.
        QStringList notices;
        // The text is Quelbo's own sentence written in place of a reply (a
        // failure, the agent's limit, a tool step): shown, never sent to the
        // model as if the model had said it.
        bool isOwnText = false;
        // How the reply ended short of its end, as the user reads it with
        // the reply: the failure's sentence, or the cut-off mark when the
        // connection closed mid-reply; empty when it ended well or was stopped.
        QString failure;
        // The connection closed before the reply ended; the text is what came.
        bool wasCut = false;
        bool operator==(const Entry &) const = default;
    };

    // Reads the remembered provider, model and mode, and starts the first
    // refresh of the model list.
    explicit QuelboAssistantChatModel(Window window, Services services = {}, QObject *parent = nullptr);
    ~QuelboAssistantChatModel() override;

    // ---- State -------------------------------------------------------------
    QuelboAssistantProviderID providerID() const { return providerID_; }
    // The selected provider's model names, in its order.
    const QStringList &models() const { return models_; }
    // Empty: none chosen.
    const QString &selectedModel() const { return selectedModel_; }
    QuelboAssistantMode mode() const { return mode_; }
    // The composer's text.
    const QString &prompt() const { return prompt_; }
    // The transcript, oldest first; it only grows.
    const QList<Entry> &entries() const { return entries_; }
    // Edits proposed by the last agent run, awaiting review.
    const QList<QuelboAssistantEditProposal> &pendingEdits() const { return pendingEdits_; }
    // A model-list refresh runs.
    bool isLoading() const { return isLoading_; }
    // One line of connection or progress text.
    const QString &status() const { return status_; }
    // The entry whose reply is being generated.
    const std::optional<QUuid> &generatingEntryID() const { return generatingEntryID_; }
    bool isGenerating() const { return generatingEntryID_.has_value(); }
    // Whether send() would start a request now: a prompt that is not only
    // white space, a chosen model, no refresh and no request running.
    bool canSend() const;

    // ---- Operations --------------------------------------------------------
    void setPrompt(const QString &prompt);
    // Reloads the models of the selected provider and picks one: the one
    // remembered for the provider when listed, else the first.
    void refreshModels();
    // Chooses a model; a name that is not empty is remembered for the provider.
    void selectModel(const QString &name);
    // Switches provider (also to the selected one) and refreshes. A given
    // model name that is not empty is chosen and remembered; otherwise the
    // provider's remembered model comes back.
    void selectProvider(QuelboAssistantProviderID provider, const std::optional<QString> &model = std::nullopt);
    // Takes effect with the next request.
    void setMode(QuelboAssistantMode mode);
    // Sends the composed request with the whole transcript. Does nothing
    // while canSend() is false; the prompt then stays as typed.
    void send();
    // Whether the last reply failed or was cut and can be asked for again now.
    bool canRetry() const;
    // Asks the last request again as a new turn, the composer left as it is.
    void retry();
    // What goes to the model of a transcript: every exchange in order, but
    // not the ones whose reply holds none of the model's words (a failure, a
    // stop before any text), and a cut reply only as far as it came, marked
    // as cut. An entry that is Quelbo's own text is never sent.
    static QList<QuelboAssistantMessage> history(const QList<Entry> &entries);
    // Stops the running request: its reply keeps what arrived and is marked
    // stopped, pending edits are dropped.
    void stopGeneration();
    // After the workspace model wrote a reviewed batch: those edits leave the
    // pending list (edits proposed since stay) and the status says "Connected".
    void editsApplied(const QList<QuelboAssistantEditProposal> &applied);
    // The user rejected a reviewed batch: those edits are discarded (edits
    // proposed since stay), and nothing can apply them any more.
    void editsRejected(const QList<QuelboAssistantEditProposal> &rejected);

Q_SIGNALS:
    void providerChanged();
    void modelsChanged();
    void selectedModelChanged();
    void modeChanged();
    void promptChanged();
    // A row was added at `index` (always the last).
    void entryAppended(int index);
    // The text, the stopped mark or the notices of the row at `index` changed.
    void entryChanged(int index);
    void pendingEditsChanged();
    void loadingChanged();
    void statusChanged();
    // isGenerating() or generatingEntryID() changed.
    void generatingChanged();

private:
    friend class QuelboAssistantGeneration;

    QString storedModel(QuelboAssistantProviderID provider) const;
    std::unique_ptr<QuelboAssistantProvider> makeProvider() const;
    void setStatus(const QString &status);
    void setLoading(bool loading);
    void setSelectedModel(const QString &name);
    void setPendingEdits(const QList<QuelboAssistantEditProposal> &edits);
    void dropPendingEdits(const QList<QuelboAssistantEditProposal> &edits);
    void setGeneratingEntry(const std::optional<QUuid> &id);
    void appendEntry(Role role, const QString &text);
    void setEntryText(int index, const QString &text);
    void appendToEntry(int index, const QString &piece);
    void addEntryNotice(int index, const QString &notice);

    // What a request may still do: only while its token is the current one
    // and its reply row exists.
    bool isCurrent(const QUuid &token, int index) const;
    // The request's end: "Connected", or its failure, which is marked on the
    // reply and becomes its text when none arrived.
    void endGeneration(const QUuid &token, int index, const std::optional<QuelboAssistantFailure> &failure);
    void sendText(const QString &text);
    void refreshIfAsked();
    void setOwnText(int index, const QString &text);

    Window window_;
    QuelboSettingsStore *defaults_ = nullptr;
    std::function<std::unique_ptr<QuelboAssistantProvider>(QuelboAssistantProviderID)> providerFactory_;
    std::unique_ptr<QuelboAssistantCredentialStore> credentialStore_;

    QuelboAssistantProviderID providerID_;
    QStringList models_;
    QString selectedModel_;
    QuelboAssistantMode mode_;
    QString prompt_;
    QList<Entry> entries_;
    QList<QuelboAssistantEditProposal> pendingEdits_;
    bool isLoading_ = false;
    QString status_;
    std::optional<QUuid> generatingEntryID_;
    QPointer<QuelboAssistantGeneration> generation_;
    QUuid generationToken_;
    // Only the newest refresh publishes; an older one (for a provider the
    // user has left, say) is dropped when it completes.
    quint64 refreshSerial_ = 0;
    // The provider's key changed while a request ran: refresh when it ends.
    bool refreshAfterRequest_ = false;
};
