#include "QuelboGitWorkingTreeDiffPane.h"

#include "QuelboGitWorkingTreeDiffView.h"

#include "apps/quelbo/workspace/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

#include <QPointer>
#include <QVBoxLayout>

QuelboGitWorkingTreeDiffPane::QuelboGitWorkingTreeDiffPane(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
{
    setObjectName(QStringLiteral("workingTreeDiffPane"));
    refreshOn(model().gitModel(), &QuelboGitModel::changed);
    const QPointer<QuelboWorkspaceModel> owner(&model());
    auto close = [owner] {
        if (owner)
            owner->gitModel().hideWorkingTreeDiff();
    };
    view_ = new QuelboGitWorkingTreeDiffView(model().git().gitWorkingTreeDiffState, ink(), close,
                                             {QStringLiteral("Working Tree Diff"), QStringLiteral("HEAD"), QStringLiteral("Working Tree")},
                                             true, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
}

void QuelboGitWorkingTreeDiffPane::refresh()
{
    view_->setColors(ink());
    view_->setState(model().git().gitWorkingTreeDiffState);
}
