#pragma once

#include "libs/helper_protocol/QuelboGitChange.h"
#include "libs/utilities/QuelboRowListModel.h"

class QuelboGitModel;
class QuelboGitWorkingTreeController;

// One changed file of the working tree and whether it goes into the next commit.
struct QuelboGitChangeRow {
    QuelboHelperWire::GitChange change;
    bool included = false;
    // Shown beside the name where another change has the same one ("core" for "src/core/__init__.py").
    QString folder;

    bool operator==(const QuelboGitChangeRow &) const = default;
};

// The working tree's changes as Git reported them, as a list model keyed by
// path: the display text is the file's name (for type-ahead), the check
// state whether it goes into the next commit (a conflict has none). It
// follows the working tree controller and the Git model's selection, and
// changes only the rows that changed.
class QuelboGitChangesModel : public QuelboRowListModel<QuelboGitChangeRow> {
public:
    enum Role { PathRole = Qt::UserRole + 1, StatusRole, ConflictedRole, FolderRole };

    QuelboGitChangesModel(QuelboGitWorkingTreeController &workingTree, QuelboGitModel &git, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Why a conflicted change has no checkbox.
    inline static const QString conflictHelp = QStringLiteral("Resolve this conflict before staging or committing");
    // The word for git's two-character status code: a conflict first, then
    // untracked, added, deleted, renamed and modified; any other code as
    // git gave it, blanks trimmed.
    static QString statusLabel(const QString &status);
    // The last component of the path (a folder's own name for a folder).
    static QString displayName(const QuelboHelperWire::GitChange &change);

private:
    void follow();

    QuelboGitWorkingTreeController &workingTree_;
    QuelboGitModel &git_;
};
