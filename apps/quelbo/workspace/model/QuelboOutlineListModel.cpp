/*
 * Presents a file's outline symbols as list rows. setSymbols() gives each symbol a key that does
 * not contain its line and hands the rows to the base model; data() and rowOfSymbol() then read
 * them from there.
 */
#include "QuelboOutlineListModel.h"

#include <QHash>

QuelboOutlineListModel::QuelboOutlineListModel(QObject *parent)
    : QuelboRowListModel<QuelboOutlineRow>([](const QuelboOutlineRow &row) { return row.key; }, parent)
{
}

QString QuelboOutlineListModel::tooltip(const QuelboOutlineSymbol &symbol)
{
    return symbol.detail + QStringLiteral(" \u2014 line ") + QString::number(symbol.line);
}

void QuelboOutlineListModel::setSymbols(const QList<QuelboOutlineSymbol> &symbols)
{
    QList<QuelboOutlineRow> rows;
    rows.reserve(symbols.size());
    QHash<QString, int> seen;
    for (const QuelboOutlineSymbol &symbol : symbols) {
        const QString alike = QuelboOutlineSymbol::kindName(symbol.kind) + u':' + QString::number(symbol.depth) + u':' + symbol.name;
        // The counter starts at 0 for a new combination, so two symbols alike in kind, depth and
        // name end in "#0" and "#1". Without it they would share one key.
        rows.append({symbol, alike + u'#' + QString::number(seen[alike]++)});
    }
    setRows(std::move(rows));
}

std::optional<int> QuelboOutlineListModel::rowOfSymbol(const QString &symbolID) const
{
    // Searches by the symbol's own id, which is distinct from the row key built in setSymbols().
    for (int row = 0; row < rowCount(); ++row)
        if (rowAt(row).symbol.id == symbolID)
            return row;
    return std::nullopt;
}

QVariant QuelboOutlineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboOutlineSymbol &symbol = symbolAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return symbol.name;
    case Qt::ToolTipRole: return tooltip(symbol);
    case Qt::AccessibleTextRole:
        return QuelboOutlineSymbol::kindName(symbol.kind) + u' ' + symbol.detail + QStringLiteral(", line ") + QString::number(symbol.line);
    case DepthRole: return symbol.depth;
    case LineRole: return symbol.line;
    default: return {};
    }
}
