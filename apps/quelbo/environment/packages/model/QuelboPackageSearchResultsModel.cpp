/*
 * Mirrors the controller's search results as list rows. The constructor subscribes to the
 * controller's change signal and fills the rows once; each later signal runs the same check before
 * any row is touched. Views read the rows through data(), and the extra roles get their names in
 * roleNames().
 */
#include "QuelboPackageSearchResultsModel.h"

#include "QuelboPackagesController.h"

QuelboPackageSearchResultsModel::QuelboPackageSearchResultsModel(QuelboPackagesController &packages, QObject *parent)
    : QuelboRowListModel([](const QuelboHelperWire::PythonPackageSearchResult &result) { return result.id(); }, parent)
    , packages_(packages)
{
    connect(&packages_, &QuelboPackagesController::changed, this, &QuelboPackageSearchResultsModel::follow);
    follow();
}

void QuelboPackageSearchResultsModel::follow()
{
    const auto &results = packages_.state().packageSearchResults;
    // A typed letter or a details answer leaves the results shared with this copy.
    if (shown_.isSharedWith(results))
        return;
    // Keeping this copy makes the controller's next write to its own list detach, so the check
    // above notices new results without comparing elements.
    shown_ = results;
    setRows(results);
}

std::optional<int> QuelboPackageSearchResultsModel::rowOfName(const QString &name) const { return rowOf(name.toLower()); }

QVariant QuelboPackageSearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &result = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return result.name;
    case Qt::AccessibleTextRole:
        // A result "attrs" at 24.2.0 with no summary reads "attrs, 24.2.0", without a trailing
        // comma.
        return result.summary.isEmpty() ? result.name + QStringLiteral(", ") + result.latestVersion
                                        : result.name + QStringLiteral(", ") + result.latestVersion + QStringLiteral(", ")
                                              + result.summary;
    case Qt::ToolTipRole:
        return result.summary.isEmpty() ? QVariant() : QVariant(result.summary);
    case SummaryRole:
        return result.summary;
    case LatestVersionRole:
        return result.latestVersion;
    default:
        return {};
    }
}

QHash<int, QByteArray> QuelboPackageSearchResultsModel::roleNames() const
{
    // Starts from the inherited names, so the base roles stay usable.
    QHash<int, QByteArray> names = QuelboRowListModel::roleNames();
    names.insert(SummaryRole, "summary");
    names.insert(LatestVersionRole, "latestVersion");
    return names;
}
