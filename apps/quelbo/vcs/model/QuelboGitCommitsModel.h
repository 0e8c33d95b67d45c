#pragma once

#include "libs/helper_protocol/QuelboHelperGitTypes.h"
#include "libs/utilities/QuelboRowListModel.h"

class QuelboGitController;

// The loaded history, newest commit first, as a list model keyed by hash:
// the display text is the subject (for type-ahead), the tooltip the whole
// hash. It follows the Git controller; older pages arrive as rows appended
// at the end, a reload changes only the rows that changed.
class QuelboGitCommitsModel : public QuelboRowListModel<QuelboHelperWire::GitCommit> {
public:
    explicit QuelboGitCommitsModel(QuelboGitController &git, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void follow();

    QuelboGitController &git_;
    QList<QuelboHelperWire::GitCommit> shown_;
};
