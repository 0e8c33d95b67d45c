#include "QuelboGitCommitsModel.h"

#include "QuelboGitController.h"

QuelboGitCommitsModel::QuelboGitCommitsModel(QuelboGitController &git, QObject *parent)
    : QuelboRowListModel([](const QuelboHelperWire::GitCommit &commit) { return commit.hash; }, parent)
    , git_(git)
{
    connect(&git_, &QuelboGitController::changed, this, &QuelboGitCommitsModel::follow);
    follow();
}

void QuelboGitCommitsModel::follow()
{
    const auto &commits = git_.state().gitCommits;
    // A selection or a diff answer leaves the history shared with this copy.
    if (shown_.isSharedWith(commits))
        return;
    shown_ = commits;
    setRows(commits);
}

QVariant QuelboGitCommitsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &commit = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return commit.subject;
    case Qt::ToolTipRole:
        return commit.hash;
    case Qt::AccessibleTextRole:
        return commit.subject + QStringLiteral(", ") + commit.shortHash + QStringLiteral(", ") + commit.author;
    default:
        return {};
    }
}
