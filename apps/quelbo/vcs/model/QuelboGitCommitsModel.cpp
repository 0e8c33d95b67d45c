/*
 * Presents the controller's commit history to Qt views without copying any commit: the model keeps
 * just a row count and asks the controller for each commit on demand. The controller's signals
 * drive it, and the count changes only inside the matching begin and end calls, so views never see
 * a length they weren't told about.
 */
#include "QuelboGitCommitsModel.h"

#include "QuelboGitController.h"

QuelboGitCommitsModel::QuelboGitCommitsModel(QuelboGitController &git, QObject *parent)
    : QAbstractListModel(parent)
    , git_(git)
    , rows_(int(git.state().gitCommitCount))
{
    connect(&git_, &QuelboGitController::gitHistoryReset, this, [this] {
        beginResetModel();
        rows_ = int(git_.state().gitCommitCount);
        endResetModel();
    });
    connect(&git_, &QuelboGitController::gitHistoryRowsInserted, this, [this](qint64 count) {
        // Qt's row ranges include both ends: three new commits are inserted as rows 0 to 2.
        beginInsertRows({}, 0, int(count) - 1);
        rows_ = int(git_.state().gitCommitCount);
        endInsertRows();
    });
    connect(&git_, &QuelboGitController::gitHistoryRowsAppended, this, [this](qint64 first, qint64 last) {
        beginInsertRows({}, int(first), int(last));
        rows_ = int(git_.state().gitCommitCount);
        endInsertRows();
    });
    connect(&git_, &QuelboGitController::gitHistoryRowsLoaded, this, [this](qint64 first, qint64 last) {
        // Placeholders already count as rows, so a loaded page changes contents but not the
        // length.
        Q_EMIT dataChanged(index(int(first)), index(int(last)));
    });
}

int QuelboGitCommitsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

const QuelboGitCommitsModel::GitCommit *QuelboGitCommitsModel::commitAt(int row) const
{
    // Checked against the model's own count, which may differ from the controller's until its
    // signal has been handled.
    return row >= 0 && row < rows_ ? git_.gitCommitAt(row) : nullptr;
}

std::optional<int> QuelboGitCommitsModel::rowOf(const QString &hash) const
{
    const auto row = git_.rowOfGitCommit(hash);
    // A commit beyond the rows announced so far counts as not found.
    return row && *row < rows_ ? std::optional<int>(int(*row)) : std::nullopt;
}

QVariant QuelboGitCommitsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GitCommit *commit = commitAt(index.row());
    // Only assistive technology is told about a placeholder; other roles stay empty.
    if (!commit)
        return role == Qt::AccessibleTextRole ? QVariant(QStringLiteral("Loading commit\u2026")) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return commit->subject;
    case Qt::ToolTipRole:
        return commit->hash;
    case Qt::AccessibleTextRole:
        return commit->subject + QStringLiteral(", ") + commit->shortHash + QStringLiteral(", ") + commit->author;
    default:
        return {};
    }
}
