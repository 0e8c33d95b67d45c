#pragma once

#include "QuelboTestCaseResult.h"

#include "libs/utilities/QuelboRowListModel.h"

// The test results list: one row per result, keyed by the test's node id,
// so a rerun of one test changes only its row and the list keeps its place
// and its current row. The display text (for type-ahead) is the test's name.
class QuelboTestResultsListModel : public QuelboRowListModel<QuelboTestCaseResult> {
public:
    explicit QuelboTestResultsListModel(QObject *parent = nullptr);

    // What a screen reader says of a row: the name, the status and the file.
    static QString spokenText(const QuelboTestCaseResult &result);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Drawn again, as after a change of colours.
    void redraw();
};
