#pragma once

#include "apps/quelbo/assistant/model/QuelboAssistantPanelPrompt.h"
#include "apps/quelbo/assistant/model/QuelboAssistantPanelState.h"

#include "apps/quelbo/assistant/core/QuelboAssistantContext.h"
#include "apps/quelbo/assistant/core/QuelboAssistantCredentialStore.h"
#include "apps/quelbo/assistant/core/QuelboAssistantEditProposal.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProjectAction.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProvider.h"
#include "apps/quelbo/workspace/chrome/QuelboKeyedWidgetRows.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <array>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QuelboAssistantAPIKeyDialog;
class QuelboBoxFrame;
class QuelboSettingsStore;

// A complete assistant chat in one narrow panel: provider and model choice
// with the connection status, the context options, the transcript and a
// composer with attachments. A reply may propose one replacement of the
// current file or one project action; the panel only offers them for review
// and hands them to its host, which decides and acts.
class QuelboAssistantPanel : public QWidget {
    Q_OBJECT
public:
    struct Services {
        QuelboSettingsStore *defaults = nullptr; // the standard store when not set
        std::function<std::unique_ptr<QuelboAssistantProvider>(QuelboAssistantProviderID,
                                                               const QuelboAssistantCredentialStore &)>
            makeProvider; // the provider factory when not set
        QString credentialService = QuelboAssistantCredentialStore::defaultService;
        std::function<void(const QUrl &)> openURL; // the desktop's browser when not set
    };

    explicit QuelboAssistantPanel(QWidget *parent = nullptr);
    explicit QuelboAssistantPanel(Services services, QWidget *parent = nullptr);
    ~QuelboAssistantPanel() override;

    // Set by the host. The context is asked for before every send from the
    // composer ("Preparing…" shows until it answers); without an answer the
    // previous context stays in force.
    std::function<void(const QuelboAssistantEditProposal &)> onReviewEdit;
    std::function<void(const QuelboAssistantProjectActionProposal &)> onReviewProjectAction;
    std::function<QFuture<std::optional<QuelboAssistantContext>>()> onRequestContext;
    // Asks the host for the context now, so the context bar names the
    // project and file before the first send; the host calls it when it has
    // set onRequestContext and whenever its selected file changes.
    void refreshContext();
    // What a dropped web link is refused with.
    static QString webLinkRefusal();
    // What a bubble shows of a message: replies without Markdown's marks, and
    // long words breakable.
    static QString bubbleText(QuelboAssistantMessage::Role role, const QString &text);

    QuelboAssistantProviderID providerID() const { return provider_->providerID(); }
    const QuelboAssistantPanelConnection &connection() const { return connection_; }
    const QList<QuelboAssistantMessage> &messages() const { return messages_; }
    const QList<QuelboAssistantAttachment> &pendingAttachments() const { return pendingAttachments_; }
    const QuelboAssistantContext &context() const { return context_; }
    QuelboAssistantPanelControls controls() const;

    // User actions, as the controls trigger them.
    void switchProvider(QuelboAssistantProviderID provider);
    void checkProvider();
    void sendOrStop();
    void retryLastMessage();
    void startNewChat();
    void addAttachments(const QStringList &paths, const QList<QImage> &images);
    void removeAttachment(qsizetype index);
    // The paperclip: a file dialog, window modal on this panel, whose chosen
    // files are added as attachments.
    void chooseAttachments();
    void reviewSuggestedEdit();
    void reviewSuggestedProjectAction();
    // The set-up button: a cloud provider's key dialog, else the provider's page.
    void openProviderSetup();

