#pragma once

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QString>
#include <QUrl>

#include <optional>

class QLabel;
class QPushButton;
class QuelboConflictRowDelegate;
class QuelboEditorTabsModel;
class QuelboElidedLabel;
class QuelboGitConflictsModel;
class QuelboGitController;
class QuelboGitModel;
class QuelboGitWorkingTreeController;
class QuelboThemedListView;

// The banner above the commit panel while a merge, rebase, cherry-pick or
// revert is in progress: which operation, how many files are conflicted,
// what to do next (or why the last step was refused), the buttons that end
// it (commit the merge; continue or skip a commit of the others; abort),
// and the list of conflicted files: a press on a path (or Return) opens it
// at its markers, its button marks it resolved. It keeps nothing of its
// own; the commit panel shows it while an operation or a conflict stands.
class QuelboConflictBanner : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // The Git model's conflicts, the working tree's operation in conflict,
    // the repository's abort and mark-resolved, and the documents and
    // project a conflicted file opens in.
    struct Models {
        QuelboGitModel &git;
        QuelboGitWorkingTreeController &workingTree;
        QuelboGitController &repository;
        QuelboEditorTabsModel &documents;
        QUrl projectURL;
    };

    explicit QuelboConflictBanner(Models models, QWidget *parent = nullptr);

    static QString title(std::optional<QuelboGitConflictOperation> operation, bool conflicted = true);
    // The finishing button's title: "Commit Merge", "Continue Rebase", …
    static QString continueTitle(QuelboGitConflictOperation operation);
    // The abort button's title; none when the operation cannot be told.
    static std::optional<QString> abortTitle(std::optional<QuelboGitConflictOperation> operation);

    QuelboElidedLabel *titleLabel() const { return title_; }
    QLabel *countLabel() const { return count_; }
    QPushButton *abortButton() const { return abort_; }
    QPushButton *continueButton() const { return continue_; }
    QPushButton *skipButton() const { return skip_; }
    QLabel *messageLabel() const { return message_; }
    QuelboThemedListView *conflictList() const { return list_; }
    const QuelboGitConflictsModel &conflicts() const { return *conflicts_; }
    // Where a conflicted row's "Mark Resolved" button is, in the list's viewport.
    QRect resolveButtonRect(int row) const;
    // What a press on a row does: open the file at its markers, or mark it resolved.
    void openConflict(int row);
    void markResolved(int row);

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    Models models_;
    QLabel *mark_ = nullptr;
    QuelboElidedLabel *title_ = nullptr;
    QLabel *count_ = nullptr;
    QPushButton *abort_ = nullptr;
    QPushButton *continue_ = nullptr;
    QPushButton *skip_ = nullptr;
    QLabel *message_ = nullptr;
    QuelboGitConflictsModel *conflicts_ = nullptr;
    QuelboConflictRowDelegate *delegate_ = nullptr;
    QuelboThemedListView *list_ = nullptr;
};
