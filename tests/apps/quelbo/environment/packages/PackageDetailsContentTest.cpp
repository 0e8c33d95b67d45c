/*
 * Feeds hand-made records and installed lists to the functions that decide what the package
 * details pane displays, and compares the plain values they return. No widget, index or pip takes
 * part, so a failure here points at the decision and not at timing or drawing. Most tests are
 * tables walked by one loop, with the row's input streamed into the failure message. Two inputs
 * recur: the installed list, matched by name in any case, and the optional name of the package pip
 * is working on. The header action and the menu are both derived from these two, so their tables
 * have to stay in agreement.
 */
#include "apps/quelbo/environment/packages/QuelboPackageDetailsContent.h"

#include <gtest/gtest.h>

namespace content = QuelboPackageDetailsContent;
using Kind = content::HeaderAction::Kind;
using MenuKind = content::MenuItem::Kind;
using Package = content::PythonPackage;
using Record = content::PythonPackageSearchResult;

namespace {
// Fills in just the name and the latest version. The fields left alone count as absent, which is
// why a bare record yields a single information row further down; a test sets the extra fields it
// is about.
Record record(const QString &name)
{
    Record made;
    made.name = name;
    made.latestVersion = QStringLiteral("2.0");
    return made;
}
} // namespace

// All four combinations of the two flags are listed. The first matters most: with a fetch running
// and a record still held, showing the record would present old details as the answer to the new
// request.
TEST(PackageDetailsContent, ALoadingFetchWinsOverARecordStillHeld)
{
    const struct {
        bool loading;
        bool hasDetails;
        content::PaneState expected;
    } cases[] = {
        {true, true, content::PaneState::loading},
        {true, false, content::PaneState::loading},
        {false, false, content::PaneState::empty},
        {false, true, content::PaneState::details},
    };
    for (const auto &c : cases)
        EXPECT_EQ(content::paneState(c.loading, c.hasDetails), c.expected) << c.loading << c.hasDetails;
}

