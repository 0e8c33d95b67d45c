#pragma once

#include "apps/quelbo/vcs/QuelboLocalHistoryState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QSplitter;
class QVBoxLayout;
class QuelboElidedLabel;
class QuelboGitWorkingTreeDiffView;
class QuelboLocalHistorySnapshotDelegate;
class QuelboLocalHistorySnapshotsModel;
class QuelboThemedListView;
class QuelboToolIcon;
class QuelboWindowIconButton;
class QLabel;
class QPainter;
class QPushButton;
class QuelboRuledBar;

// Draws a file's local-history pane: its saved versions newest first (the
// snapshots model in a keyboard list: the arrows, Home/End and type-ahead
// choose a version as a press does), the selected one compared with the
// file's current text beside the list, or a status while the list loads,
// when there is none, or after a failure. It keeps nothing of its own and
// reads no files: choosing a version, restoring it and closing the pane are
// its host's actions.
class QuelboLocalHistoryView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString &contentHash)> selectSnapshot;
        std::function<void()> close;
        // Puts the selected version back into the file; none: not offered.
        std::function<void(const QString &contentHash)> restoreSnapshot;
    };

    QuelboLocalHistoryView(const QuelboLocalHistoryState &state, const QuelboChromeColors &ink, Actions actions,
                           QWidget *parent = nullptr);

    void setState(const QuelboLocalHistoryState &state);
    const QuelboLocalHistoryState &state() const { return state_; }
    void setColors(const QuelboChromeColors &ink);

    // A snapshot's save time as the rows and the comparison name it: the
    // locale's short date and its time with seconds.
    static QString savedAtText(const QDateTime &savedAt);
    // The version the restore button would put back: the selected snapshot,
    // once its text has been read.
    static std::optional<QString> restorableSnapshot(const QuelboLocalHistoryState &state);

    QuelboGitWorkingTreeDiffView *comparison() const { return comparison_; }
    // The list of versions (none unless some are listed) and the version a row of it draws.
    QuelboThemedListView *snapshotList() const { return list_; }
    std::optional<QuelboLocalHistorySnapshot> snapshotAt(int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Where Tab stops in the pane, in order: those shown and enabled.
    QList<QWidget *> keyboardStops() const;
    void rebuildHeader();
    void rebuildBody();
    void rebuildRows();
    void chooseSnapshot(int row);

    QuelboLocalHistoryState state_;
    QuelboChromeColors ink_;
    Actions actions_;

    QVBoxLayout *column_;
    QuelboRuledBar *header_;
    QuelboToolIcon *headerIcon_;
    QLabel *headerTitle_;
    QuelboElidedLabel *headerPath_;
    QPushButton *restoreButton_ = nullptr;
    QuelboWindowIconButton *closeButton_;
    QPointer<QWidget> body_;
    QSplitter *split_ = nullptr;
    QuelboLocalHistorySnapshotsModel *snapshots_;
    QuelboLocalHistorySnapshotDelegate *delegate_ = nullptr;
    QuelboThemedListView *list_ = nullptr;
    // The list is being brought to the state's selection, not moved by the user.
    bool followingSelection_ = false;
    QuelboGitWorkingTreeDiffView *comparison_ = nullptr;
};
