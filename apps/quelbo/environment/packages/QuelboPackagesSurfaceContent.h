#pragma once

#include "apps/quelbo/helper_client/QuelboPackageEntry.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The two lists of the packages surface.
enum class QuelboPackagesTab { pypi, installed };

namespace QuelboPackagesTabs {
QList<QuelboPackagesTab> allCases();
QString rawValue(QuelboPackagesTab tab);
std::optional<QuelboPackagesTab> fromRaw(const QString &raw);
QString title(QuelboPackagesTab tab);
} // namespace QuelboPackagesTabs

// What the packages surface shows, decided from the packages state alone:
// the list entries, the selection and update marks, the texts of the
// header and bottom bar, and the contents of the menus. No widgets here.
namespace QuelboPackagesSurfaceContent {
using PythonPackage = QuelboHelperWire::PythonPackage;
using PythonPackageSearchResult = QuelboHelperWire::PythonPackageSearchResult;

// The width of each version column of an installed row and the gap between
// the two; the column header uses the same so the titles line up.
constexpr int versionColumnWidth = 70;
constexpr int versionColumnGap = 22;

// One entry per reported package when the environment reported structured
// packages (a package without a newer version shows its own version twice),
// otherwise one per plain line. Order kept, nothing merged or dropped.
QList<QuelboPackageEntry> installedEntries(const QList<PythonPackage> &pythonPackages, const QStringList &installedPackages);
QuelboPackageEntry entry(const PythonPackage &package);
// The selected name marks a row whatever its letter case.
bool isSelectedPackage(const std::optional<QString> &selectedPackageName, const QString &name);
// The first structured package of that name, any letter case.
std::optional<PythonPackage> installedPackage(const QList<PythonPackage> &pythonPackages, const QString &name);
// The package's page on the public index; none for a blank name.
std::optional<QUrl> projectPageURL(const QString &name);
// Structured packages whose latest version differs from the installed one.
int availableUpdateCount(const QList<PythonPackage> &pythonPackages);
// Both versions known and different as text (no version ordering).
bool updateAvailable(const QuelboPackageEntry &entry);

// ---- Layout ------------------------------------------------------------------------------
// The list pane and the details pane beside it share the surface's width.
constexpr int listPaneMinimumWidth = 300;
constexpr int listPaneIdealWidth = 430;
constexpr int detailsPaneMinimumWidth = 320;
constexpr int detailsPaneIdealWidth = 520;
constexpr int paneHandleWidth = 5;
// Both panes fit at their least widths; otherwise only the list is shown.
bool detailsPaneFits(int surfaceWidth);

// ---- Header ------------------------------------------------------------------------------
bool searchEnabled(const QString &searchText, bool searching);
// The status line is drawn as a warning after a search that found nothing.
bool statusIsWarning(bool searching, bool resultsEmpty);

// ---- Lists --------------------------------------------------------------------------------
enum class SearchListState { searching, results, empty };
SearchListState searchListState(bool searching, bool resultsEmpty);
// The name the empty index list offers to install as typed: after a search
// that failed (the index could not be read, say) rather than one that found
// nothing, when the text is one plausible package name.
std::optional<QString> exactNameInstall(const QString &searchText, const QString &searchStatus);
// What sits at the trailing end of an installed row.
enum class RowTrailing { spinner, upgradeButton, nothing };
RowTrailing rowTrailing(const QuelboPackageEntry &entry, bool isUpdating);
QString upgradeToolTip(const QuelboPackageEntry &entry);
// A search row is two lines high when it has a summary.
int searchRowHeight(const PythonPackageSearchResult &result);

// ---- Bottom bar --------------------------------------------------------------------------
QString summaryText(int installedCount, const QString &environmentStatus);
QString updatesText(int count);
// The updates line while the newest versions are asked for, or once they came.
QString updatesText(int count, bool pending);
// The bottom line when the indexes did not answer: the count and why, in
// place of the environment line (the installed list stays shown).
QString summaryText(int installedCount, const QString &environmentStatus, const std::optional<QString> &latestFailure);

// ---- Menus --------------------------------------------------------------------------------
struct MenuItem {
    enum class Kind {
        showDetails,
        update,        // to `package`'s latest version
        install,       // the search result's name from the index
        installedMark, // inert: the package is installed and current
        refresh,
        separator,
        openProjectPage,
        copyName,
        fromDisk,
        fromVersionControl,
        packageSources,
        section, // a heading
    };
    Kind kind;
    QString title;
    QString symbol;
    bool enabled = true;
    std::optional<PythonPackage> package; // update: the package to update
    std::optional<QUrl> url;              // openProjectPage

    bool operator==(const MenuItem &) const = default;
};
QList<MenuItem> installMenu();
QList<MenuItem> installedRowMenu(const QuelboPackageEntry &entry, const QList<PythonPackage> &pythonPackages,
                                 const std::optional<QString> &updatingPackage);
QList<MenuItem> searchRowMenu(const PythonPackageSearchResult &result, const QList<PythonPackage> &pythonPackages,
                              const std::optional<QString> &updatingPackage);
} // namespace QuelboPackagesSurfaceContent