    // The parts a test or a screenshot drives.
    QComboBox *providerPicker() const { return providerPicker_; }
    QComboBox *modelPicker() const { return modelPicker_; }
    QLineEdit *composer() const { return composer_; }
    QPushButton *sendButton() const { return send_; }
    QPushButton *retryButton() const { return retry_; }
    QPushButton *setupButton() const { return setup_; }
    QLabel *statusLabel() const { return status_; }
    QLabel *errorLabel() const { return error_; }
    QLabel *contextSummaryLabel() const { return contextSummary_; }
    QPushButton *editReviewButton() const { return editButton_; }
    QPushButton *projectActionButton() const { return actionButton_; }
    QToolButton *attachButton() const { return attach_; }
    // The texts of the transcript's bubbles and notices, oldest first.
    QStringList transcriptTexts() const;

Q_SIGNALS:
    // The key dialog of a cloud provider is open (window modal, on this panel).
    void apiKeyDialogShown(QuelboAssistantAPIKeyDialog *dialog);
    // A key could not be read, saved or removed; the text says why.
    void apiKeyNotSaved(const QString &message);
    // The paperclip's file dialog is open (window modal, on this panel).
    void attachmentDialogShown(QFileDialog *dialog);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *root);
    void buildContextBar(QVBoxLayout *root);
    void buildTranscript(QVBoxLayout *root);
    void buildComposer(QVBoxLayout *root);
    void refreshControls();
    void refreshContextOptions();
    void refreshAttachments();
    QWidget *attachmentChip(const QString &key, const QuelboAssistantAttachment &attachment);
    void rebuildModelMenu();
    void resetConversation();
    void setConnection(QuelboAssistantPanelConnection connection);
    void submit(const QString &prompt, const QList<QuelboAssistantAttachment> &attachments);
    void appendDelta(const QString &piece);
    void finishResponse();
    void responseStopped();
    void responseFailed(const QuelboAssistantFailure &failure);
    void dropUnansweredTurn();
    // Runs the check that a key change asked for while a reply ran.
    void checkIfAsked();
    void clearReply();
    QLabel *appendTranscriptEntry(QuelboAssistantMessage::Role role, const QString &text);
    void appendTranscriptNotice(const QString &text);
    void appendTranscriptWidget(QWidget *widget);
    // Whether a proposal was offered for review.
    bool offerEditProposal(const QString &reply, const QuelboAssistantContext &context, bool includedCompleteFile);
    void offerProjectAction(const QString &reply, const QuelboAssistantContext &context);
    void scrollTranscriptToEnd();
    void setDropHighlight(bool on);
    void presentAPIKeyDialog(bool hasStoredKey);
    void showAPIKeyNotSaved(const QString &message);
    std::optional<QString> selectedModel() const;

    Services services_;
    QuelboSettingsStore *defaults_;
    // Outlines the panel while something it can attach is dragged over it.
    QuelboBoxFrame *dropOutline_ = nullptr;
    QuelboAssistantCredentialStore credentialStore_;
    std::shared_ptr<QuelboAssistantProvider> provider_;

    QLabel *statusDot_ = nullptr;
    QLabel *status_ = nullptr;
    QComboBox *providerPicker_ = nullptr;
    QComboBox *modelPicker_ = nullptr;
    QToolButton *refresh_ = nullptr;
    QPushButton *setup_ = nullptr;
    QToolButton *newChat_ = nullptr;
    QWidget *contextRows_ = nullptr;
    QVBoxLayout *contextRowsLayout_ = nullptr;
    QLabel *contextProjectIcon_ = nullptr;
    QLabel *contextProjectName_ = nullptr;
    // Project overview, current file, selection.
    std::array<QCheckBox *, 3> contextOptionBoxes_{};
    QLabel *contextSummary_ = nullptr;
    QToolButton *contextDisclosure_ = nullptr;
    QScrollArea *transcriptScroll_ = nullptr;
    QVBoxLayout *transcript_ = nullptr;
    QLabel *emptyTranscript_ = nullptr;
    QLabel *error_ = nullptr;
    QPushButton *retry_ = nullptr;
    QWidget *attachmentRow_ = nullptr;
    // One chip per pending attachment, kept while it stays.
    std::unique_ptr<QuelboKeyedWidgetRows<std::pair<QString, QuelboAssistantAttachment>>> attachmentChips_;
    QToolButton *attach_ = nullptr;
    QLineEdit *composer_ = nullptr;
    QPushButton *send_ = nullptr;

    QuelboAssistantContext context_;
    QuelboAssistantPanelConnection connection_;
    QList<QuelboAssistantMessage> messages_;
    QStringList availableModels_;
    QuelboAssistantPanelPrompt::Options options_;
    QList<QuelboAssistantAttachment> pendingAttachments_;
    std::optional<QString> attachmentError_;
    bool hasStoredAPIKey_ = false;
    bool contextExpanded_ = false;
    bool preparing_ = false;
    bool checkAfterReply_ = false;
    // The transcript is at its end and stays there as it grows.
    bool followsEnd_ = true;
    quint64 checkSerial_ = 0;
    QFuture<QuelboAssistantResult<void>> reply_;
    bool replying_ = false;
    quint64 replySerial_ = 0; // which reply a late answer belongs to
    QPointer<QLabel> activeResponseLabel_;
    QString activeResponse_;
    std::optional<QString> lastSubmittedPrompt_;
    QList<QuelboAssistantAttachment> lastSubmittedAttachments_;
    std::optional<QuelboAssistantEditProposal> pendingEdit_;
    QPointer<QPushButton> editButton_;
    std::optional<QuelboAssistantProjectActionProposal> pendingAction_;
    QPointer<QPushButton> actionButton_;
    std::optional<QuelboAssistantContext> activeRequestContext_;
    bool activeRequestIncludedCompleteFile_ = false;
};
