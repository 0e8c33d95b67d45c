#pragma once

#include "libs/helper_protocol/QuelboHelperPipTypes.h"
#include "libs/utilities/QuelboRowListModel.h"

class QuelboPackagesController;

// The results of the package index search as a list model, in the order
// the search found them, keyed by name in any letter case. It follows the
// packages controller; typing in the search field changes no row.
class QuelboPackageSearchResultsModel : public QuelboRowListModel<QuelboHelperWire::PythonPackageSearchResult> {
public:
    enum Role { SummaryRole = Qt::UserRole + 1, LatestVersionRole };

    explicit QuelboPackageSearchResultsModel(QuelboPackagesController &packages, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    std::optional<int> rowOfName(const QString &name) const;

private:
    void follow();

    QuelboPackagesController &packages_;
    QList<QuelboHelperWire::PythonPackageSearchResult> shown_;
};
