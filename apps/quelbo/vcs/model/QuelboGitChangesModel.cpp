/*
 * Joins two sources into one list: the working tree controller supplies the changes, the Git model
 * the set of selected paths. A signal from either one runs `follow`, which builds the complete row
 * list again and hands it to `setRows` of the base class. `data` and `flags` then answer from
 * those stored rows and don't go back to the sources. Conflicted changes take their own branch
 * throughout, as they can't be ticked.
 */
#include "QuelboGitChangesModel.h"

#include "libs/utilities/QuelboDistinguishingFolders.h"

#include "QuelboGitWorkingTreeController.h"

#include "apps/quelbo/vcs/QuelboGitStatusRules.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"

QuelboGitChangesModel::QuelboGitChangesModel(QuelboGitWorkingTreeController &workingTree, QuelboGitModel &git, QObject *parent)
    : QuelboRowListModel([](const QuelboGitChangeRow &row) { return row.change.path; }, parent)
    , workingTree_(workingTree)
    , git_(git)
{
    connect(&workingTree_, &QuelboGitWorkingTreeController::changed, this, &QuelboGitChangesModel::follow);
    connect(&git_, &QuelboGitModel::changed, this, &QuelboGitChangesModel::follow);
    // The signals only report later changes, so the first rows have to be fetched here.
    follow();
}

void QuelboGitChangesModel::follow()
{
    const auto &changes = workingTree_.state().gitChanges;
    const auto &selected = git_.state().selectedGitPaths;
    QList<QString> paths;
    paths.reserve(changes.size());
    for (const auto &change : changes)
        paths.append(change.path);
    // The folders are matched to the changes by position below, so `paths` must keep the order of
    // `changes` and skip none.
    const QList<QString> folders = QuelboDistinguishingFolders::folders(paths);
    QList<QuelboGitChangeRow> made;
    made.reserve(changes.size());
    for (qsizetype i = 0; i < changes.size(); ++i)
        made.append({changes[i], selected.contains(changes[i].path), folders[i]});
    setRows(std::move(made));
}

QString QuelboGitChangesModel::statusLabel(const QString &status)
{
    // Has to be tested before the letters: git's codes for unmerged files, such as "AA" or "UD",
    // contain letters that would match below. The path plays no part in the label, so it is left
    // empty.
    if (QuelboHelperWire::GitChange{status, {}, {}}.isConflicted())
        return QStringLiteral("Conflict");
    if (status == QLatin1String("??"))
        return QStringLiteral("Untracked");
    // Either column may hold the letter, and the order of the tests decides mixed codes: "AM"
    // gives "Added", "RM" gives "Renamed".
    if (status.contains(u'A'))
        return QStringLiteral("Added");
    if (status.contains(u'D'))
        return QStringLiteral("Deleted");
    if (status.contains(u'R'))
        return QStringLiteral("Renamed");
    if (status.contains(u'M'))
        return QStringLiteral("Modified");
    return status.trimmed();
}

QString QuelboGitChangesModel::displayName(const QuelboHelperWire::GitChange &change)
{
    QString path = change.path;
    // Git reports an untracked folder with a trailing slash, which would leave an empty name:
    // "src/core/" becomes "src/core", then "core". Without any slash `lastIndexOf` gives -1, so
    // `mid(0)` returns the whole path.
    while (path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

Qt::ItemFlags QuelboGitChangesModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!rowAt(index.row()).change.isConflicted())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant QuelboGitChangesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QuelboGitChangeRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayName(row.change);
    case Qt::CheckStateRole:
        // An invalid value, unlike `Qt::Unchecked`, makes item views draw no checkbox at all; it
        // goes with the missing checkable flag in `flags`.
        if (row.change.isConflicted())
            return {};
        if (!row.included)
            return Qt::Unchecked;
        // The partial state only appears on an included row; a partly staged file that isn't
        // selected has already returned as unchecked.
        return QuelboGitStatusRules::isPartlyStaged(row.change) ? Qt::PartiallyChecked : Qt::Checked;
    case Qt::AccessibleTextRole: {
        QString text = row.change.path + QStringLiteral(", ") + statusLabel(row.change.status);
        if (row.change.originalPath)
            text += QStringLiteral(", from ") + *row.change.originalPath;
        // Same order of cases as for the check state, so the spoken text and the checkbox agree.
        if (row.change.isConflicted())
            text += QStringLiteral(", resolve before committing");
        else
            text += !row.included                                     ? QStringLiteral(", not included in commit")
                    : QuelboGitStatusRules::isPartlyStaged(row.change) ? QStringLiteral(", partly included in commit: the staged part")
                                                                        : QStringLiteral(", included in commit");
        return text;
    }
    case Qt::AccessibleDescriptionRole:
        // What the row's checkbox is, as assistive technology reads it.
        if (row.change.isConflicted())
            return conflictHelp;
        return QStringLiteral("Include ") + displayName(row.change) + QStringLiteral(" in commit");
    case PathRole:
        return row.change.path;
    case StatusRole:
        return row.change.status;
    case FolderRole:
        return row.folder;
    case ConflictedRole:
        return row.change.isConflicted();
    default:
        return {};
    }
}

QHash<int, QByteArray> QuelboGitChangesModel::roleNames() const
{
    QHash<int, QByteArray> names = QuelboRowListModel::roleNames();
    names.insert(PathRole, "path");
    names.insert(StatusRole, "status");
    names.insert(ConflictedRole, "conflicted");
    return names;
}
