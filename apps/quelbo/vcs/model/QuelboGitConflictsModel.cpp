/*
 * Takes the conflicted paths from the Git model's state, once at construction and again on each
 * change signal, and answers the display, tooltip and accessible roles from the row's path alone.
 */
#include "QuelboGitConflictsModel.h"

#include "apps/quelbo/vcs/model/QuelboGitModel.h"

QuelboGitConflictsModel::QuelboGitConflictsModel(QuelboGitModel &git, QObject *parent)
    : QuelboRowListModel([](const QString &path) { return path; }, parent)
    , git_(git)
{
    connect(&git_, &QuelboGitModel::changed, this, &QuelboGitConflictsModel::follow);
    // The signal reports later changes only, so the paths already in the state are taken here.
    follow();
}

void QuelboGitConflictsModel::follow() { setRows(git_.state().gitConflictPaths); }

QVariant QuelboGitConflictsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &path = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return path;
    case Qt::ToolTipRole:
        return QStringLiteral("Open conflict markers in ") + path;
    case Qt::AccessibleTextRole:
        return path + QStringLiteral(", conflicted");
    default:
        return {};
    }
}
