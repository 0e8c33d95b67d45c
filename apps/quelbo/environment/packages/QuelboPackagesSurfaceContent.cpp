/*
 * Turns the package lists, search text and update state it is given into the row marks, texts and
 * menu entries of the packages surface. The functions keep nothing between calls but one compiled
 * pattern. Installed packages are looked up by name without regard to letter case, and an update
 * counts as available when both versions are known and their texts differ. The row menus build on
 * that lookup and test, then close with the same link entries.
 */
#include "QuelboPackagesSurfaceContent.h"

#include "apps/quelbo/foundation/QuelboIconName.h"

#include <QRegularExpression>

QList<QuelboPackagesTab> QuelboPackagesTabs::allCases() { return {QuelboPackagesTab::pypi, QuelboPackagesTab::installed}; }

QString QuelboPackagesTabs::rawValue(QuelboPackagesTab tab)
{
    // A two-way choice: a third tab would come out as "installed" here, and fromRaw could not tell
    // the two apart.
    return tab == QuelboPackagesTab::pypi ? QStringLiteral("pypi") : QStringLiteral("installed");
}

std::optional<QuelboPackagesTab> QuelboPackagesTabs::fromRaw(const QString &raw)
{
    // Inverts rawValue by trying the listed tabs, so a tab missing from allCases cannot be read
    // back. The match is exact: "pypi" gives a tab, "PyPI" gives none.
    for (QuelboPackagesTab tab : allCases())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QString QuelboPackagesTabs::title(QuelboPackagesTab tab)
{
    return tab == QuelboPackagesTab::pypi ? QStringLiteral("PyPI Results") : QStringLiteral("Installed");
}

namespace QuelboPackagesSurfaceContent {

QuelboPackageEntry entry(const PythonPackage &package) { return QuelboPackageEntry::fromPackage(package); }

QList<QuelboPackageEntry> installedEntries(const QList<PythonPackage> &pythonPackages, const QStringList &installedPackages)
{
    return QuelboPackageEntry::listed(pythonPackages, installedPackages);
}

bool isSelectedPackage(const std::optional<QString> &selectedPackageName, const QString &name)
{
    return selectedPackageName && selectedPackageName->compare(name, Qt::CaseInsensitive) == 0;
}

std::optional<PythonPackage> installedPackage(const QList<PythonPackage> &pythonPackages, const QString &name)
{
    for (const PythonPackage &package : pythonPackages)
        if (package.name.compare(name, Qt::CaseInsensitive) == 0)
            return package;
    return std::nullopt;
}

std::optional<QUrl> projectPageURL(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Every character outside the unreserved set is encoded, so the name
    // stays one path segment whatever it holds.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(trimmed));
    // The name " a/b " ends up as the segment "a%2Fb". Strict mode makes a malformed address
    // invalid instead of repairing it, which the check below relies on.
    const QUrl url(QStringLiteral("https://pypi.org/project/") + encoded + u'/', QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

int availableUpdateCount(const QList<PythonPackage> &pythonPackages)
{
    int count = 0;
    // An unset latest version is not counted: 1.0 with latest 1.1, 2.0 with latest 2.0 and 3.0
    // with none give 1.
    for (const PythonPackage &package : pythonPackages)
        if (package.latestVersion && *package.latestVersion != package.version)
            ++count;
    return count;
}

bool updateAvailable(const QuelboPackageEntry &entry)
{
    return entry.installedVersion && entry.latestVersion && *entry.installedVersion != *entry.latestVersion;
}

bool detailsPaneFits(int surfaceWidth)
{
    // 300 + 5 + 320 = 625: at 624 only the list is shown, at 625 both panes fit with the handle
    // between them.
    return surfaceWidth >= listPaneMinimumWidth + paneHandleWidth + detailsPaneMinimumWidth;
}

bool searchEnabled(const QString &searchText, bool searching) { return !searchText.trimmed().isEmpty() && !searching; }

bool statusIsWarning(bool searching, bool resultsEmpty) { return !searching && resultsEmpty; }

SearchListState searchListState(bool searching, bool resultsEmpty)
{
    // Tested first, so results left from an earlier search give way while a new one runs.
    if (searching)
        return SearchListState::searching;
    return resultsEmpty ? SearchListState::empty : SearchListState::results;
}

std::optional<QString> exactNameInstall(const QString &searchText, const QString &searchStatus)
{
    const QString name = searchText.trimmed();
    // The outcome of the search is read from the wording of the status line. This prefix must stay
    // equal to the text set after a search that found nothing, or such a search would offer the
    // install too.
    if (name.isEmpty() || searchStatus.isEmpty() || searchStatus.startsWith(QStringLiteral("No PyPI packages found for ")))
        return std::nullopt;
    // A package name: letters, digits, and ".", "_", "-" inside it.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9._-]*[A-Za-z0-9])?$"));
    // "a" and "ruamel.yaml" pass; "-r", "a." and "flask==3.0" do not, so options and version
    // conditions are not offered as names.
    if (!valid.match(name).hasMatch())
        return std::nullopt;
    return name;
}

RowTrailing rowTrailing(const QuelboPackageEntry &entry, bool isUpdating)
{
    // Comes before the version test: a row being updated may still have differing versions and
    // would otherwise show the button.
    if (isUpdating)
        return RowTrailing::spinner;
    return updateAvailable(entry) ? RowTrailing::upgradeButton : RowTrailing::nothing;
}

QString upgradeToolTip(const QuelboPackageEntry &entry)
{
    return QStringLiteral("Update ") + entry.name + QStringLiteral(" to ") + entry.latestVersion.value_or(QString());
}

int searchRowHeight(const PythonPackageSearchResult &result) { return result.summary.isEmpty() ? 21 : 38; }

QString summaryText(int installedCount, const QString &environmentStatus)
{
    return QString::number(installedCount) + QStringLiteral(" packages \u00b7 ") + environmentStatus;
}

QString updatesText(int count)
{
    return count == 1 ? QStringLiteral("1 update") : QString::number(count) + QStringLiteral(" updates");
}

QString updatesText(int count, bool pending)
{
    return pending ? QStringLiteral("Checking for updates\u2026") : updatesText(count);
}

QString summaryText(int installedCount, const QString &environmentStatus, const std::optional<QString> &latestFailure)
{
    if (!latestFailure)
        return summaryText(installedCount, environmentStatus);
    return QString::number(installedCount) + QStringLiteral(" packages \u00b7 Latest unknown: ") + *latestFailure;
}

namespace {
MenuItem item(MenuItem::Kind kind, const QString &title, const QString &symbol = {}, bool enabled = true)
{
    // Filled by position, so this must follow the field order of MenuItem. The package and URL
    // start unset; callers that need them set them afterwards.
    return MenuItem{kind, title, symbol, enabled, std::nullopt, std::nullopt};
}

MenuItem separator() { return item(MenuItem::Kind::separator, {}); }

// Open on the index's site (left out for a blank name) and copy the name.
void appendLinkItems(QList<MenuItem> &menu, const QString &name)
{
    menu.append(separator());
    if (const auto url = projectPageURL(name)) {
        MenuItem open = item(MenuItem::Kind::openProjectPage, QStringLiteral("Open on PyPI"));
        open.url = url;
        menu.append(open);
    }
    // Added for a blank name too, so the separator above is never left as the last entry.
    menu.append(item(MenuItem::Kind::copyName, QStringLiteral("Copy Package Name"), QuelboIcon("doc.on.doc")));
}

MenuItem updateItem(const PythonPackage &package, const std::optional<QString> &updatingPackage)
{
    // Any running update disables the entry, not just one of this package. Callers check
    // hasNewerVersion first, so the title has a version to name.
    MenuItem update = item(MenuItem::Kind::update, QStringLiteral("Update to ") + package.latestVersion.value_or(QString()),
                           QuelboIcon("arrow.up.circle"), !updatingPackage.has_value());
    update.package = package;
    return update;
}

bool hasNewerVersion(const PythonPackage &package) { return package.latestVersion && *package.latestVersion != package.version; }
} // namespace

QList<MenuItem> installMenu()
{
    return {
        item(MenuItem::Kind::section, QStringLiteral("Install package")),
        item(MenuItem::Kind::fromDisk, QStringLiteral("From Disk\u2026"), QuelboIcon("externaldrive")),
        item(MenuItem::Kind::fromVersionControl, QStringLiteral("From Git / VCS\u2026"), QuelboIcon("arrow.triangle.branch")),
        separator(),
        item(MenuItem::Kind::packageSources, QStringLiteral("Package Sources\u2026"), QuelboIcon("server.rack")),
    };
}

QList<MenuItem> installedRowMenu(const QuelboPackageEntry &entry, const QList<PythonPackage> &pythonPackages,
                                 const std::optional<QString> &updatingPackage)
{
    QList<MenuItem> menu{item(MenuItem::Kind::showDetails, QStringLiteral("Show Package Details"), QuelboIcon("info.circle"))};
    const auto package = installedPackage(pythonPackages, entry.name);
    if (package && hasNewerVersion(*package))
        menu.append(updateItem(*package, updatingPackage));
    menu.append(item(MenuItem::Kind::refresh, QStringLiteral("Refresh Packages"), QuelboIcon("arrow.clockwise")));
    appendLinkItems(menu, entry.name);
    return menu;
}

QList<MenuItem> searchRowMenu(const PythonPackageSearchResult &result, const QList<PythonPackage> &pythonPackages,
                              const std::optional<QString> &updatingPackage)
{
    QList<MenuItem> menu{item(MenuItem::Kind::showDetails, QStringLiteral("Show Package Details"), QuelboIcon("info.circle"))};
    const auto package = installedPackage(pythonPackages, result.name);
    // For the result "flask", installed 3.0 with latest 3.1 gives "Update to 3.1"; installed with
    // an equal or unset latest gives the disabled "Installed"; not in the list gives "Install in
    // Project", disabled while any update runs.
    if (package && hasNewerVersion(*package))
        menu.append(updateItem(*package, updatingPackage));
    else if (package)
        menu.append(item(MenuItem::Kind::installedMark, QStringLiteral("Installed"), QuelboIcon("checkmark.circle"), false));
    else
        menu.append(item(MenuItem::Kind::install, QStringLiteral("Install in Project"), QuelboIcon("square.and.arrow.down"),
                         !updatingPackage.has_value()));
    appendLinkItems(menu, result.name);
    return menu;
}

} // namespace QuelboPackagesSurfaceContent
