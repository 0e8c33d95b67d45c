#pragma once

#include "QuelboConsoleVariable.h"

#include "libs/utilities/QuelboRowListModel.h"

// The console's variables as the variables panel lists them (its owner
// filters and searches them), keyed by scope and name, so a new report
// changes only the rows whose values changed and the panel keeps its place
// and its current row. The display text (for type-ahead) is the name.
class QuelboConsoleVariablesListModel : public QuelboRowListModel<QuelboConsoleVariable> {
public:
    enum Role { KindRole = Qt::UserRole + 1, ValueRole, EditableRole, FailureRole };
    // The lines of a value a row shows; more end in "…".
    static constexpr int shownValueLines = 3;

    explicit QuelboConsoleVariablesListModel(QObject *parent = nullptr);

    // "global · int": the scope (global when none) and the type, or the
    // console's summary of it ("global · ndarray · (1000, 3) float64").
    static QString kindText(const QuelboConsoleVariable &variable);
    // At most the first shownValueLines lines of the value.
    static QString shownValue(const QString &value);

    // `editable` tells which rows may take a new value.
    void setVariables(const QList<QuelboConsoleVariable> &variables, const std::function<bool(const QuelboConsoleVariable &)> &editable);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Editable rows take a new value (through the panel's own editor).
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Why the last edit of the row `variableID` failed, shown beside it;
    // nothing clears it.
    void setEditFailure(const std::optional<QString> &variableID, const QString &message);

private:
    QSet<QString> editable_;
    std::optional<QString> failedID_;
    QString failure_;
};
