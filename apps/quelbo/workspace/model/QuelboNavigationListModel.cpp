/*
 * Supplies the palette's rows to a view, keyed by each item's id, with the title, detail and
 * spoken text as roles.
 */
#include "QuelboNavigationListModel.h"

QuelboNavigationListModel::QuelboNavigationListModel(QObject *parent)
    : QuelboRowListModel<QuelboNavigationPaletteItem>([](const QuelboNavigationPaletteItem &item) { return item.id(); }, parent)
{
}

QVariant QuelboNavigationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboNavigationPaletteItem &item = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return item.title;
    case Qt::ToolTipRole: return item.detail;
    case Qt::AccessibleTextRole:
        return item.line ? item.title + QStringLiteral(", line ") + QString::number(*item.line) + QStringLiteral(", ") + item.detail
                         : item.title + QStringLiteral(", ") + item.detail;
    default: return {};
    }
}
