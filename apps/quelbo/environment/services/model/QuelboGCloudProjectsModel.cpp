/*
 * Supplies the text and flags of the Google Cloud project rows: the name is displayed, while the
 * project ID is both row key and tool tip.
 */
#include "QuelboGCloudProjectsModel.h"

#include <QStringList>

QuelboGCloudProjectsModel::QuelboGCloudProjectsModel(QObject *parent)
    : QuelboRowListModel([](const QuelboGCloudProjectEntry &entry) { return entry.project.projectID; }, parent)
{
}

QVariant QuelboGCloudProjectsModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty value before rowAt() is reached.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboGCloudProjectEntry &entry = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.project.name;
    case Qt::ToolTipRole:
        return entry.project.projectID;
    // Name "Shop", ID "shop-1", state "ACTIVE" and the active flag read "Shop, shop-1, active,
    // active project"; an empty state adds no part.
    case Qt::AccessibleTextRole: {
        QStringList parts{entry.project.name, entry.project.projectID};
        if (!entry.project.lifecycleState.isEmpty())
            parts.append(entry.project.lifecycleState.toLower());
        if (entry.active)
            parts.append(QStringLiteral("active project"));
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

Qt::ItemFlags QuelboGCloudProjectsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
