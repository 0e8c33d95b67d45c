/*
 * Turns each test result into what a view shows and a screen reader says, with rows keyed by the
 * result's id.
 */
#include "QuelboTestResultsListModel.h"

QuelboTestResultsListModel::QuelboTestResultsListModel(QObject *parent)
    : QuelboRowListModel([](const QuelboTestCaseResult &result) { return result.id; }, parent)
{
}

QString QuelboTestResultsListModel::spokenText(const QuelboTestCaseResult &result)
{
    QString text = result.name + QStringLiteral(", ") + result.status.toLower() + QStringLiteral(", ") + result.relativePath;
    // Just the first line of a failure is spoken: "assert 1 == 2" followed by a ten-line diff adds
    // only "assert 1 == 2".
    if (!result.failure.isEmpty())
        text += QStringLiteral(", ") + result.failure.section(u'\n', 0, 0);
    return text;
}

QVariant QuelboTestResultsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboTestCaseResult &result = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return result.name;
    case Qt::AccessibleTextRole: return spokenText(result);
    default: return {};
    }
}

void QuelboTestResultsListModel::redraw()
{
    // An empty list has no last row: index(-1) would be an invalid end for the range.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}
