#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantEditProposal.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QMetaObject>
#include <QUuid>

#include <functional>

#include <optional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;
class QuelboAssistantChatModel;
class QuelboAssistantEditsModel;
class QuelboEditorTabsModel;
class QuelboLayoutModel;
class QuelboAssistantChip;
class QuelboAssistantComposer;
class QuelboAssistantReviewStrip;
class QuelboAssistantTranscriptModel;
class QuelboAssistantTranscriptRow;
class QuelboEditReviewDialog;
class QuelboStatusDot;
class QuelboElidedLabel;
class QuelboLocalCommand;
class QuelboThemedScrollView;
class QuelboWindowIconButton;
class QuelboRuledBar;

// The AI assistant of a project window, in its right column: the provider,
// model and mode chips with an actions menu and the connection status, the
// transcript of requests and replies, the strip that leads to the review of
// proposed project edits, and the composer. Everything it shows is the
// window's assistant model's; each action is one call on that model or on
// the workspace. Its own state is only which reply was copied last.
class QuelboAssistantChatView : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // How long the checkmark stays on a copied reply.
    static constexpr int copiedMilliseconds = 1500;

    // What the column shows and acts on: the assistant, the file the
    // composer names, the window's layout (the Ollama item opens its
    // surface), the model that writes a reviewed batch, and where the
    // window shows an error.
    struct Models {
        QuelboAssistantChatModel &chat;
        QuelboEditorTabsModel &documents;
        QuelboLayoutModel &layout;
        QuelboAssistantEditsModel &edits;
        std::function<void(const QString &)> showError;
    };

    explicit QuelboAssistantChatView(Models models, bool showsTitle = false, QWidget *parent = nullptr);
    ~QuelboAssistantChatView() override;

    QuelboAssistantChatModel &chat() const { return *chat_; }

    QuelboAssistantChip *providerChip() const { return providerChip_; }
    QuelboAssistantChip *modelChip() const { return modelChip_; }
    QuelboAssistantChip *modeChip() const { return modeChip_; }
    QuelboWindowIconButton *actionsButton() const { return actionsButton_; }
    // The actions menu as it reads now (it is rebuilt each time it opens).
    QMenu *actionsMenu();
    QuelboElidedLabel *statusLabel() const { return statusLabel_; }
    bool showsConnected() const;
    QWidget *emptyState() const { return emptyState_; }
    QLabel *emptyTitle() const { return emptyTitle_; }
    QLabel *emptyDetail() const { return emptyDetail_; }
    // The set-up the empty state offers when no model can be reached; none
    // while a model is there.
    QuelboLocalCommand *setupButton() const { return setupButton_; }
    QuelboThemedScrollView *transcript() const { return transcript_; }
    QList<QuelboAssistantTranscriptRow *> rows() const { return rows_; }
    // The transcript the rows show, one row per request or reply.
    QuelboAssistantTranscriptModel &transcriptModel() const { return *transcriptModel_; }
    // The row the transcript's keys are on (arrows, Home/End, Page Up/Down;
    // Return or Space copies it); none before the first key.
    std::optional<int> currentRow() const { return currentRow_; }
    void setCurrentRow(int row);
    QuelboAssistantReviewStrip *reviewStrip() const { return reviewStrip_; }
    QuelboAssistantComposer *composer() const { return composer_; }
    const std::optional<QUuid> &copiedEntryID() const { return copiedEntryID_; }
    // Whether the transcript keeps its end in view as the conversation grows.
    bool followsEnd() const { return followsEnd_; }

    // Copies a reply as its copy button does.
    void copyReply(int index);
    // Opens the review of the pending edits, as the strip does; the dialog,
    // or none when there is no window to show it on.
    QuelboEditReviewDialog *reviewPendingEdits();

protected:
    void refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QuelboRuledBar *buildHeader();
    void fillActionsMenu();
    // The Ollama manager for Ollama, the provider settings for the others.
    void openProviderSetup();
    void rebuildModelMenu();
    void appendRow(int index);
    void updateRow(int index);
    void updateRows(int first, int last);
    void updateRowOf(const std::optional<QUuid> &id);
    bool transcriptKey(int key);
    void updateEmptyState();
    void updateComposerState();
    void updateStrip();
    void updateStatus();
    void scrollToLastRow();
    // Gives the rows the transcript's width and the height they need at it.
    void fitRows();
    void scheduleFit();
    void placeEmptyState();

    QuelboAssistantChatModel *chat_;
    QPointer<QuelboEditorTabsModel> documents_;
    QPointer<QuelboLayoutModel> layout_;
    QPointer<QuelboAssistantEditsModel> edits_;
    std::function<void(const QString &)> showError_;
    bool showsTitle_;
    std::optional<QUuid> copiedEntryID_;
    // The colours the parts were last given; none before the first refresh.
    std::optional<QuelboChromeColors> builtInk_;

    QuelboRuledBar *header_ = nullptr;
    QuelboAssistantChip *providerChip_ = nullptr;
    QuelboAssistantChip *modelChip_ = nullptr;
    QuelboAssistantChip *modeChip_ = nullptr;
    QuelboWindowIconButton *actionsButton_ = nullptr;
    QMenu *actionsMenu_ = nullptr;
    QuelboStatusDot *statusDot_ = nullptr;
    QuelboElidedLabel *statusLabel_ = nullptr;
    QuelboThemedScrollView *transcript_ = nullptr;
    QWidget *rowsContent_ = nullptr;
    QVBoxLayout *rowsColumn_ = nullptr;
    QList<QuelboAssistantTranscriptRow *> rows_;
    QuelboAssistantTranscriptModel *transcriptModel_ = nullptr;
    std::optional<int> currentRow_;
    // The transcript is scrolled to its end and stays there as it grows.
    bool followsEnd_ = true;
    bool fitScheduled_ = false;
    QWidget *emptyState_ = nullptr;
    QLabel *emptyTitle_ = nullptr;
    QLabel *emptyDetail_ = nullptr;
    QHBoxLayout *setupRow_ = nullptr;
    QuelboLocalCommand *setupButton_ = nullptr;
    QuelboAssistantReviewStrip *reviewStrip_ = nullptr;
    QuelboAssistantComposer *composer_ = nullptr;
};
