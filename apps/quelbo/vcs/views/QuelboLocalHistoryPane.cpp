/*
 * Feeds the history view from the Git model and sends its presses to the working tree controller:
 * refresh pushes the current colours and history state in, and the three actions carry selecting,
 * closing and restoring back out.
 */
#include "QuelboLocalHistoryPane.h"

#include "QuelboLocalHistoryView.h"

#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"

#include <QPointer>
#include <QVBoxLayout>

QuelboLocalHistoryPane::QuelboLocalHistoryPane(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    setObjectName(QStringLiteral("localHistoryPane"));
    refreshOn(models_.git, &QuelboGitModel::changed);
    // The actions hold a guarded pointer rather than the reference, so a press that arrives after
    // the controller is gone does nothing.
    const QPointer<QuelboGitWorkingTreeController> owner(&models_.workingTree);
    QuelboLocalHistoryView::Actions actions;
    actions.selectSnapshot = [owner](const QString &contentHash) {
        if (owner)
            owner->selectLocalHistorySnapshot(contentHash);
    };
    actions.close = [owner] {
        if (owner)
            owner->hideLocalHistory();
    };
    actions.restoreSnapshot = [owner](const QString &contentHash) {
        if (owner)
            owner->restoreLocalHistorySnapshot(contentHash);
    };
    view_ = new QuelboLocalHistoryView(models_.git.state().localHistoryState, ink(), std::move(actions), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
}

void QuelboLocalHistoryPane::refresh()
{
    // Both setters return early on an equal value, so a refresh that changes nothing leaves the
    // view alone.
    view_->setColors(ink());
    view_->setState(models_.git.state().localHistoryState);
}
