/*
 * Checks the functions that decide what the packages surface shows, using hand-built packages and
 * literal expected values, with no widget, Helper or network involved. Small builders make the
 * inputs, and most tests run a table of cases through one function and print the failing input.
 * The rules build on each other: the entries made from the installed packages feed the update
 * check, which decides a row's trailing control, and the menus look a row's name up in the
 * installed list to choose between install, update and neither. The tests share no state, so they
 * can run in any order.
 */
#include "apps/quelbo/environment/packages/QuelboPackagesSurfaceContent.h"

#include <gtest/gtest.h>

namespace content = QuelboPackagesSurfaceContent;
using Kind = content::MenuItem::Kind;
using Package = content::PythonPackage;

namespace {
// An empty latest means that no newer version is known, which is a different case from a latest
// equal to the version. The braces fill the fields by position, so reordering them in
// PythonPackage would swap the values here without a compile error where the types agree.
Package package(const QString &name, const QString &version, const std::optional<QString> &latest)
{
    return Package{name, version, latest};
}

// Uses the name unchanged as the id, while installedEntries lower-cases it, so the callers pass
// names that are already in lower case. Both versions may be left empty, as the menu tests do.
QuelboPackageEntry entry(const QString &name, const std::optional<QString> &installed, const std::optional<QString> &latest)
{
    QuelboPackageEntry made;
    made.id = name;
    made.name = name;
    made.installedVersion = installed;
    made.latestVersion = latest;
    return made;
}

// Reduces a menu to its order of kinds, so that one comparison catches a missing, extra or moved
// entry. Titles and enabled flags are dropped here and need their own checks.
QList<Kind> kinds(const QList<content::MenuItem> &menu)
{
    QList<Kind> result;
    for (const auto &item : menu)
        result.append(item.kind);
    return result;
}
} // namespace

TEST(PackagesSurfaceContent, TabsKeepTheirRawValuesAndRefuseOthers)
{
    EXPECT_EQ(QuelboPackagesTabs::allCases(), (QList<QuelboPackagesTab>{QuelboPackagesTab::pypi, QuelboPackagesTab::installed}));
    EXPECT_EQ(QuelboPackagesTabs::fromRaw(QStringLiteral("installed")), QuelboPackagesTab::installed);
    EXPECT_EQ(QuelboPackagesTabs::fromRaw(QStringLiteral("pypi")), QuelboPackagesTab::pypi);
    // Raw values match by exact case: "PyPI" differs from the accepted "pypi" in nothing but case
    // and still gives no tab, rather than falling back to a default one.
    EXPECT_EQ(QuelboPackagesTabs::fromRaw(QStringLiteral("PyPI")), std::nullopt);
    EXPECT_EQ(QuelboPackagesTabs::title(QuelboPackagesTab::pypi), QStringLiteral("PyPI Results"));
}

// Reported packages win over the plain lines, in their own order; a package
// without a newer version shows its own version as the latest.
TEST(PackagesSurfaceContent, InstalledEntriesComeFromReportedPackagesElseFromLines)
{
    // The three shapes a plain line can take: name and version parted by a space, parted by a
    // hyphen, and a bare name. In "my-tool-1.0" the cut has to fall before "1.0"; cutting at the
    // first hyphen would give a package called "my".
    const QStringList lines{QStringLiteral("requests 2.31.0"), QStringLiteral("my-tool-1.0"), QStringLiteral("other")};
    const auto fromPackages =
        content::installedEntries({package(QStringLiteral("Zeta"), QStringLiteral("1.0"), std::nullopt),
                                   package(QStringLiteral("alpha"), QStringLiteral("1.0"), QStringLiteral("2.0"))},
                                  lines);
    ASSERT_EQ(fromPackages.size(), 2);
    // The id is lower-cased for matching while the name keeps its spelling for display. "Zeta"
    // staying ahead of "alpha" shows that nothing sorts the entries.
    EXPECT_EQ(fromPackages[0].id, QStringLiteral("zeta"));
    EXPECT_EQ(fromPackages[0].name, QStringLiteral("Zeta"));
    // The package came with no latest version, so its own 1.0 is filled in. Installed and latest
    // are then equal, which is why the next line finds no update.
    EXPECT_EQ(fromPackages[0].latestVersion, QStringLiteral("1.0"));
    EXPECT_FALSE(content::updateAvailable(fromPackages[0]));
    EXPECT_EQ(fromPackages[1].latestVersion, QStringLiteral("2.0"));
    EXPECT_TRUE(content::updateAvailable(fromPackages[1]));

    const auto fromLines = content::installedEntries({}, lines);
    ASSERT_EQ(fromLines.size(), 3);
    EXPECT_EQ(fromLines[0].name, QStringLiteral("requests"));
    EXPECT_EQ(fromLines[0].installedVersion, QStringLiteral("2.31.0"));
    // An entry made from a line keeps its latest version empty, unlike one made from a package.
    // With nothing to compare against, none of these rows may show an upgrade control, as the loop
    // below checks.
    EXPECT_EQ(fromLines[0].latestVersion, std::nullopt);
    EXPECT_EQ(fromLines[1].name, QStringLiteral("my-tool"));
    EXPECT_EQ(fromLines[2].installedVersion, std::nullopt);
    for (const auto &line : fromLines)
        EXPECT_EQ(content::rowTrailing(line, false), content::RowTrailing::nothing) << line.name.toStdString();
}

