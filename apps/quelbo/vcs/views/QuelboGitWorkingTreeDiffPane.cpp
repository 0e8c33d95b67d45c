/*
 * Fills its area with one working-tree diff view and, at each refresh, hands it the current
 * colours and the Git model's diff state.
 */
#include "QuelboGitWorkingTreeDiffPane.h"

#include "QuelboGitWorkingTreeDiffView.h"

#include "apps/quelbo/vcs/model/QuelboGitModel.h"

#include <QPointer>
#include <QVBoxLayout>

QuelboGitWorkingTreeDiffPane::QuelboGitWorkingTreeDiffPane(QuelboGitModel &git, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , git_(git)
{
    setObjectName(QStringLiteral("workingTreeDiffPane"));
    refreshOn(git_, &QuelboGitModel::changed);
    const QPointer<QuelboGitModel> owner(&git_);
    // The view keeps this callback, so it holds the model by a guarded pointer: with the model
    // gone, closing does nothing.
    auto close = [owner] {
        if (owner)
            owner->hideWorkingTreeDiff();
    };
    view_ = new QuelboGitWorkingTreeDiffView(git_.state().gitWorkingTreeDiffState, ink(), close,
                                             {QStringLiteral("Working Tree Diff"), QStringLiteral("HEAD"), QStringLiteral("Working Tree")},
                                             true, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
}

void QuelboGitWorkingTreeDiffPane::refresh()
{
    // Both setters return early when nothing changed, so refreshes for other Git news cost little.
    view_->setColors(ink());
    view_->setState(git_.state().gitWorkingTreeDiffState);
}
