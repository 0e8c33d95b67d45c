/*
 * Works out what a package details pane shows: its state, the header action, the text rows, the
 * links, a failure notice and the menu. The functions compute from their arguments and keep no
 * state here, so a caller asks again when the package data or the running operation changes. The
 * header and the menu look up the installed package in the same way and use the same test for an
 * update, which keeps their offers in step.
 */
#include "QuelboPackageDetailsContent.h"

#include "apps/quelbo/foundation/QuelboIconName.h"

namespace QuelboPackageDetailsContent {

namespace {
// Compares the two strings for equality and not by version order: 2.0 against 2.0.1 gives true,
// and an unknown latest version gives false.
bool hasNewerVersion(const PythonPackage &package) { return package.latestVersion && *package.latestVersion != package.version; }

// Ignores case, so "Requests" matches "requests". An absent name matches nothing.
bool sameName(const std::optional<QString> &a, const QString &b) { return a && a->compare(b, Qt::CaseInsensitive) == 0; }
} // namespace

PaneState paneState(bool loadingDetails, bool hasDetails)
{
    // Loading wins even when details from before are still held.
    if (loadingDetails)
        return PaneState::loading;
    return hasDetails ? PaneState::details : PaneState::empty;
}

HeaderAction headerAction(const QString &name, const QList<PythonPackage> &pythonPackages,
                          const std::optional<QString> &updatingPackage)
{
    const auto installed = QuelboPackagesSurfaceContent::installedPackage(pythonPackages, name);
    // Tested before the installed state, so the package being worked on shows its progress. While
    // numpy updates, numpy gets "Updating…", and an outdated pandas gets "Update" with its flag
    // false because idle is false.
    if (sameName(updatingPackage, name))
        return HeaderAction{HeaderAction::Kind::working,
                            installed ? QStringLiteral("Updating\u2026") : QStringLiteral("Installing\u2026"), false, std::nullopt};
    // One package operation at a time: every other package waits.
    const bool idle = !updatingPackage.has_value();
    if (!installed)
        return HeaderAction{HeaderAction::Kind::install, QStringLiteral("Install"), idle, std::nullopt};
    // Hands the installed package along with the action, as the update entry in menu does; the
    // other kinds carry none.
    if (hasNewerVersion(*installed))
        return HeaderAction{HeaderAction::Kind::update, QStringLiteral("Update"), idle, installed};
    return HeaderAction{HeaderAction::Kind::installed, QStringLiteral("Installed"), true, std::nullopt};
}

QString latestLine(const PythonPackageSearchResult &details) { return QStringLiteral("Latest ") + details.latestVersion; }

bool showsSummary(const PythonPackageSearchResult &details) { return !details.summary.isEmpty(); }

bool showsDescription(const PythonPackageSearchResult &details)
{
    // A description that merely repeats the summary is left out, so the same text does not appear
    // twice.
    return !details.description.isEmpty() && details.description != details.summary;
}

QList<InfoRow> infoRows(const PythonPackageSearchResult &details)
{
    // The version row comes first and is present for every package; the optional fields follow in
    // a fixed order, and an absent one leaves no row.
    QList<InfoRow> rows{{QStringLiteral("Version"), details.latestVersion}};
    const auto add = [&rows](const QString &label, const std::optional<QString> &value) {
        if (value)
            rows.append(InfoRow{label, *value});
    };
    add(QStringLiteral("Requires Python"), details.requiresPython);
    add(QStringLiteral("Author"), details.author);
    add(QStringLiteral("Author email"), details.authorEmail);
    add(QStringLiteral("License"), details.license);
    return rows;
}

bool isOpenable(const QUrl &url)
{
    // The browser is handed web pages only: a file, script or custom-scheme
    // address from a package's metadata would run or open something else.
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

QList<Link> links(const PythonPackageSearchResult &details)
{
    QList<Link> made;
    if (const auto page = QuelboPackagesSurfaceContent::projectPageURL(details.name))
        made.append(Link{QStringLiteral("PyPI"), *page, isOpenable(*page)});
    // The package's own links follow the project page in their given order. One that cannot be
    // opened stays in the list with its flag false.
    for (const auto &link : details.links)
        made.append(Link{link.title, link.url, isOpenable(link.url)});
    return made;
}

std::optional<Failure> failure(const QString &name, const std::optional<QString> &failedName, const QString &reason,
                               bool wasUpdate, const QString &output)
{
    // A failure belongs to one package, so the details of other packages show none.
    if (!sameName(failedName, name))
        return std::nullopt;
    // Output that only repeats the reason is blanked: the reason "No match" with the output "No
    // match\n" leaves an empty output. Both sides are trimmed for the comparison.
    const QString all = output.trimmed();
    return Failure{wasUpdate ? QStringLiteral("Update failed") : QStringLiteral("Installation failed"), reason,
                   all == reason.trimmed() ? QString() : all};
}

QList<MenuItem> menu(const PythonPackageSearchResult &details, const QList<PythonPackage> &pythonPackages,
                     const std::optional<QString> &updatingPackage)
{
    QList<MenuItem> items;
    const bool idle = !updatingPackage.has_value();
    const auto installed = QuelboPackagesSurfaceContent::installedPackage(pythonPackages, details.name);
    // Three cases: an update when the versions differ, an install when the package is absent, and
    // neither when it is installed with an equal or unknown latest version. latestVersion can be
    // dereferenced here because hasNewerVersion has checked that it is set.
    if (installed && hasNewerVersion(*installed)) {
        MenuItem update{MenuItem::Kind::update, QStringLiteral("Update to ") + *installed->latestVersion,
                        QuelboIcon("arrow.up.circle"), idle, installed, std::nullopt};
        items.append(update);
    } else if (!installed) {
        items.append(MenuItem{MenuItem::Kind::install, QStringLiteral("Install in Project"), QuelboIcon("square.and.arrow.down"), idle,
                              std::nullopt, std::nullopt});
    }
    items.append(MenuItem{MenuItem::Kind::separator, {}, {}, true, std::nullopt, std::nullopt});
    // Left out when no project page address can be made from the name; copying the name is offered
    // in every case, even while an operation runs.
    if (const auto page = QuelboPackagesSurfaceContent::projectPageURL(details.name))
        items.append(MenuItem{MenuItem::Kind::openProjectPage, QStringLiteral("Open on PyPI"), {}, true, std::nullopt, page});
    items.append(MenuItem{MenuItem::Kind::copyName, QStringLiteral("Copy Package Name"), QuelboIcon("doc.on.doc"), true, std::nullopt,
                          std::nullopt});
    return items;
}

} // namespace QuelboPackageDetailsContent
