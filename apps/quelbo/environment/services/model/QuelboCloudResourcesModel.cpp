/*
 * Turns each cloud resource into the title, tooltip and spoken text of a list row, and leaves
 * storing rows and finding changes to the base model, which keys rows by the resource id. Text is
 * built when asked for, so nothing here has to be kept in step with the rows.
 */
#include "QuelboCloudResourcesModel.h"

#include <QStringList>

QuelboCloudResourcesModel::QuelboCloudResourcesModel(QObject *parent)
    : QuelboRowListModel([](const QuelboCloudResource &resource) { return resource.id; }, parent)
{
}

// Empty parts are skipped so no stray commas appear: title "api", no detail, state "Running" and
// linked gives "api, Running, linked to this project".
QString QuelboCloudResourcesModel::accessibleText(const QuelboCloudResource &resource)
{
    QStringList parts{resource.title};
    if (!resource.detail.isEmpty())
        parts.append(resource.detail);
    if (!resource.stateWord.isEmpty())
        parts.append(resource.stateWord);
    if (resource.linked)
        parts.append(QStringLiteral("linked to this project"));
    return parts.join(QStringLiteral(", "));
}

QVariant QuelboCloudResourcesModel::data(const QModelIndex &index, int role) const
{
    // Guards rowAt() against an index beyond the current rows.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboCloudResource &resource = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return resource.title;
    case Qt::ToolTipRole:
        return resource.detail.isEmpty() ? resource.title : resource.title + QLatin1Char('\n') + resource.detail;
    case Qt::AccessibleTextRole:
        return accessibleText(resource);
    default:
        return {};
    }
}

Qt::ItemFlags QuelboCloudResourcesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
