/*
 * Lists the default index first and the project's repositories after it. The whole list is built
 * anew at construction and on each change signal, so no copy is kept here; the address is the key
 * of a row.
 */
#include "QuelboPackageSourcesListModel.h"

#include "QuelboPackagesController.h"
#include "QuelboServicesRules.h"

QuelboPackageSourcesListModel::QuelboPackageSourcesListModel(QuelboPackagesController &packages, QObject *parent)
    : QuelboRowListModel<QuelboPackageSource>([](const QuelboPackageSource &source) { return source.url; }, parent)
    , packages_(packages)
{
    setRows(currentSources());
    QObject::connect(&packages_, &QuelboPackagesController::changed, this, [this] { setRows(currentSources()); });
}

QList<QuelboPackageSource> QuelboPackageSourcesListModel::currentSources() const
{
    // The default row is there even when the project added nothing: two added repositories give
    // three rows, with isDefault true on row 0 only.
    QList<QuelboPackageSource> sources{{QuelboServicesRules::defaultPackageSource, true}};
    for (const QString &url : packages_.packageRepositories())
        sources.append({url, false});
    return sources;
}

QString QuelboPackageSourcesListModel::caption(const QuelboPackageSource &source)
{
    return source.isDefault ? QStringLiteral("Default PyPI source") : QString();
}

QVariant QuelboPackageSourcesListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row past the end yields an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboPackageSource &source = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return source.url;
    case Qt::AccessibleTextRole: return source.isDefault ? source.url + QStringLiteral(", ") + caption(source) : source.url;
    case IsDefaultRole: return source.isDefault;
    default: return {};
    }
}
