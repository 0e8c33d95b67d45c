/*
 * Flattens a search report into list rows and answers the view's questions about them. setReport()
 * and toggleFile() change the report or the set of folded paths, then rebuild the full row list
 * through showRows(). Header and match rows carry indexes into `report_`, where data() looks up
 * relative paths and line numbers, so the rows must be rebuilt whenever the report changes.
 */
#include "QuelboFindResultsModel.h"

QuelboFindResultsModel::QuelboFindResultsModel(QObject *parent)
    : QuelboRowListModel<QuelboFindRow>([](const QuelboFindRow &row) { return row.key; }, parent)
{
}

void QuelboFindResultsModel::setReport(const QuelboFindReport &report)
{
    report_ = report;
    collapsed_.clear();
    showRows();
}

void QuelboFindResultsModel::toggleFile(const QuelboFindFile &file)
{
    const QString key = file.url.path();
    // remove() returns true when the path was folded, so one call both tests and unfolds;
    // otherwise the path is added.
    if (!collapsed_.remove(key))
        collapsed_.insert(key);
    showRows();
}

// A match in a folded file has no row and gives nullopt, just like an unknown id; the file has to
// be unfolded first.
std::optional<int> QuelboFindResultsModel::rowOfMatch(const QString &matchID) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (rowAt(row).kind == QuelboFindRow::Kind::match && rowAt(row).key == matchID)
            return row;
    return std::nullopt;
}

void QuelboFindResultsModel::showRows()
{
    using Kind = QuelboFindRow::Kind;
    QList<QuelboFindRow> rows;
    if (!report_.files.isEmpty())
        rows.append({Kind::summary, -1, -1, QStringLiteral("\u00B7summary"), report_.heading(), {}, false});
    for (int f = 0; f < report_.files.size(); ++f) {
        const QuelboFindFile &file = report_.files[f];
        const bool collapsed = collapsed_.contains(file.url.path());
        // The header goes in before the fold test, so a folded file keeps a row from which it can
        // be unfolded.
        rows.append({Kind::header, f, -1, file.url.path(), file.name, {}, collapsed});
        if (collapsed)
            continue;
        for (int m = 0; m < file.matches.size(); ++m)
            rows.append({Kind::match, f, m, file.matches[m].id, file.matches[m].snippet, report_.query, false});
    }
    if (report_.truncated)
        rows.append({Kind::truncated, -1, -1, QStringLiteral("\u00B7truncated"), QuelboFindReport::truncatedNote(), {}, false});
    setRows(std::move(rows));
}

Qt::ItemFlags QuelboFindResultsModel::flags(const QModelIndex &index) const
{
    // Keeps rowAt() from being asked for a row past the current list.
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const auto kind = rowAt(index.row()).kind;
    if (kind == QuelboFindRow::Kind::summary || kind == QuelboFindRow::Kind::truncated)
        return Qt::NoItemFlags; // read, never chosen: the keyboard passes over them
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant QuelboFindResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboFindRow &row = rowAt(index.row());
    using Kind = QuelboFindRow::Kind;
    switch (role) {
    case Qt::DisplayRole: return row.text;
    case Qt::ToolTipRole:
        // Summary and note rows carry -1 as their file index, so the kind has to be tested before
        // the report is indexed.
        if (row.kind == Kind::header)
            return report_.files[row.file].relativePath;
        if (row.kind == Kind::match)
            return report_.files[row.file].relativePath + u':' + QString::number(report_.files[row.file].matches[row.match].line);
        return {};
    case Qt::AccessibleTextRole:
        if (row.kind == Kind::header) {
            const qsizetype count = report_.files[row.file].matches.size();
            return report_.files[row.file].relativePath + QStringLiteral(", ") + QString::number(count)
                   + (count == 1 ? QStringLiteral(" match, ") : QStringLiteral(" matches, "))
                   + (row.collapsed ? QStringLiteral("collapsed") : QStringLiteral("expanded"));
        }
        if (row.kind == Kind::match)
            return QStringLiteral("Line ") + QString::number(report_.files[row.file].matches[row.match].line) + QStringLiteral(": ")
                   + row.text.trimmed();
        return row.text;
    case KindRole: return int(row.kind);
    case MatchIdRole: return row.kind == Kind::match ? row.key : QString();
    default: return {};
    }
}