// The action follows the installed record of the name (any case) and that
// record's own versions; a running operation disables every other package's
// button and shows pip at work on its own.
TEST(PackageDetailsContent, TheHeaderActionFollowsTheInstalledRecordAndAnyRunningOperation)
{
    // Each record stands for one relation between installed and latest version: a newer one
    // (2.31.0 to 2.32.0), none reported, an equal one, and one that differs in spelling alone (1.0
    // and 1.0.0). The capital in "Requests" is deliberate, since the lookups below use "requests".
    const QList<Package> installed{{QStringLiteral("Requests"), QStringLiteral("2.31.0"), QStringLiteral("2.32.0")},
                                   {QStringLiteral("rich"), QStringLiteral("13.0"), std::nullopt},
                                   {QStringLiteral("flask"), QStringLiteral("3.0"), QStringLiteral("3.0")},
                                   {QStringLiteral("idna"), QStringLiteral("1.0"), QStringLiteral("1.0.0")}};
    const struct {
        const char *name;
        // Name of the package pip is busy with, or nullopt when idle. "NumPy" against the shown
        // "numpy" still counts as the same package, so that row reads as working; it says
        // "Installing" because numpy has no installed record, where requests has one and says
        // "Updating".
        std::optional<QString> updating;
        Kind kind;
        const char *title;
        // The flask row stays enabled while numpy is being worked on: an installed package without
        // an update offers nothing that could clash with the running operation.
        bool enabled;
    } cases[] = {
        {"numpy", std::nullopt, Kind::install, "Install", true},
        {"numpy", QStringLiteral("rich"), Kind::install, "Install", false},
        {"numpy", QStringLiteral("NumPy"), Kind::working, "Installing\u2026", false},
        {"requests", std::nullopt, Kind::update, "Update", true},
        {"requests", QStringLiteral("numpy"), Kind::update, "Update", false},
        {"requests", QStringLiteral("Requests"), Kind::working, "Updating\u2026", false},
        // No newer version reported: installed, whatever the index says.
        {"rich", std::nullopt, Kind::installed, "Installed", true},
        {"flask", QStringLiteral("numpy"), Kind::installed, "Installed", true},
        // Versions compare as text.
        {"idna", std::nullopt, Kind::update, "Update", true},
    };
    for (const auto &c : cases) {
        const auto action = content::headerAction(QString::fromUtf8(c.name), installed, c.updating);
        EXPECT_EQ(action.kind, c.kind) << c.name;
        EXPECT_EQ(action.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(action.enabled, c.enabled) << c.name;
        // The action carries a package for an update and for no other kind. Even the working row
        // for requests has none, although an installed record exists, so callers must test the
        // optional before using it.
        EXPECT_EQ(action.package.has_value(), c.kind == Kind::update) << c.name;
    }
    // The update acts on the installed record, not on the shown name's spelling.
    EXPECT_EQ(content::headerAction(QStringLiteral("requests"), installed, std::nullopt).package->name, QStringLiteral("Requests"));
}

// A field that was assigned gets a row even if its text is empty, while a field that was not
// assigned gets none. The two cases look alike on screen but are different values in the record.
TEST(PackageDetailsContent, InformationRowsShowPresentValuesEvenWhenEmpty)
{
    Record full = record(QStringLiteral("demo"));
    full.requiresPython = QStringLiteral(">=3.9");
    full.author = QStringLiteral("Ada");
    // An empty but present value: the expected list below still holds an "Author email" row, with
    // an empty string beside it.
    full.authorEmail = QString();
    full.license = QStringLiteral("MIT");
    // List equality also fixes the order of the rows, so adding a row to the function means
    // placing it here at the right position.
    EXPECT_EQ(content::infoRows(full), (QList<content::InfoRow>{{QStringLiteral("Version"), QStringLiteral("2.0")},
                                                                {QStringLiteral("Requires Python"), QStringLiteral(">=3.9")},
                                                                {QStringLiteral("Author"), QStringLiteral("Ada")},
                                                                {QStringLiteral("Author email"), QString()},
                                                                {QStringLiteral("License"), QStringLiteral("MIT")}}));
    EXPECT_EQ(content::infoRows(record(QStringLiteral("demo"))),
              (QList<content::InfoRow>{{QStringLiteral("Version"), QStringLiteral("2.0")}}));
    EXPECT_EQ(content::latestLine(full), QStringLiteral("Latest 2.0"));
}

// The summary depends on its own text alone; the description depends on both. For "Fast" and
// "Fast" the summary stays and the description goes, so the same words do not appear twice.
TEST(PackageDetailsContent, TheDescriptionIsLeftOutWhenEmptyOrARepeatOfTheSummary)
{
    const struct {
        const char *summary;
        const char *description;
        bool summaryShown;
        bool descriptionShown;
    } cases[] = {
        {"Fast", "Fast", true, false},
        {"Fast", "", true, false},
        {"", "Long text", false, true},
        {"Fast", "Long text", true, true},
        {"", "", false, false},
    };
    for (const auto &c : cases) {
        Record shown = record(QStringLiteral("demo"));
        shown.summary = QString::fromUtf8(c.summary);
        shown.description = QString::fromUtf8(c.description);
        EXPECT_EQ(content::showsSummary(shown), c.summaryShown) << c.summary << "/" << c.description;
        EXPECT_EQ(content::showsDescription(shown), c.descriptionShown) << c.summary << "/" << c.description;
    }
}

// Only web pages open; the index's page comes first even when a link of the
// record repeats it, and a blank name has none.
TEST(PackageDetailsContent, LinksOpenOnlyWebPagesAndTheIndexPageComesFirst)
{
    const struct {
        const char *url;
        bool openable;
    } addresses[] = {
        {"https://example.com/docs", true},
        {"http://example.com/", true},
        {"HTTPS://example.com/", true}, // the scheme is case-insensitive
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/pub", false},
        {"mailto:dev@example.com", false},
        {"vscode://open", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(content::isOpenable(QUrl(QString::fromUtf8(a.url))), a.openable) << a.url;

    // The space in the name shows that it is percent-encoded when the page address is built: "my
    // package" becomes my%20package in the expected URL.
    Record shown = record(QStringLiteral("my package"));
    shown.links = {{QStringLiteral("Source"), QUrl(QStringLiteral("https://example.com/src"))},
                   {QStringLiteral("Local"), QUrl(QStringLiteral("file:///home/x"))},
                   {QStringLiteral("Index"), QUrl(QStringLiteral("https://pypi.org/project/my%20package/"))}};
    const auto made = content::links(shown);
    // Three links on the record give four in the result, because the index page is put in front
    // and the record's own copy of it is kept. This has to be a fatal check, since the lines below
    // index into the list.
    ASSERT_EQ(made.size(), 4);
    EXPECT_EQ(made[0], (content::Link{QStringLiteral("PyPI"), QUrl(QStringLiteral("https://pypi.org/project/my%20package/")), true}));
    EXPECT_EQ(made[1].title, QStringLiteral("Source"));
    EXPECT_TRUE(made[1].openable);
    EXPECT_EQ(made[2].title, QStringLiteral("Local"));
    // A link that may not be opened keeps its place in the list and is merely marked, so the
    // reader can still see that the package declares it.
    EXPECT_FALSE(made[2].openable);
    EXPECT_EQ(made[3].url, made[0].url);

    // Spaces and a newline count as blank. No index page is made for such a name, and this record
    // has no links of its own, so the list is empty.
    EXPECT_TRUE(content::links(record(QStringLiteral("  \n"))).isEmpty());
}

// The first argument is the name being shown, the second the name the failure belongs to. They are
// compared without regard to case, so "demo" and "Demo" match; a different name or no name at all
// gives no failure.
TEST(PackageDetailsContent, APipFailureShowsOnlyWithThePackageItConcerns)
{
    const QString reason = QStringLiteral("ERROR: No matching distribution found for demo");
    EXPECT_EQ(content::failure(QStringLiteral("demo"), QStringLiteral("Demo"), reason, false),
              (content::Failure{QStringLiteral("Installation failed"), reason}));
    // The last argument picks the heading: true gives "Update failed", false gives "Installation
    // failed". The reason text is passed through unchanged.
    EXPECT_EQ(content::failure(QStringLiteral("demo"), QStringLiteral("demo"), reason, true)->heading, QStringLiteral("Update failed"));
    EXPECT_FALSE(content::failure(QStringLiteral("demo"), QStringLiteral("other"), reason, false));
    EXPECT_FALSE(content::failure(QStringLiteral("demo"), std::nullopt, reason, false));
}

// The menu's first entry follows the installed record like the header; a
// running operation disables it; a blank name has no page to open.
TEST(PackageDetailsContent, TheMenuOffersWhatTheHeaderOffersThenOpenAndCopy)
{
    const QList<Package> installed{{QStringLiteral("Requests"), QStringLiteral("2.31.0"), QStringLiteral("2.32.0")},
                                   {QStringLiteral("rich"), QStringLiteral("13.0"), QStringLiteral("13.0")}};
    const struct {
        const char *name;
        std::optional<QString> updating;
        QList<MenuKind> kinds;
        // Expected title of the first entry. An empty string marks a row without an install or
        // update entry, and the loop then skips the title and the enabled state, so the true in
        // the "rich" row is not read.
        const char *first;
        bool firstEnabled;
    } cases[] = {
        {"requests", std::nullopt,
         {MenuKind::update, MenuKind::separator, MenuKind::openProjectPage, MenuKind::copyName}, "Update to 2.32.0", true},
        {"requests", QStringLiteral("x"),
         {MenuKind::update, MenuKind::separator, MenuKind::openProjectPage, MenuKind::copyName}, "Update to 2.32.0", false},
        {"rich", std::nullopt, {MenuKind::separator, MenuKind::openProjectPage, MenuKind::copyName}, "", true},
        {"numpy", std::nullopt,
         {MenuKind::install, MenuKind::separator, MenuKind::openProjectPage, MenuKind::copyName}, "Install in Project", true},
        {"numpy", QStringLiteral("rich"),
         {MenuKind::install, MenuKind::separator, MenuKind::openProjectPage, MenuKind::copyName}, "Install in Project", false},
        {"   ", std::nullopt, {MenuKind::install, MenuKind::separator, MenuKind::copyName}, "Install in Project", true},
    };
    // The kinds are gathered into a list of their own so that one comparison covers presence,
    // number and order. For "rich" the menu begins with the separator, as the package is installed
    // and current.
    for (const auto &c : cases) {
        const auto items = content::menu(record(QString::fromUtf8(c.name)), installed, c.updating);
        QList<MenuKind> kinds;
        for (const auto &item : items)
            kinds.append(item.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        if (*c.first) {
            EXPECT_EQ(items.first().title, QString::fromUtf8(c.first)) << c.name;
            EXPECT_EQ(items.first().enabled, c.firstEnabled) << c.name;
        }
    }
    const auto update = content::menu(record(QStringLiteral("requests")), installed, std::nullopt).first();
    // Must be fatal, because the next line dereferences the optional. The record asked about is
    // spelled "requests" and the entry carries the installed "Requests", the same rule the header
    // action follows.
    ASSERT_TRUE(update.package);
    EXPECT_EQ(update.package->name, QStringLiteral("Requests"));
}
