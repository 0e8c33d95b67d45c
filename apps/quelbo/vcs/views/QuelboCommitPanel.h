#pragma once

#include "QuelboConflictBanner.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"
#include "libs/helper_protocol/QuelboGitChange.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;

class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QuelboActionEmptyState;
class QuelboCommitChangeDelegate;
class QuelboGitChangesModel;
class QuelboThemedListView;
class QuelboSpinner;

// The Commit tool window: the working tree's changes with the choice of
// what goes into the next commit, the conflicts of a stopped merge or
// rebase above them, and the message with Amend, Push and Commit below. A
// folder without a repository offers to create one; a clean tree offers
// Push and amending the last commit. Every action is an operation of the
// window's Git services; the panel writes only the selection, the message
// and the amend switch, and keeps of its own the change whose discard
// waits for confirmation.
class QuelboCommitPanel : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    using GitChange = QuelboHelperWire::GitChange;

    // What the panel shows and acts on is what its conflict banner does: the
    // window's Git model (status, selection, message), the working tree's
    // changes, the repository's operations, and the documents and project
    // whose files it opens.
    using Models = QuelboConflictBanner::Models;

    explicit QuelboCommitPanel(Models models, QWidget *parent = nullptr);
    ~QuelboCommitPanel() override;

    // ---- What the panel shows, from the published state alone ----------------------------
    enum class MainArea { commitForm, notARepository, clean };
    static MainArea mainArea(bool hasChanges, bool amend, const QString &gitStatus);
    // The changes that can go into a commit: every one that is not conflicted.
    static QList<GitChange> stageableChanges(const QList<GitChange> &changes);
    // Checked when there is something to include and all of it is included.
    static bool allIncluded(const QList<GitChange> &changes, const QSet<QString> &selected);
    static QString counterText(int selected, int stageable);
    static bool canCommit(bool busy, bool hasConflicts, const QString &message, bool amend, int selectedCount);
    // Without changes to list, git's words go whole into the message box
    // below when they are more than the one line there is room for.
    static bool showsWholeMessage(const QString &status, qreal statusWidth, qreal headerWidth);
    // Over a list of changes the header keeps their count (`summary`), and
    // anything else git said has the line below to itself.
    static bool showsMessageLine(const QString &status, const QString &summary);
    // The first line of git's words, for the header.
    static QString firstLine(const QString &status);

    // ---- For tests and the window --------------------------------------------------------
    MainArea shownArea() const { return shownArea_; }
    QuelboActionEmptyState *emptyState() const { return emptyState_; }
    QuelboConflictBanner *conflictBanner() const { return banner_; }
    QuelboThemedListView *changeList() const { return list_; }
    QCheckBox *includeAllBox() const { return includeAll_; }
    QLabel *statusLabel() const { return status_; }
    QLabel *counterLabel() const { return counter_; }
    QPlainTextEdit *messageEditor() const { return message_; }
    QLabel *placeholderLabel() const { return placeholder_; }
    QCheckBox *amendBox() const { return amend_; }
    QPushButton *pushButton() const { return push_; }
    QPushButton *commitButton() const { return commit_; }
    QLabel *conflictNote() const { return conflictNote_; }
    QLabel *pushNote() const { return pushNote_; }
    // Git's last words in full: selectable and scrollable.
    QPlainTextEdit *messageBox() const { return output_; }
    // The change whose discard confirmation is showing, and that confirmation.
    std::optional<GitChange> discardCandidate() const { return discardCandidate_; }
    QMessageBox *discardConfirmation() const { return confirmation_; }
    // What a press at `position` (viewport coordinates) on a row does.
    void pressRow(int row, const QPoint &position);
    void askToDiscard(const GitChange &change);

protected:
    void refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildCommitArea(QWidget *page);
    void buildEmptyStates();
    void showEmptyState(MainArea area);
    void toggleIncluded(int row);
    // Opens the change's diff; from a click only when it is on the name.
    void openRow(int row, const std::optional<QPoint> &position);
    void openRowMenu(int row, const QPoint &globalPosition);
    void updatePlaceholder();
    void push();

    Models models_;
    QList<GitChange> changes_;
    MainArea shownArea_ = MainArea::clean;
    std::optional<GitChange> discardCandidate_;
    QPointer<QMessageBox> confirmation_;
    bool messageFocused_ = false;

    QuelboConflictBanner *banner_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    // One empty state per area that has none of the form, made once; the
    // status line is their message.
    QuelboActionEmptyState *notARepositoryState_ = nullptr;
    QuelboActionEmptyState *cleanState_ = nullptr;
    QuelboActionEmptyState *emptyState_ = nullptr;
    QWidget *commitPage_ = nullptr;
    QCheckBox *includeAll_ = nullptr;
    QLabel *branchIcon_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *counter_ = nullptr;
    QuelboThemedListView *list_ = nullptr;
    QuelboGitChangesModel *changesModel_ = nullptr;
    QuelboCommitChangeDelegate *delegate_ = nullptr;
    QWidget *messageBox_ = nullptr;
    QPlainTextEdit *message_ = nullptr;
    QLabel *placeholder_ = nullptr;
    QCheckBox *amend_ = nullptr;
    QPushButton *push_ = nullptr;
    QLabel *pushNote_ = nullptr;
    QPushButton *commit_ = nullptr;
    QuelboSpinner *spinner_ = nullptr;
    QLabel *conflictNote_ = nullptr;
    QPlainTextEdit *output_ = nullptr;
};
