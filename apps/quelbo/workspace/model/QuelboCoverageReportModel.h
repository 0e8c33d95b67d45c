#pragma once

#include "QuelboCoverageEntry.h"

#include "libs/utilities/QuelboRowListModel.h"

class QuelboToolResultsModel;

// The last coverage report as a list model: one row per measured file and
// the project's total, in the report's order. It follows the tool results
// and tells views only the rows that came, went or changed, so a rerun
// keeps the list's place and its current row. The display text (for
// type-ahead) is the file's name.
class QuelboCoverageReportModel : public QuelboRowListModel<QuelboCoverageEntry> {
public:
    enum Role { IsTotalRole = Qt::UserRole + 1, PercentRole };

    explicit QuelboCoverageReportModel(QuelboToolResultsModel &results, QObject *parent = nullptr);

    // The report's last row, the whole project's figures.
    static bool isTotal(const QuelboCoverageEntry &entry);
    // What a screen reader says of a row.
    static QString spokenText(const QuelboCoverageEntry &entry);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void follow();

    QuelboToolResultsModel &results_;
    QList<QuelboCoverageEntry> shown_;
};
