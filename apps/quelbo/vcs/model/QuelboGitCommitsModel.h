#pragma once

#include "libs/helper_protocol/QuelboHelperGitTypes.h"

#include <QAbstractListModel>

#include <optional>

class QuelboGitController;

// The whole history, newest commit first, as a list model as long as the
// history from the start: a row whose page has not come in yet is a
// placeholder (no display text, so type-ahead passes over it) until the
// Git controller loads it. The display text is the subject, the tooltip
// the whole hash. New commits of a reload arrive as rows inserted at the
// top; a rewritten history resets the model.
class QuelboGitCommitsModel : public QAbstractListModel {
public:
    using GitCommit = QuelboHelperWire::GitCommit;

    explicit QuelboGitCommitsModel(QuelboGitController &git, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The commit of a row, or none while its page is on its way.
    const GitCommit *commitAt(int row) const;
    std::optional<int> rowOf(const QString &hash) const;

private:
    QuelboGitController &git_;
    int rows_ = 0;
};