TEST(PackagesSurfaceContent, SelectionIgnoresCaseAndLookUpFindsTheFirstOfAnyCase)
{
    EXPECT_TRUE(content::isSelectedPackage(QStringLiteral("Requests"), QStringLiteral("requests")));
    EXPECT_FALSE(content::isSelectedPackage(std::nullopt, QStringLiteral("requests")));
    // The whole name has to match: "request" is a prefix of "requests" and still does not select
    // it.
    EXPECT_FALSE(content::isSelectedPackage(QStringLiteral("request"), QStringLiteral("requests")));
    // Two entries that differ only in case make the order of the search visible: "DJANGO" matches
    // both, and version 4.0 comes back because its entry stands first.
    const QList<Package> installed{package(QStringLiteral("Django"), QStringLiteral("4.0"), std::nullopt),
                                   package(QStringLiteral("django"), QStringLiteral("5.0"), std::nullopt)};
    ASSERT_TRUE(content::installedPackage(installed, QStringLiteral("DJANGO")));
    EXPECT_EQ(content::installedPackage(installed, QStringLiteral("DJANGO"))->version, QStringLiteral("4.0"));
    EXPECT_FALSE(content::installedPackage(installed, QStringLiteral("flask")));
}

TEST(PackagesSurfaceContent, ProjectPageAddressesKeepTheNameOneEncodedPathSegment)
{
    // Blanks around the name are trimmed, while one inside becomes %20. The slash of "../admin"
    // becomes %2F, so the text stays a single segment below /project/ instead of climbing out of
    // it. A name with nothing left after trimming has no page at all.
    const struct {
        QString name;
        std::optional<QString> address;
    } cases[] = {
        {QStringLiteral("requests"), QStringLiteral("https://pypi.org/project/requests/")},
        {QStringLiteral("  zope.interface\n"), QStringLiteral("https://pypi.org/project/zope.interface/")},
        {QStringLiteral("my package"), QStringLiteral("https://pypi.org/project/my%20package/")},
        {QStringLiteral("../admin"), QStringLiteral("https://pypi.org/project/..%2Fadmin/")},
        {QStringLiteral(" \t "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto url = content::projectPageURL(c.name);
        // The fully encoded form is needed because QUrl by default turns %20 back into a space
        // when it makes a string, which would hide whether the name was encoded.
        EXPECT_EQ(url ? std::optional<QString>(url->toString(QUrl::FullyEncoded)) : std::nullopt, c.address) << c.name.toStdString();
    }
}

TEST(PackagesSurfaceContent, UpdatesCompareVersionsAsTextAndReadInTheSingularForOne)
{
    // Only "a" counts. "1.0" and "1.0.0" differ as text, although version ordering would call them
    // equal; "b" has the same text twice, and "c" has no known latest version.
    const QList<Package> installed{package(QStringLiteral("a"), QStringLiteral("1.0"), QStringLiteral("1.0.0")),
                                   package(QStringLiteral("b"), QStringLiteral("2.0"), QStringLiteral("2.0")),
                                   package(QStringLiteral("c"), QStringLiteral("3.0"), std::nullopt)};
    EXPECT_EQ(content::availableUpdateCount(installed), 1);
    EXPECT_EQ(content::updatesText(0), QStringLiteral("0 updates"));
    EXPECT_EQ(content::updatesText(1), QStringLiteral("1 update"));
    EXPECT_EQ(content::updatesText(12), QStringLiteral("12 updates"));
    // While the sources are asked, and when they did not answer: the count
    // of installed packages stays, the reason takes the environment's place.
    EXPECT_EQ(content::updatesText(3, true), QStringLiteral("Checking for updates\u2026"));
    // With the flag off the count is shown again, in the same wording as the form without a flag;
    // while checking, the 3 did not appear at all.
    EXPECT_EQ(content::updatesText(3, false), QStringLiteral("3 updates"));
    EXPECT_EQ(content::summaryText(2, QStringLiteral("Python 3.11 \u00b7 /p/.venv"), QStringLiteral("no connection to the index")),
              QStringLiteral("2 packages \u00b7 Latest unknown: no connection to the index"));
    // An empty reason has to read exactly like a call without one, so a caller can pass its
    // optional reason through unchecked.
    EXPECT_EQ(content::summaryText(2, QStringLiteral("Python 3.11 \u00b7 /p/.venv"), std::nullopt),
              content::summaryText(2, QStringLiteral("Python 3.11 \u00b7 /p/.venv")));
    EXPECT_EQ(content::summaryText(3, QStringLiteral("Python 3.11 \u00b7 /p/.venv")),
              QStringLiteral("3 packages \u00b7 Python 3.11 \u00b7 /p/.venv"));
}

TEST(PackagesSurfaceContent, TheTrailingControlOfAnInstalledRow)
{
    // A running update wins over the versions, so the spinner shows even at 1.0 and 1.0. Otherwise
    // the button needs both versions known and different; a missing one on either side leaves the
    // row without a control.
    const struct {
        std::optional<QString> installed, latest;
        bool updating;
        content::RowTrailing expected;
    } cases[] = {
        {QStringLiteral("1.0"), QStringLiteral("2.0"), false, content::RowTrailing::upgradeButton},
        {QStringLiteral("1.0"), QStringLiteral("2.0"), true, content::RowTrailing::spinner},
        {QStringLiteral("1.0"), QStringLiteral("1.0"), false, content::RowTrailing::nothing},
        {QStringLiteral("1.0"), QStringLiteral("1.0"), true, content::RowTrailing::spinner},
        {std::nullopt, QStringLiteral("2.0"), false, content::RowTrailing::nothing},
        {QStringLiteral("1.0"), std::nullopt, false, content::RowTrailing::nothing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(content::rowTrailing(entry(QStringLiteral("p"), c.installed, c.latest), c.updating), c.expected)
            << c.installed.value_or(QStringLiteral("-")).toStdString() << " " << c.latest.value_or(QStringLiteral("-")).toStdString();
    EXPECT_EQ(content::upgradeToolTip(entry(QStringLiteral("rich"), QStringLiteral("13.0"), QStringLiteral("13.7"))),
              QStringLiteral("Update rich to 13.7"));
}

TEST(PackagesSurfaceContent, HeaderAndSearchListStates)
{
    EXPECT_FALSE(content::searchEnabled(QStringLiteral(" \n\t"), false));
    EXPECT_FALSE(content::searchEnabled(QStringLiteral("req"), true));
    EXPECT_TRUE(content::searchEnabled(QStringLiteral(" req "), false));
    // A status after a search that found nothing is a warning; while one runs or with results, it is not.
    EXPECT_TRUE(content::statusIsWarning(false, true));
    EXPECT_FALSE(content::statusIsWarning(true, true));
    EXPECT_FALSE(content::statusIsWarning(false, false));
    // Searching wins over old results.
    EXPECT_EQ(content::searchListState(true, false), content::SearchListState::searching);
    // The first argument says that a search runs, the second that there are no results. The empty
    // state appears only when the search is over and found nothing.
    EXPECT_EQ(content::searchListState(false, false), content::SearchListState::results);
    EXPECT_EQ(content::searchListState(false, true), content::SearchListState::empty);
    // A row without a summary is one line of 21 high; a summary adds a second line and makes it
    // 38. The surface test relies on the taller value for its search rows.
    content::PythonPackageSearchResult result;
    result.name = QStringLiteral("requests");
    EXPECT_EQ(content::searchRowHeight(result), 21);
    result.summary = QStringLiteral("PyPI package");
    EXPECT_EQ(content::searchRowHeight(result), 38);
}

TEST(PackagesSurfaceContent, AFailedSearchOffersTheTypedNameForInstall)
{
    // The offer hinges on this status text. A search that reached the index and found nothing
    // makes no offer, so rewording the message where it is produced has to keep it recognisable
    // here.
    const QString unavailable = QStringLiteral("The PyPI package index is unavailable. Check the network connection and try again.");
    // Even with the index down, only text that can be one package name is offered, trimmed first.
    // "two words" would be two arguments' worth of text, and pip would read a leading "--" as an
    // option rather than a name.
    const struct {
        QString text, status;
        std::optional<QString> offered;
    } cases[] = {
        {QStringLiteral(" requests "), unavailable, QStringLiteral("requests")},
        {QStringLiteral("zope.interface"), unavailable, QStringLiteral("zope.interface")},
        {QStringLiteral("requests"), QStringLiteral("No PyPI packages found for requests."), std::nullopt},
        {QStringLiteral("requests"), QString(), std::nullopt},
        {QStringLiteral("two words"), unavailable, std::nullopt},
        {QStringLiteral("--index-url=http://x"), unavailable, std::nullopt},
        {QStringLiteral("   "), unavailable, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(content::exactNameInstall(c.text, c.status), c.offered) << c.text.toStdString();
}

TEST(PackagesSurfaceContent, MenusPerState)
{
    const QList<Package> installed{package(QStringLiteral("Rich"), QStringLiteral("13.0"), QStringLiteral("13.7")),
                                   package(QStringLiteral("click"), QStringLiteral("8.1"), QStringLiteral("8.1"))};
    content::PythonPackageSearchResult result;
    // Rewrites the name of the one shared result before each call, so every menu in the table is
    // built for the name given on its own line.
    const auto searchMenu = [&](const QString &name, const std::optional<QString> &updating) {
        result.name = name;
        return content::searchRowMenu(result, installed, updating);
    };
    // The tail shared by the menus below. A blank name loses the project page entry from it,
    // because projectPageURL gives no address for blanks, but it can still be copied.
    const QList<Kind> links{Kind::separator, Kind::openProjectPage, Kind::copyName};
    // The entries carry no versions, so an update entry can come only from finding the name in the
    // installed list, whatever its case. "rich" finds 13.0 against 13.7 and gets one; "requests"
    // is not in the list and gets a refresh but no update.
    const struct {
        const char *what;
        QList<content::MenuItem> menu;
        QList<Kind> kinds;
    } cases[] = {
        {"installed, newer known", content::installedRowMenu(entry(QStringLiteral("rich"), {}, {}), installed, std::nullopt),
         QList<Kind>{Kind::showDetails, Kind::update, Kind::refresh} + links},
        {"installed, current", content::installedRowMenu(entry(QStringLiteral("click"), {}, {}), installed, std::nullopt),
         QList<Kind>{Kind::showDetails, Kind::refresh} + links},
        {"installed from a line", content::installedRowMenu(entry(QStringLiteral("requests"), {}, {}), installed, std::nullopt),
         QList<Kind>{Kind::showDetails, Kind::refresh} + links},
        {"search, installed with a newer version", searchMenu(QStringLiteral("RICH"), std::nullopt),
         QList<Kind>{Kind::showDetails, Kind::update} + links},
        {"search, installed and current", searchMenu(QStringLiteral("click"), std::nullopt),
         QList<Kind>{Kind::showDetails, Kind::installedMark} + links},
        {"search, not installed", searchMenu(QStringLiteral("flask"), std::nullopt),
         QList<Kind>{Kind::showDetails, Kind::install} + links},
        {"search, blank name", searchMenu(QStringLiteral("  "), std::nullopt),
         QList<Kind>{Kind::showDetails, Kind::install, Kind::separator, Kind::copyName}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kinds(c.menu), c.kinds) << c.what;

    // The update names the installed package's own spelling and version.
    const auto update = searchMenu(QStringLiteral("RICH"), std::nullopt)[1];
    // Index 1 is the entry right after the details entry, where the table above expects update,
    // install or the installed mark.
    EXPECT_EQ(update.title, QStringLiteral("Update to 13.7"));
    ASSERT_TRUE(update.package);
    EXPECT_EQ(update.package->name, QStringLiteral("Rich"));
    // The installed mark is disabled even when nothing runs. That is why the loop below uses
    // "flask" and "rich": a menu with the mark in it would break the rule the loop checks.
    EXPECT_FALSE(searchMenu(QStringLiteral("click"), std::nullopt)[1].enabled);

    // While any install runs, only the entries that start one are disabled.
    for (const auto &menu : {searchMenu(QStringLiteral("flask"), QStringLiteral("other")),
                             content::installedRowMenu(entry(QStringLiteral("rich"), {}, {}), installed, QStringLiteral("other"))})
        for (const auto &item : menu)
            EXPECT_EQ(item.enabled, item.kind != Kind::install && item.kind != Kind::update) << item.title.toStdString();

    EXPECT_EQ(kinds(content::installMenu()),
              (QList<Kind>{Kind::section, Kind::fromDisk, Kind::fromVersionControl, Kind::separator, Kind::packageSources}));
}

// The details pane sits beside the list only while both fit at their least
// widths; narrower, the list keeps the whole width.
TEST(PackagesSurfaceContent, TheDetailsPaneStepsAsideWhenBothPanesDoNotFit)
{
    // The limit lies between 624 and 625, so both sides of it are tested. A width of 0 counts as
    // too narrow rather than as unknown.
    const struct {
        int width;
        bool fits;
    } cases[] = {{1200, true}, {625, true}, {624, false}, {300, false}, {0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(content::detailsPaneFits(c.width), c.fits) << c.width;
}
