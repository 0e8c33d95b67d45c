#pragma once

#include "libs/utilities/QuelboRowListModel.h"

#include <QString>

class QuelboGitModel;

// The paths a stopped merge or rebase left in conflict, ascending, as a list
// model keyed by path: the display text is the path (for type-ahead), the
// tooltip says a press opens its markers. It follows the Git model and
// changes only the rows that changed, so marking one path resolved takes
// out that row alone.
class QuelboGitConflictsModel : public QuelboRowListModel<QString> {
public:
    explicit QuelboGitConflictsModel(QuelboGitModel &git, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void follow();

    QuelboGitModel &git_;
};
