#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantEditProposal.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QuelboGitWorkingTreeDiffView;

// The review of the project edits an assistant proposes, before anything is
// written: the count of files and lines, and each file's current text beside
// the proposed one. "Apply Changes" is the only way on; "Reject", Escape or
// closing the sheet leave every file as it is. "Reject" also discards the
// proposals; Escape and closing only put the decision off.
class QuelboEditReviewDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the review as a sheet on `window` and returns at once; `approve`
    // runs later, on the main thread, only when the user applies, `discard`
    // only when the user presses "Reject". Shows nothing (and returns none)
    // for an empty list.
    static QuelboEditReviewDialog *present(const QList<QuelboAssistantEditProposal> &proposals, QWidget *window,
                                           std::function<void()> approve, std::function<void()> discard = {});

    QuelboEditReviewDialog(const QList<QuelboAssistantEditProposal> &proposals, const QuelboChromeColors &ink,
                           QWidget *parent = nullptr);

    QString title() const;
    QString informativeText() const;
    QPushButton *applyButton() const { return apply_; }
    QPushButton *rejectButton() const { return reject_; }
    // The files of the review, one per proposal, and the one whose diff is shown.
    qsizetype fileCount() const { return diffs_.size(); }
    void showFile(qsizetype index);
    QuelboGitWorkingTreeDiffView *diffView(qsizetype index) const { return diffs_.value(index); }
    QuelboGitWorkingTreeDiffView *shownDiffView() const;

    // The name a proposal's file goes by in the review: its path in the
    // project, or its file name when it lies outside.
    static QString fileName(const QuelboAssistantEditProposal &proposal);

Q_SIGNALS:
    // "Reject" was pressed (Escape and closing the sheet are not a rejection).
    void rejectedByUser();

private:
    QLabel *title_;
    QLabel *informative_;
    QListWidget *files_ = nullptr;
    QStackedWidget *stack_;
    QList<QuelboGitWorkingTreeDiffView *> diffs_;
    QPushButton *apply_;
    QPushButton *reject_;
};
