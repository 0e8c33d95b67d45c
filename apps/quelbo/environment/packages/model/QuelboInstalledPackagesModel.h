#pragma once

#include "apps/quelbo/helper_client/QuelboPackageEntry.h"
#include "libs/utilities/QuelboRowListModel.h"

class QuelboHelperStatusModel;
class QuelboPackagesController;

// One row of the installed packages list: the package and whether its
// install or update runs.
struct QuelboInstalledPackageRow {
    QuelboPackageEntry entry;
    bool updating = false;

    bool updateAvailable() const;
    bool operator==(const QuelboInstalledPackageRow &) const = default;
};

// The packages of the project environment as a list model, in the order the
// environment reported them, keyed by name in any letter case. It follows
// the Helper status (the packages) and the packages controller (which one
// updates) and changes only the rows that changed.
class QuelboInstalledPackagesModel : public QuelboRowListModel<QuelboInstalledPackageRow> {
public:
    enum Role { UpdatingRole = Qt::UserRole + 1, UpdateAvailableRole, InstalledVersionRole, LatestVersionRole };

    QuelboInstalledPackagesModel(QuelboPackagesController &packages, QuelboHelperStatusModel &helper, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The row of that package name, any letter case.
    std::optional<int> rowOfName(const QString &name) const;

private:
    void follow();

    QuelboPackagesController &packages_;
    QuelboHelperStatusModel &helper_;
    QList<QuelboHelperWire::PythonPackage> shownPackages_;
    QStringList shownLines_;
    std::optional<QString> shownUpdating_;
    bool shownLatestKnown_ = true;
};
