/*
 * Feeds the variables panel: setVariables hands the rows to the base list model, and data and
 * flags answer from those rows plus two pieces of state kept beside them, the set of editable ids
 * and the one failed edit. Both are keyed by variable id and not by row number, so they still fit
 * after rows have moved.
 */
#include "QuelboConsoleVariablesListModel.h"

QuelboConsoleVariablesListModel::QuelboConsoleVariablesListModel(QObject *parent)
    : QuelboRowListModel([](const QuelboConsoleVariable &variable) { return variable.id(); }, parent)
{
}

QString QuelboConsoleVariablesListModel::kindText(const QuelboConsoleVariable &variable)
{
    return variable.scope.value_or(QStringLiteral("global")) + QStringLiteral(" \u00b7 ") + variable.summary.value_or(variable.type);
}

QString QuelboConsoleVariablesListModel::shownValue(const QString &value)
{
    const QStringList lines = value.split(u'\n');
    if (lines.size() <= shownValueLines)
        return value;
    // A value of five lines gives its first three, with the ellipsis right after the third; one of
    // exactly three lines is returned whole above.
    return lines.mid(0, shownValueLines).join(u'\n') + QStringLiteral("\u2026");
}

void QuelboConsoleVariablesListModel::setVariables(const QList<QuelboConsoleVariable> &variables,
                                                   const std::function<bool(const QuelboConsoleVariable &)> &editable)
{
    QSet<QString> next;
    for (const QuelboConsoleVariable &variable : variables)
        if (editable(variable))
            next.insert(variable.id());
    const bool changed = next != editable_;
    // The new set is in place before setRows, so a view that asks for flags while the rows change
    // already gets the new answer.
    editable_ = std::move(next);
    setRows(variables);
    // Rows whose value stayed but whose editability changed (a run began or ended).
    if (changed && rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {EditableRole});
}

void QuelboConsoleVariablesListModel::setEditFailure(const std::optional<QString> &variableID, const QString &message)
{
    if (failedID_ == variableID && failure_ == message)
        return;
    // The old row has to be looked up before failedID_ is overwritten: it must be redrawn to lose
    // its message, as the new one must to gain it. Either may be missing from the current rows.
    const auto before = failedID_ ? rowOf(*failedID_) : std::nullopt;
    failedID_ = variableID;
    failure_ = message;
    const auto after = failedID_ ? rowOf(*failedID_) : std::nullopt;
    for (const auto &row : {before, after})
        if (row)
            Q_EMIT dataChanged(index(*row), index(*row), {FailureRole, Qt::SizeHintRole});
}

QVariant QuelboConsoleVariablesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboConsoleVariable &variable = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return variable.name;
    case Qt::AccessibleTextRole:
        return variable.name + QStringLiteral(", ") + kindText(variable) + QStringLiteral(", ") + variable.value
               + (failedID_ == variable.id() ? QStringLiteral(", ") + failure_ : QString());
    case Qt::ToolTipRole: return variable.value.left(2000);
    case KindRole: return kindText(variable);
    case ValueRole: return shownValue(variable.value);
    case EditableRole: return editable_.contains(variable.id());
    // With no failed edit failedID_ is empty, and an empty optional equals no id, so each row
    // gives an empty text.
    case FailureRole: return failedID_ == variable.id() ? failure_ : QString();
    default: return {};
    }
}

Qt::ItemFlags QuelboConsoleVariablesListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QuelboRowListModel::flags(index);
    if (index.isValid() && index.row() < rowCount() && editable_.contains(rowAt(index.row()).id()))
        flags |= Qt::ItemIsEditable;
    return flags;
}
