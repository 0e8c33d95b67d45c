#pragma once

#include "QuelboPackageSource.h"

#include "libs/utilities/QuelboRowListModel.h"

class QuelboPackagesController;

// The package sources as a list model keyed by address: the default
// source first, then the project's in their stored order. It follows the
// controller, so adding or removing a source inserts or removes only its
// row and the others keep their place, selection and focus.
class QuelboPackageSourcesListModel : public QuelboRowListModel<QuelboPackageSource> {
public:
    enum Role { IsDefaultRole = Qt::UserRole + 1 };

    explicit QuelboPackageSourcesListModel(QuelboPackagesController &packages, QObject *parent = nullptr);

    // "Default PyPI source" under the default's address, nothing under the others.
    static QString caption(const QuelboPackageSource &source);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<QuelboPackageSource> currentSources() const;

    QuelboPackagesController &packages_;
};
