/*
 * Keeps one row per installed package in step with the Helper status model, which has the packages
 * and their versions, and the packages controller, which knows the one being updated. A change
 * signal from either runs follow, which rebuilds all rows if one of its inputs differs from the
 * copies kept at the last build. Views then read the finished rows through data.
 */
#include "QuelboInstalledPackagesModel.h"

#include "QuelboPackagesController.h"

#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"

bool QuelboInstalledPackageRow::updateAvailable() const
{
    // False as well for a row whose latest version follow has cleared.
    return entry.installedVersion && entry.latestVersion && *entry.installedVersion != *entry.latestVersion;
}

QuelboInstalledPackagesModel::QuelboInstalledPackagesModel(QuelboPackagesController &packages, QuelboHelperStatusModel &helper,
                                                           QObject *parent)
    : QuelboRowListModel([](const QuelboInstalledPackageRow &row) { return row.entry.name.toLower(); }, parent)
    , packages_(packages)
    , helper_(helper)
{
    connect(&packages_, &QuelboPackagesController::changed, this, &QuelboInstalledPackagesModel::follow);
    connect(&helper_, &QuelboHelperStatusModel::changed, this, &QuelboInstalledPackagesModel::follow);
    // Fills the rows at once; otherwise they would stay empty until the first change signal.
    follow();
}

void QuelboInstalledPackagesModel::follow()
{
    const auto &helper = helper_.state();
    const auto &updating = packages_.state().updatingPackage;
    // Most changes (a typed letter, a status line) leave the lists as they
    // were, shared with the copies kept here: nothing to compare then.
    // The newest versions are known once the indexes answered; until then
    // (or when they did not) a package without a newer one shows no latest
    // version rather than its own as the latest.
    const bool latestKnown = !helper.latestVersionsPending && !helper.latestVersionsFailure;
    // isSharedWith compares buffers, not contents, so it costs the same for any length. Equal
    // lists in separate buffers merely cause a rebuild. The kept copies hold their buffers alive,
    // so a later list cannot turn up at the same address and pass for the old one.
    if (shownPackages_.isSharedWith(helper.pythonPackages) && shownLines_.isSharedWith(helper.installedPackages)
        && shownUpdating_ == updating && shownLatestKnown_ == latestKnown)
        return;
    shownPackages_ = helper.pythonPackages;
    shownLines_ = helper.installedPackages;
    shownUpdating_ = updating;
    shownLatestKnown_ = latestKnown;
    QList<QuelboInstalledPackageRow> made;
    QList<QuelboPackageEntry> entries = QuelboPackageEntry::listed(helper.pythonPackages, helper.installedPackages);
    made.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QuelboPackageEntry &entry = entries[i];
        // Entry i belongs to package i, as listed keeps the order; with plain lines only, the size
        // check fails and entries stay as they are. While versions are pending, a package at 1.4
        // with no latest loses the "1.4" listed as its latest, but a known 1.5 stays.
        if (!latestKnown && i < helper.pythonPackages.size() && !helper.pythonPackages.at(i).latestVersion)
            entry.latestVersion.reset();
        made.append({entry, updating && *updating == entry.name});
    }
    setRows(std::move(made));
}

// Must fold the name just as the key function given to the base constructor does, or "Flask" would
// miss its row.
std::optional<int> QuelboInstalledPackagesModel::rowOfName(const QString &name) const { return rowOf(name.toLower()); }

QVariant QuelboInstalledPackagesModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of another model, out of range or with a parent, so rowAt gets an existing
    // row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QuelboInstalledPackageRow &row = rowAt(index.row());
    const QString dash = QStringLiteral("\u2014");
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.entry.name;
    case Qt::AccessibleTextRole: {
        QString text = row.entry.name + QStringLiteral(", installed ") + row.entry.installedVersion.value_or(dash)
                       + QStringLiteral(", latest ") + row.entry.latestVersion.value_or(dash);
        // A running update is read out in place of the available one, never both.
        if (row.updating)
            text += QStringLiteral(", updating");
        else if (row.updateAvailable())
            text += QStringLiteral(", update available");
        return text;
    }
    case UpdatingRole:
        return row.updating;
    case UpdateAvailableRole:
        return row.updateAvailable();
    case InstalledVersionRole:
        // An unknown version gives an invalid QVariant, which readers can tell from an empty text.
        return row.entry.installedVersion ? QVariant(*row.entry.installedVersion) : QVariant();
    case LatestVersionRole:
        return row.entry.latestVersion ? QVariant(*row.entry.latestVersion) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> QuelboInstalledPackagesModel::roleNames() const
{
    QHash<int, QByteArray> names = QuelboRowListModel::roleNames();
    names.insert(UpdatingRole, "updating");
    names.insert(UpdateAvailableRole, "updateAvailable");
    names.insert(InstalledVersionRole, "installedVersion");
    names.insert(LatestVersionRole, "latestVersion");
    return names;
}
