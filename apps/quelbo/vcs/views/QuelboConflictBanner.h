#pragma once

#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QuelboElidedLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The banner above the commit panel while a merge or rebase stands on
// conflicts: which operation stopped, how many files, a button to abort it,
// and each conflicted file with a way to open it at its markers and to mark
// it resolved. It keeps nothing of its own; the commit panel shows it while
// conflicts are listed.
class QuelboConflictBanner : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    explicit QuelboConflictBanner(QuelboWorkspaceSession &session, QWidget *parent = nullptr);

    static QString title(std::optional<QuelboGitConflictOperation> operation);
    // The abort button's title; none when the operation cannot be told.
    static std::optional<QString> abortTitle(std::optional<QuelboGitConflictOperation> operation);

    QuelboElidedLabel *titleLabel() const { return title_; }
    QLabel *countLabel() const { return count_; }
    QPushButton *abortButton() const { return abort_; }
    // One open button and one "Mark Resolved" per conflicted path, in order.
    QList<QPushButton *> pathButtons() const { return pathButtons_; }
    QList<QPushButton *> resolveButtons() const { return resolveButtons_; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildRows(const QStringList &paths);

    QStringList shownPaths_;
    QLabel *mark_ = nullptr;
    QuelboElidedLabel *title_ = nullptr;
    QLabel *count_ = nullptr;
    QPushButton *abort_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *rows_ = nullptr;
    QVBoxLayout *rowsColumn_ = nullptr;
    QList<QPushButton *> pathButtons_;
    QList<QPushButton *> resolveButtons_;
};
