#pragma once

#include "apps/quelbo/assistant/chat/QuelboAssistantPanel.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QMessageBox;
class QuelboEditReviewDialog;
class QuelboPackagesController;
class QuelboRunController;
class QuelboToolRunController;
class QuelboActiveEditor;
class QuelboAssistantEditsModel;
class QuelboEditorTabsModel;
class QuelboProjectTree;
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
    // use; shown and brought to the front. The project window owns it (it
    // is the window's child) and it goes with the window; without a project
    // window, each call makes a new one.
    static QuelboAssistantPanelWindow *showBeside(QWidget *projectWindow, QuelboWorkspaceSession &session,
                                                  QuelboAssistantPanel::Services services = {});

    // What the chat window acts on: the project window's files, selected
    // file and editor, the reviewed apply, and the run side that starts a
    // confirmed project action.
    struct Models {
        QUrl projectURL;
        QuelboEditorTabsModel &tabs;
        QuelboProjectTree &tree;
        QuelboActiveEditor &editor;
        QuelboAssistantEditsModel &edits;
        QuelboRunController &runs;
        QuelboToolRunController &tools;
        QuelboPackagesController &packages;
    };

    QuelboAssistantPanelWindow(QWidget *projectWindow, Models models, QuelboAssistantPanel::Services services = {});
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
    QUrl projectURL_;
    QPointer<QuelboEditorTabsModel> tabs_;
    QPointer<QuelboProjectTree> tree_;
    QPointer<QuelboActiveEditor> editor_;
    QPointer<QuelboAssistantEditsModel> edits_;
    QPointer<QuelboRunController> runs_;
    QPointer<QuelboToolRunController> tools_;
    QPointer<QuelboPackagesController> packages_;
    QuelboAssistantPanel *panel_;
    QPointer<QuelboEditReviewDialog> review_;
    QPointer<QMessageBox> actionQuestion_;
};
