#include "QuelboLocalHistoryPane.h"

#include "QuelboLocalHistoryRestore.h"
#include "QuelboLocalHistoryView.h"

#include "apps/quelbo/workspace/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/services/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

#include <QPointer>
#include <QVBoxLayout>

QuelboLocalHistoryPane::QuelboLocalHistoryPane(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
{
    setObjectName(QStringLiteral("localHistoryPane"));
    refreshOn(model().gitModel(), &QuelboGitModel::changed);
    const QPointer<QuelboWorkspaceSession> owner(&session);
    QuelboLocalHistoryView::Actions actions;
    actions.selectSnapshot = [owner](const QString &contentHash) {
        if (owner)
            owner->services().workingTree().selectLocalHistorySnapshot(contentHash);
    };
    actions.close = [owner] {
        if (owner)
            owner->model().gitModel().setLocalHistory(QuelboLocalHistoryState::hidden());
    };
    actions.restoreSnapshot = [owner](const QString &contentHash) {
        if (owner)
            QuelboLocalHistoryRestore::restore(owner->model(), contentHash);
    };
    view_ = new QuelboLocalHistoryView(model().git().localHistoryState, ink(), std::move(actions), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
}

void QuelboLocalHistoryPane::refresh()
{
    view_->setColors(ink());
    view_->setState(model().git().localHistoryState);
}
