#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"
#include "libs/helper_protocol/QuelboHelperGitTypes.h"

#include <QDateTime>
#include <algorithm>
#include <QList>
#include <QString>
#include <QTimer>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QuelboActionEmptyState;
class QuelboElidedLabel;
class QuelboGitCommitDelegate;
class QuelboGitCommitsModel;
class QuelboGitController;
class QuelboGitModel;
class QuelboPatchHighlighter;
class QuelboThemedListView;
class QuelboSplitter;

// The git log of the results dock: the latest commits on the left, the
// chosen commit's changes as text on the right, a divider between them to
// drag. Without commits it offers to create a repository or to reload the
// history. It loads the history each time it comes into view; the
// selection and the diff text are the window's, so they outlive it. Of its
// own it keeps only the width of the commit list.
class QuelboGitLogSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    using GitCommit = QuelboHelperWire::GitCommit;

    static constexpr double initialListWidth = 300;
    static constexpr double smallestListWidth = 220;

    // How the width W is shared: the list at the stored width kept within
    // 220 and the greatest width the detail leaves room for, the divider,
    // and the detail. Too narrow for the list beside a detail of `hintWidth`,
    // a chosen commit's detail goes under the list, both as wide as the
    // room (`stacked`), and with none chosen the list takes the room alone.
    struct Widths {
        double greatestList = 0;
        double list = 0;
        double detail = 0;
        bool stacked = false;
        bool operator==(const Widths &) const = default;
    };
    // While no commit is chosen the detail holds only its hint: the list
    // takes all but `hintWidth` of the room, so its subjects are not cut
    // beside an empty pane.
    static constexpr double hintWidth = 200;
    static Widths widths(double available, double storedListWidth, bool commitShown = true);
    // The empty state's message and its one action's title.
    static std::pair<QString, QString> emptyStateTexts(const QString &gitStatus, const QString &gitBranch);
    // The time since `date`, as "3 minutes ago", "2 days ago" and so on.
    static QString relativeDate(const QDateTime &date, const QDateTime &now);
    // The second line of a row: the author, and the age when the date is known.
    static QString bylineText(const GitCommit &commit, const QDateTime &now);

    // The repository's history, selection and operations, and the window's
    // Git model for the status and branch the empty state names.
    struct Models {
        QuelboGitController &repository;
        QuelboGitModel &git;
    };

    explicit QuelboGitLogSurface(Models models, QWidget *parent = nullptr);

    double commitListWidth() const { return commitListWidth_; }
    QuelboActionEmptyState *emptyState() const { return emptyState_; }
    QuelboThemedListView *commitList() const { return list_; }
    QuelboSplitter *splitter() const { return splitter_; }
    QuelboActionEmptyState *noSelectionState() const { return noSelection_; }
    QuelboElidedLabel *detailSubject() const { return subject_; }
    QLabel *detailHash() const { return hash_; }
    QPlainTextEdit *diffText() const { return diff_; }
    // Whether the rows' ages are being kept current (only while shown).
    bool keepsAgesCurrent() const { return ageTimer_.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void refresh() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void loadHistory();
    // Asks for the commits of the rows in view that are not loaded, once
    // the list has laid itself out.
    void loadRowsInViewSoon();
    void loadRowsInView();
    void placeColumns();
    void chooseCommit(int row);
    void showEmptyState();

    Models models_;
    double commitListWidth_ = initialListWidth;
    QuelboGitCommitsModel *commits_ = nullptr;
    QuelboGitCommitDelegate *delegate_ = nullptr;
    bool followingSelection_ = false;
    // The row the user made current before its commit came in: chosen when it does.
    std::optional<int> pendingRow_;
    bool rowsInViewQueued_ = false;
    QTimer ageTimer_;
    std::optional<QuelboChromeColors> styledInk_;

    QStackedWidget *stack_ = nullptr;
    // The two empty states, made once: a folder without a repository, and
    // a repository without commits (its message names the branch).
    QuelboActionEmptyState *notARepositoryState_ = nullptr;
    QuelboActionEmptyState *noCommitsState_ = nullptr;
    QuelboActionEmptyState *emptyState_ = nullptr;
    QWidget *split_ = nullptr;
    QuelboThemedListView *list_ = nullptr;
    QuelboSplitter *splitter_ = nullptr;
    QStackedWidget *detail_ = nullptr;
    QuelboActionEmptyState *noSelection_ = nullptr;
    QWidget *commitDetail_ = nullptr;
    QuelboElidedLabel *subject_ = nullptr;
    QLabel *hash_ = nullptr;
    QPlainTextEdit *diff_ = nullptr;
    QuelboPatchHighlighter *highlighter_ = nullptr;
};
