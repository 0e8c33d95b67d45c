#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantEditProposal.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QMetaObject>
#include <QUuid>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QVBoxLayout;
class QuelboAssistantChatModel;
class QuelboAssistantChip;
class QuelboAssistantComposer;
class QuelboAssistantReviewStrip;
class QuelboAssistantTranscriptRow;
class QuelboEditReviewDialog;
class QuelboStatusDot;
class QuelboElidedLabel;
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

    // Over the window's own assistant model.
    explicit QuelboAssistantChatView(QuelboWorkspaceSession &session, bool showsTitle = false, QWidget *parent = nullptr);
    // Over a given assistant model of the window.
    QuelboAssistantChatView(QuelboWorkspaceSession &session, QuelboAssistantChatModel &chat, bool showsTitle = false,
                            QWidget *parent = nullptr);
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
    QuelboThemedScrollView *transcript() const { return transcript_; }
    QList<QuelboAssistantTranscriptRow *> rows() const { return rows_; }
    QuelboAssistantReviewStrip *reviewStrip() const { return reviewStrip_; }
    QuelboAssistantComposer *composer() const { return composer_; }
    const std::optional<QUuid> &copiedEntryID() const { return copiedEntryID_; }

    // Copies a reply as its copy button does.
    void copyReply(int index);
    // Opens the review of the pending edits, as the strip does; the dialog,
    // or none when there is no window to show it on.
    QuelboEditReviewDialog *reviewPendingEdits();

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;

private:
    QuelboRuledBar *buildHeader();
    void fillActionsMenu();
    void rebuildModelMenu();
    void appendRow(int index);
    void updateRow(int index);
    void updateRows();
    void updateEmptyState();
    void updateComposerState();
    void updateStrip();
    void updateStatus();
    void scrollToLastRow();
    void placeEmptyState();

    QuelboAssistantChatModel *chat_;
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
    QWidget *emptyState_ = nullptr;
    QuelboAssistantReviewStrip *reviewStrip_ = nullptr;
    QuelboAssistantComposer *composer_ = nullptr;
};
