#pragma once

#include "apps/quelbo/assistant/chat/QuelboAssistantPanel.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;
class QuelboEditReviewDialog;
class QuelboWorkspaceSession;

// The chat panel in a narrow window of its own beside a project window, one
// per project window. It tells the panel what the project window shows, and
// acts for it on what a reply proposes: a file change goes through the edit
// review and the workspace's all-or-nothing apply, a project action is
// started through the window's run side once the user confirmed it.
class QuelboAssistantPanelWindow : public QWidget {
    Q_OBJECT
public:
    // The project window's chat window, made and placed beside it on first
    // use; shown and brought to the front.
    static QuelboAssistantPanelWindow *showBeside(QWidget *projectWindow, QuelboWorkspaceSession &session,
                                                  QuelboAssistantPanel::Services services = {});

    QuelboAssistantPanelWindow(QWidget *projectWindow, QuelboWorkspaceSession &session,
                               QuelboAssistantPanel::Services services = {});
    ~QuelboAssistantPanelWindow() override;

    QuelboAssistantPanel *panel() const { return panel_; }

    // The host's side of the panel's three callbacks.
    QFuture<std::optional<QuelboAssistantContext>> requestContext();
    void reviewEdit(const QuelboAssistantEditProposal &proposal);
    void reviewProjectAction(const QuelboAssistantProjectActionProposal &proposal);

Q_SIGNALS:
    void editReviewShown(QuelboEditReviewDialog *dialog);
    void projectActionReviewShown(QMessageBox *question);
    // A reviewed change could not be written; the text says why.
    void editNotApplied(const QString &message);

private:
    void startProjectAction(const QuelboAssistantProjectAction &action);
    QStringList projectFiles() const;

    QPointer<QWidget> projectWindow_;
    QPointer<QuelboWorkspaceSession> session_;
    QuelboAssistantPanel *panel_;
    QPointer<QuelboEditReviewDialog> review_;
    QPointer<QMessageBox> actionQuestion_;
};
