/*
 * Mirrors the coverage entries of the tool results into list rows: the results' changed signal
 * runs follow, which passes a new list to setRows and skips one already shown. Texts and roles are
 * worked out from the rows on demand.
 */
#include "QuelboCoverageReportModel.h"

#include "QuelboToolResultsModel.h"

QuelboCoverageReportModel::QuelboCoverageReportModel(QuelboToolResultsModel &results, QObject *parent)
    : QuelboRowListModel([](const QuelboCoverageEntry &entry) { return entry.name; }, parent)
    , results_(results)
{
    connect(&results_, &QuelboToolResultsModel::changed, this, &QuelboCoverageReportModel::follow);
    // The signal tells only of later changes, so entries that exist before this model does are
    // taken up here.
    follow();
}

bool QuelboCoverageReportModel::isTotal(const QuelboCoverageEntry &entry) { return entry.name == QStringLiteral("TOTAL"); }

QString QuelboCoverageReportModel::spokenText(const QuelboCoverageEntry &entry)
{
    const QString name = isTotal(entry) ? QStringLiteral("Project total") : entry.name;
    QString text = name + QStringLiteral(", ") + QString::number(entry.percent) + QStringLiteral("% covered, ")
                   + QString::number(entry.missed) + QStringLiteral(" of ") + QString::number(entry.statements)
                   + QStringLiteral(" statements missed");
    if (!entry.missingLines.isEmpty())
        text += QStringLiteral(", missing lines ") + entry.missingLines;
    return text;
}

QVariant QuelboCoverageReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboCoverageEntry &entry = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return entry.name;
    case Qt::AccessibleTextRole: return spokenText(entry);
    case Qt::ToolTipRole: return isTotal(entry) ? QVariant() : QVariant(QStringLiteral("Open at the first missed line"));
    case IsTotalRole: return isTotal(entry);
    case PercentRole: return entry.percent;
    default: return {};
    }
}

void QuelboCoverageReportModel::follow()
{
    // The list is shared with the results until it changes: an unchanged
    // report is recognised without walking it.
    const auto &entries = results_.state().coverageEntries;
    if (shown_.isSharedWith(entries))
        return;
    // This copy keeps a reference to the list's data, so a later write to the results' list
    // detaches it and the sharing test above fails, as it must.
    shown_ = entries;
    setRows(entries);
}
