/*
 * Drives the packages surface, its delegates and its dialogs through real widgets, on top of the
 * services that the base fixture opens. Some tests run without a Helper and set package lists
 * directly; others create a virtual environment and let pip install local wheels into it. Requests
 * go from a widget to the packages controller and finish in the background, so a test waits for
 * the controller's or Helper's state to settle and then calls refreshNow before it reads the
 * widgets. Project trust and the Helper's environment are set before the surface is opened. Tests
 * that redirect the package index put its address back at the end.
 */
#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/environment/packages/QuelboPackageDialogs.h"
#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/environment/packages/QuelboInstalledPackageDelegate.h"
#include "apps/quelbo/environment/packages/QuelboPackageSourceDelegate.h"
#include "apps/quelbo/environment/packages/QuelboPackagesSurface.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/environment/packages/model/QuelboInstalledPackagesModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackageSearchResultsModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "support/TestHttpServer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Adds the surface and ways to read its installed list to the services fixture. A test calls
// openSurface before it uses any of the other members, since they all go through the surface.
class PackagesSurfaceTest : public ServicesTest {
protected:
    // The services have to be open first, because the surface's models are taken from the running
    // session. The fixed size gives the lists room to lay out rows. A second call replaces the
    // surface made by the first.
    QuelboPackagesSurface &openSurface(bool withHelper)
    {
        openServices(withHelper);
        surface = std::make_unique<QuelboPackagesSurface>(QuelboPackagesSurface::Models{
            model.session->services().packages(), workspaceParts(*model).helperStatus, model->projectURL()});
        surface->resize(640, 420);
        return *surface;
    }

    // The cast is unchecked and holds only while the list shows this model directly. With a proxy
    // model in between it would read the wrong type.
    const QuelboInstalledPackagesModel &installedModel() const
    {
        return *static_cast<const QuelboInstalledPackagesModel *>(surface->installedList()->model());
    }
    QList<QuelboInstalledPackageRow> installedRows() const { return installedModel().rows(); }
    // Returns a copy of the row, so it stays valid when a later refresh changes the model, but it
    // does not follow that change. Empty when no row has the name.
    std::optional<QuelboInstalledPackageRow> installedRow(const QString &name) const
    {
        const auto row = installedModel().rowOfName(name);
        return row ? std::optional(installedModel().rowAt(*row)) : std::nullopt;
    }
    // The tooltip the list shows for a point of its viewport.
    static QString toolTipAt(QAbstractItemView *list, const QPoint &at)
    {
        // Sending the help event straight to the viewport asks for the tooltip at once, without a
        // resting mouse or a delay. The event takes both the local and the global position. An
        // empty string means that no tooltip came up.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // As a member of the derived fixture it is destroyed before the members of the base, from
    // which its models were taken.
    std::unique_ptr<QuelboPackagesSurface> surface;
};

} // namespace

TEST_F(PackagesSurfaceTest, ANewSurfaceOpensOnTheIndexTabWithNothingFoundAndABlankSearchStartsNothing)
{
    auto &view = openSurface(false);
    EXPECT_EQ(view.selectedTab(), QuelboPackagesTab::pypi);
    EXPECT_EQ(view.tabButton(QuelboPackagesTab::pypi)->badge(), QStringLiteral("0"));
    EXPECT_EQ(view.tabButton(QuelboPackagesTab::installed)->badge(), QStringLiteral("0"));
    ASSERT_TRUE(view.emptyState());
    EXPECT_EQ(view.emptyState()->messageLabel()->text(), QStringLiteral("Search PyPI by package name or prefix."));
    EXPECT_TRUE(view.emptyState()->actions().isEmpty());
    EXPECT_TRUE(view.statusLabel()->isHidden());
    EXPECT_FALSE(view.searchButton()->isEnabled());

    // The installed list of a project without a Helper says why and offers the way out.
    QTest::mouseClick(view.tabButton(QuelboPackagesTab::installed), Qt::LeftButton);
    ASSERT_EQ(view.selectedTab(), QuelboPackagesTab::installed);
    // Once the window found no Helper, the list says so rather than
    // "Checking…"; the empty list's own button refreshes.
    auto &packages = model.session->services().packages();
    // Finding out that there is no Helper takes a moment, so the test waits for the controller's
    // status first and only then refreshes the view, which would otherwise still show the earlier
    // text.
    ASSERT_TRUE(spinUntil([&] { return packages.environmentStatus() == u"Quelbo Helper is not running"; }));
    view.refreshNow();
    ASSERT_TRUE(view.emptyState());
    QStringList titles;
    for (const auto &action : view.emptyState()->actions())
        titles.append(action.title);
    // The order is asserted before the last action is run, because the next line picks the refresh
    // action by its position and not by its title.
    ASSERT_EQ(titles, (QStringList{QStringLiteral("Prepare Environment"), QStringLiteral("Refresh Packages")}));
    view.emptyState()->actions().last().run();
    ASSERT_TRUE(spinUntil([&] { return packages.environmentStatus() == u"Quelbo Helper is not running"; }));
    view.refreshNow();
    ASSERT_TRUE(view.emptyState());
    EXPECT_EQ(view.emptyState()->messageLabel()->text(), QStringLiteral("Quelbo Helper is not running"));
    // Only the start is compared. The status stands where the environment's description would be,
    // after the count of packages.
    EXPECT_TRUE(view.summaryLabel()->text().startsWith(QStringLiteral("0 packages \u00b7 Quelbo Helper is not running")));
    EXPECT_EQ(view.updatesLabel()->text(), QStringLiteral("0 updates"));

    // Return in a field of blanks shows the index tab and searches nothing.
    view.searchField()->setText(QStringLiteral("   "));
    // The Installed tab was still selected here, so the change to the index tab proves that Return
    // was handled although it started no search.
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    EXPECT_EQ(view.selectedTab(), QuelboPackagesTab::pypi);
    EXPECT_FALSE(model.session->services().packages().state().searchingPackages);
    EXPECT_FALSE(view.searchButton()->isEnabled());
}

// A user's real .venv: listed with versions and count, a newer wheel chosen
// from disk installs into it and shows on the Installed tab; a broken file
// shows pip's own reason.
TEST_F(PackagesSurfaceTest, AWheelChosenFromDiskInstallsIntoTheVenvAndABrokenOneShowsPipsReason)
{
    // The folder holds wheels of the demo package in versions 1.0 and 2.0. It is both the source
    // of the first install and the only place where pip can later find a newer version.
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    ASSERT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), file(QStringLiteral(".venv"))}), 0);
    QString output;
    // Version 1.0 is installed by the environment's own pip before the surface exists, so the
    // surface has to discover a package it did not install itself. With --no-index pip stays off
    // the network.
    ASSERT_EQ(runProgram(file(QStringLiteral(".venv/bin/python")),
                         {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"), QStringLiteral("-q"),
                          QStringLiteral("--no-index"), wheels + QStringLiteral("/quelbo_demo-1.0-py3-none-any.whl")},
                         projectPath, &output), 0) << output.toStdString();
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    // Both are pip's own settings: the first turns the package index off, the second names a
    // folder to look in instead. The latest version found below is therefore 2.0 from the wheels
    // folder, whatever the network offers.
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    auto &view = openSurface(true);
    auto &packages = model.session->services().packages();
    // Refreshes the view on each call, so that it can serve as the condition of a wait: without
    // the refresh the rows could lag behind the state that the wait is about.
    const auto demoRow = [&] {
        view.refreshNow();
        return installedRow(QStringLiteral("quelbo-demo"));
    };
    view.setSelectedTab(QuelboPackagesTab::installed);
    // The installed version first, the latest once the sources answered.
    ASSERT_TRUE(spinUntil([&] { return demoRow() && demoRow()->entry.installedVersion; })) << packages.environmentStatus().toStdString();
    // A latest version alone does not prove that the sources answered, since a package without a
    // known one shows its own version there. The pending flag has to be down as well, or the test
    // could go on with 1.0 as the latest.
    ASSERT_TRUE(spinUntil([&] { return demoRow() && !model->helper().latestVersionsPending && demoRow()->entry.latestVersion; }))
        << packages.environmentStatus().toStdString();
    EXPECT_EQ(demoRow()->entry.installedVersion, QStringLiteral("1.0"));
    EXPECT_EQ(demoRow()->entry.latestVersion, QStringLiteral("2.0"));
    ASSERT_TRUE(demoRow()->updateAvailable());
    view.show();
    ASSERT_EQ(view.shownList(), view.installedList());
    const QModelIndex demo = view.installedList()->model()->index(*installedModel().rowOfName(QStringLiteral("quelbo-demo")), 0);
    // The arrow's place is worked out from the row's rectangle on screen, which is why the view is
    // shown first. Taking it from the delegate keeps the test free of pixel positions of its own.
    const QRect arrow = QuelboInstalledPackageDelegate::trailingRect(view.installedList()->visualRect(demo));
    EXPECT_EQ(toolTipAt(view.installedList(), arrow.center()), QStringLiteral("Update quelbo-demo to 2.0"));
    const qsizetype count = model->helper().installedPackages.size();
    // The badge, the rows and the Helper's list have to agree on one count. It is read rather than
    // written down, because a new environment brings packages of its own.
    EXPECT_EQ(view.tabButton(QuelboPackagesTab::installed)->badge(), QString::number(installedRows().size()));
    EXPECT_EQ(installedRows().size(), count);
    EXPECT_TRUE(view.summaryLabel()->text().startsWith(QString::number(count) + QStringLiteral(" packages \u00b7 ")));
    EXPECT_EQ(view.updatesLabel()->text(), QStringLiteral("1 update"));

    // "From Disk…" opens the chooser; the wheel chosen there installs.
    bool chooserShown = false;
    // Replacing the hook records that the chooser was asked for without opening a dialog, which
    // would wait for a user.
    view.presentDiskChooser = [&] { chooserShown = true; };
    QMenu *menu = view.installMenuButton()->menu();
    ASSERT_TRUE(menu);
    // The entry is looked up by its text. If it were renamed, nothing would be triggered and the
    // expectation after the loop would fail.
    for (QAction *action : menu->actions())
        if (action->text() == u"From Disk\u2026")
            action->trigger();
    EXPECT_TRUE(chooserShown);
    view.installFromDisk(wheels + QStringLiteral("/quelbo_demo-2.0-py3-none-any.whl"));
    // Checked without waiting: the controller notes the running install before installFromDisk
    // returns, under the file's name and not the package's.
    EXPECT_EQ(packages.state().updatingPackage, QStringLiteral("quelbo_demo-2.0-py3-none-any.whl"));
    view.refreshNow();
    EXPECT_FALSE(view.statusLabel()->isHidden());
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Installing quelbo_demo-2.0-py3-none-any.whl\u2026"));
    // Waits for the new version in the row instead of the end of the install, so it covers both
    // pip's work and the new listing after it. The longer limit allows for a slow pip run.
    ASSERT_TRUE(spinUntil([&] { return demoRow() && demoRow()->entry.installedVersion == u"2.0"; }, 120000))
        << packages.state().packageSearchStatus.toStdString();
    EXPECT_EQ(view.selectedTab(), QuelboPackagesTab::installed);
    EXPECT_FALSE(demoRow()->updateAvailable());
    // The sources are asked again after the install; then nothing is newer.
    ASSERT_TRUE(spinUntil([&] { return !model->helper().latestVersionsPending; }, 120000));
    view.refreshNow();
    EXPECT_EQ(view.updatesLabel()->text(), QStringLiteral("0 updates"));

    // A file that is no package: the line says what pip said.
    const QString broken = helper.home.path() + QStringLiteral("/broken-1.0-py3-none-any.whl");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip file");
    file.close();
    view.installFromDisk(broken);
    // A failed install changes no row, so the wait is for the controller to drop the package it
    // was working on.
    ASSERT_TRUE(spinUntil([&] { return !packages.state().updatingPackage; }, 120000));
    view.refreshNow();
    const QString reason = view.statusLabel()->text();
    EXPECT_FALSE(view.statusLabel()->isHidden());
    EXPECT_NE(reason, QStringLiteral("broken-1.0-py3-none-any.whl installed.")) << reason.toStdString();
    // The wording belongs to pip and may differ between its versions, so naming either the file or
    // the zip format is enough. The check above only rules out the message of success.
    EXPECT_TRUE(reason.contains(QStringLiteral("broken-1.0-py3-none-any.whl"), Qt::CaseInsensitive)
                || reason.contains(QStringLiteral("zip"), Qt::CaseInsensitive))
        << reason.toStdString();
    EXPECT_EQ(view.statusLabel()->toolTip(), reason);
}

// The menu of an installed row with a newer version, its copy entry, and
// the row's trailing control while it updates.
TEST_F(PackagesSurfaceTest, ARowsMenuAndTrailingControlFollowThePackageState)
{
    auto &view = openSurface(false);
    const QList<QuelboHelperWire::PythonPackage> installed{{QStringLiteral("Rich"), QStringLiteral("13.0"), QStringLiteral("13.7")}};
    // Made by the same function that turns reported packages into entries, so the menu gets the id
    // and versions a listed row would have. The installed list is passed along too, because the
    // update entry is decided from it.
    QuelboPackageEntry entry = QuelboPackagesSurfaceContent::entry(installed.first());
    QMenu *menu = view.makeMenu(QuelboPackagesSurfaceContent::installedRowMenu(entry, installed, std::nullopt), entry.name, &view);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Show Package Details"), QStringLiteral("Update to 13.7"), QStringLiteral("Refresh Packages"),
                                   QStringLiteral("|"), QStringLiteral("Open on PyPI"), QStringLiteral("Copy Package Name")}));

    // Copy replaces the clipboard with the plain name.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    // The last entry is the copy entry, as the list of titles just confirmed. It copies "Rich" in
    // the package's own spelling.
    menu->actions().last()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Rich"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());

    // The row offers its update arrow until its update runs.
    workspaceParts(*model).helperStatus.setPackages(installed);
    // The row is found by "rich" although the package is reported as "Rich".
    EXPECT_TRUE(installedRow(QStringLiteral("rich"))->updateAvailable());
    EXPECT_FALSE(installedRow(QStringLiteral("rich"))->updating);
    const QModelIndex rich = view.installedList()->model()->index(0, 0);
    // The hit test works from the rectangle it is given, so the list need not be on screen. In a
    // row 400 wide, x = 380 lies on the arrow at the right end and x = 40 lies over the name.
    EXPECT_TRUE(QuelboInstalledPackageDelegate::isOnUpdateArrow(rich, QRect(0, 0, 400, 21), QPoint(380, 10)));
    EXPECT_FALSE(QuelboInstalledPackageDelegate::isOnUpdateArrow(rich, QRect(0, 0, 400, 21), QPoint(40, 10)));
}

TEST_F(PackagesSurfaceTest, TheChooserTakesAFileOrAFolder)
{
    const QString folder = helper.home.path() + QStringLiteral("/project-src");
    QDir().mkpath(folder);
    // An empty file will do: the chooser only has to accept the path, and nothing is installed
    // from it.
    QFile sdist(helper.home.path() + QStringLiteral("/demo-1.0.tar.gz"));
    ASSERT_TRUE(sdist.open(QIODevice::WriteOnly));
    sdist.close();
    // The folder is the harder case, because a file dialog that picks files normally enters a
    // folder on accept instead of returning it. A new chooser for each path keeps the first choice
    // from affecting the second.
    for (const QString &path : {folder, sdist.fileName()}) {
        QuelboPackageSourceChooser chooser;
        chooser.setDirectory(helper.home.path());
        chooser.selectFile(path);
        chooser.accept();
        EXPECT_EQ(chooser.result(), QDialog::Accepted) << path.toStdString();
        EXPECT_EQ(chooser.chosenPath(), path);
    }
}

TEST_F(PackagesSurfaceTest, TheWindowOpensTheSurfaceFromItsRegistry)
{
    openServices(false);
    QuelboWorkspaceSurfaceFactories factories;
    registerPackagesSurface(factories);
    // Nothing is in the registry until the call above. Looking up a missing entry gives an empty
    // factory, which the next line catches before it is called.
    const auto factory = factories.resultsSurfaces.value(QuelboResultsSurface::packages);
    ASSERT_TRUE(factory);
    // The factory is given no parent widget, so the test owns what it returns and has to delete
    // it.
    std::unique_ptr<QWidget> made(factory(*model.session, QuelboChromeColors::current(nullptr), QuelboToolSurfaceLayout{}, nullptr));
    EXPECT_TRUE(qobject_cast<QuelboPackagesSurface *>(made.get()));
}

// Search lists the index's names that begin with the text; a row click
// selects it, and the tab's badge counts the results.
TEST_F(PackagesSurfaceTest, SearchListsTheIndexNamesThatBeginWithTheText)
{
    // Given in memory, so the search needs no download of the index. The mixed case and the
    // underscore in one name test that names are normalised, and "rich" and "flask" must not match
    // "req".
    QuelboPyPIPackageIndex::shared().setNames({QStringLiteral("requests"), QStringLiteral("Requests_OAuthlib"), QStringLiteral("rich"),
                                               QStringLiteral("req-tools"), QStringLiteral("flask")});
    TestHttpServer index; // the package details the selection loads
    ASSERT_TRUE(index.listen());
    TestHelperClients::standIn().packages().setPackageIndexURL(index.url(QStringLiteral("/")), 5000);
    auto &view = openSurface(true);
    auto &packages = model.session->services().packages();
    view.setSelectedTab(QuelboPackagesTab::installed);
    QTest::keyClicks(view.searchField(), QStringLiteral("req"));
    // Typing reaches the controller's state at once, whereas the search button follows only after
    // the refresh below.
    EXPECT_EQ(packages.state().packageSearchText, QStringLiteral("req"));
    view.refreshNow();
    ASSERT_TRUE(view.searchButton()->isEnabled());
    QTest::mouseClick(view.searchButton(), Qt::LeftButton);
    EXPECT_EQ(view.selectedTab(), QuelboPackagesTab::pypi);
    // The controller searches in the background; results read before it has finished could be
    // incomplete.
    ASSERT_TRUE(spinUntil([&] { return !packages.state().searchingPackages; }));
    view.refreshNow();
    QuelboThemedListView *list = view.searchList();
    ASSERT_EQ(view.shownList(), list);
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names.append(list->model()->index(row, 0).data().toString());
    // "Requests_OAuthlib" is listed as "requests-oauthlib". The order is by text and not the order
    // given: "req-tools" comes first because a hyphen sorts before the "u" of "requests".
    EXPECT_EQ(names, (QStringList{QStringLiteral("req-tools"), QStringLiteral("requests"), QStringLiteral("requests-oauthlib")}));
    EXPECT_EQ(view.tabButton(QuelboPackagesTab::pypi)->badge(), QStringLiteral("3"));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Found 3 PyPI packages."));
    view.show();
    const auto rowAt = [&](int row) { return list->model()->index(row, 0); };
    EXPECT_EQ(list->visualRect(rowAt(0)).height(), 38); // the placeholder summary makes two lines
    // The search selected its first result, and the list shows it.
    EXPECT_EQ(list->currentRow(), 0);
    // Row 1 is clicked because row 0 is already selected by the search; a click there would change
    // nothing that could be checked.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rowAt(1)).center());
    EXPECT_EQ(packages.state().selectedPackageName, QStringLiteral("requests"));
    view.refreshNow();
    // Exactly one row may be selected, so the click has to take the selection away from the first
    // result and not add to it.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->selectionModel()->isRowSelected(row), row == 1) << row;
    // Lets the request for details end while the local server still exists, before the address is
    // put back. The outcome is not asserted, as this test is not about the details.
    spinUntil([&] { return !packages.state().loadingPackageDetails; });
    TestHelperClients::standIn().packages().setPackageIndexURL(QUrl(QStringLiteral("https://pypi.org/")));
}

// With no index to read (no network, no cache) the search says so, and the
// typed name still installs: pip finds it where it is configured to look.
TEST_F(PackagesSurfaceTest, WithoutTheIndexTheTypedNameStillInstalls)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    ASSERT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), file(QStringLiteral(".venv"))}), 0);
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    // The server listens but is given nothing to serve, so the list of names cannot be read from
    // it, and the test does not depend on the real network.
    TestHttpServer index;
    ASSERT_TRUE(index.listen());
    TestHelperClients::standIn().packages().setPackageIndexURL(index.url(QStringLiteral("/")), 5000);
    auto &view = openSurface(true);
    auto &packages = model.session->services().packages();
    // A fresh environment already contains pip, so a list with something in it shows that the
    // Helper has read the environment. The install below needs that environment.
    ASSERT_TRUE(spinUntil([&] { return !model->helper().pythonPackages.isEmpty(); }));

    view.searchField()->setText(QStringLiteral("quelbo-demo"));
    // Setting a line edit's text from code does not emit textEdited as typing does, so the
    // controller is given the same text explicitly.
    packages.setPackageSearchText(QStringLiteral("quelbo-demo"));
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !packages.state().searchingPackages; }));
    view.refreshNow();
    EXPECT_EQ(view.statusLabel()->text(),
              QStringLiteral("The PyPI package index is unavailable. Check the network connection and try again."));
    // The search is over and found nothing, which makes its status a warning, shown in the error
    // colour of the current theme.
    EXPECT_EQ(view.statusLabel()->palette().color(QPalette::WindowText), view.ink().colour(QuelboColourRole::error));
    ASSERT_TRUE(view.emptyState());
    ASSERT_EQ(view.emptyState()->actions().size(), 1);
    EXPECT_EQ(view.emptyState()->actions().first().title, QStringLiteral("Install \u201cquelbo-demo\u201d"));
    view.emptyState()->actions().first().run();
    // Looks in the Helper's own list and not in the view, so this wait needs no refresh of the
    // widgets.
    const auto demo = [&] {
        for (const auto &package : model->helper().pythonPackages)
            if (package.name == u"quelbo-demo")
                return true;
        return false;
    };
    ASSERT_TRUE(spinUntil([&] { return demo(); }, 120000)) << packages.state().packageSearchStatus.toStdString();
    view.setSelectedTab(QuelboPackagesTab::installed);
    view.refreshNow();
    const auto listed = installedRow(QStringLiteral("quelbo-demo"));
    ASSERT_TRUE(listed);
    // The folder offers 1.0 and 2.0. The name was given without a version, so pip takes the
    // highest.
    EXPECT_EQ(listed->entry.installedVersion, QStringLiteral("2.0"));
    spinUntil([&] { return !packages.state().loadingPackageDetails; });
    TestHelperClients::standIn().packages().setPackageIndexURL(QUrl(QStringLiteral("https://pypi.org/")));
}

// The Git dialog keeps a refusal on screen with the typed texts and closes
// once the controller takes the install; blank input cannot install.
TEST_F(PackagesSurfaceTest, TheGitDialogShowsARefusalAndClosesOnceTheInstallIsTaken)
{
    openServices(false);
    auto &packages = model.session->services().packages();
    QuelboVersionControlInstallDialog dialog(packages, QuelboChromeColors::current(nullptr));
    EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Only install code you trust. pip may execute the package build system."));
    // A field of blanks and a line break counts as empty, so the button stays disabled and the
    // controller is not asked.
    dialog.repositoryField()->setText(QStringLiteral("  \n"));
    EXPECT_FALSE(dialog.installButton()->isEnabled());

    // Both fields are wrong here, and the repository is judged first: the short git@ form has no
    // scheme and is refused as not being an HTTPS or SSH URL. The "~" in the revision is reported
    // only after that is corrected.
    dialog.repositoryField()->setText(QStringLiteral("git@example.com:owner/project.git"));
    dialog.revisionField()->setText(QStringLiteral("main~1"));
    ASSERT_TRUE(dialog.installButton()->isEnabled());
    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Use an HTTPS or SSH Git repository URL."));
    dialog.repositoryField()->setText(QStringLiteral("https://example.com/owner/project.git"));
    // Editing does not clear the refusal. The message stays until the next attempt replaces it.
    EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Use an HTTPS or SSH Git repository URL."));
    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.messageLabel()->text(),
              QStringLiteral("The revision may contain letters, numbers, dots, slashes, underscores and dashes."));
    // The value 0 is both the starting result and QDialog::Rejected, so this shows that neither
    // refusal accepted the dialog.
    EXPECT_EQ(dialog.result(), 0);

    dialog.revisionField()->setText(QStringLiteral("release-2.0"));
    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepted means only that the controller took the install. No Helper runs in this test, so it
    // waits for the attempt to end and does not expect a package.
    ASSERT_TRUE(spinUntil([&] { return !packages.state().updatingPackage; }));
}

TEST_F(PackagesSurfaceTest, ThePackageSourcesDialogAddsRefusesAndRemoves)
{
    openServices(false);
    auto &packages = model.session->services().packages();
    QuelboPackageSourcesDialog dialog(packages, QuelboChromeColors::current(nullptr));
    // The default source is listed although the project has none of its own, so the additional
    // sources start at row 1.
    EXPECT_EQ(dialog.shownSources(), QStringList{QStringLiteral("https://pypi.org/simple")});
    EXPECT_FALSE(dialog.addButton()->isEnabled());

    dialog.sourceField()->setText(QStringLiteral("https://user:pw@idx.example.com/simple"));
    QTest::keyClick(dialog.sourceField(), Qt::Key_Return);
    EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Enter an HTTP(S) package index URL without embedded credentials."));
    // A refused address stays in the field, so the user can correct it instead of typing it again.
    // Nothing is added to the list.
    EXPECT_EQ(dialog.sourceField()->text(), QStringLiteral("https://user:pw@idx.example.com/simple"));
    EXPECT_EQ(dialog.shownSources().size(), 1);

    dialog.sourceField()->setText(QStringLiteral(" https://idx.example.com/simple "));
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    // Once a source is taken, the blanks around it are gone, the field is empty and the standing
    // note replaces the earlier refusal.
    EXPECT_TRUE(dialog.sourceField()->text().isEmpty());
    EXPECT_EQ(dialog.messageLabel()->text(),
              QStringLiteral("Credentials are not stored in repository URLs. Configure authenticated indexes in pip instead."));
    EXPECT_EQ(dialog.shownSources(), (QStringList{QStringLiteral("https://pypi.org/simple"), QStringLiteral("https://idx.example.com/simple")}));

    // The rows follow the sources in place: a source added above the one
    // the user stands on leaves that one current and selected.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QuelboThemedListView *list = dialog.sourceList();
    list->setFocus();
    list->setCurrentRow(1);
    dialog.sourceField()->setText(QStringLiteral("https://alpha.example.com/simple"));
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    // The new source lands between the two: the default stays on top and "alpha" goes before
    // "idx". The source the user stood on thereby moves from row 1 to row 2, and the current row
    // has to move with it.
    EXPECT_EQ(dialog.shownSources(), (QStringList{QStringLiteral("https://pypi.org/simple"), QStringLiteral("https://alpha.example.com/simple"),
                                                  QStringLiteral("https://idx.example.com/simple")}));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(2, {}));

    // The remove control of a row removes that source and leaves the
    // current row where it stood.
    const auto clickRemove = [&](int row) {
        // The rectangle is worked out anew for each click, since adding and removing sources moves
        // the rows. It needs the dialog on screen, where the list has laid its rows out.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QuelboPackageSourceDelegate::removeRect(rect).center());
    };
    // Removes "alpha" while the source below it is current. That one moves up from row 2 to row 1
    // and stays current, so the click must not make its own row the current one.
    clickRemove(1);
    EXPECT_EQ(dialog.shownSources(), (QStringList{QStringLiteral("https://pypi.org/simple"), QStringLiteral("https://idx.example.com/simple")}));
    EXPECT_EQ(list->currentRow(), 1);

    // From the keyboard Delete removes the current source.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(dialog.shownSources(), QStringList{QStringLiteral("https://pypi.org/simple")});

    // The default has no remove control, and Delete leaves it too.
    clickRemove(0);
    // The click above hits the place where other rows have their remove control. Making the
    // default current then tries the second way to remove it, and the list must be the same after
    // both.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(dialog.shownSources(), QStringList{QStringLiteral("https://pypi.org/simple")});
    // The project stores only the additional sources. With both removed the stored list is empty,
    // while the default is still shown.
    EXPECT_TRUE(model->projectStore().project.packageManagerState.additionalIndexURLs.isEmpty());
}

// The installed list from the keyboard: arrows, End, Home, Page Down and
// type-ahead move the selection and the details follow; a refresh that
// brings a new package above keeps the selected row and the scroll place.
TEST_F(PackagesSurfaceTest, TheKeyboardMovesThroughTheInstalledListAndARefreshKeepsThePlace)
{
    auto &view = openSurface(false);
    auto &packages = model.session->services().packages();
    QList<QuelboHelperWire::PythonPackage> installed;
    // The numbers are padded to two digits, pkg00 to pkg59, so that sorting by text gives the same
    // order as counting. Sixty rows are more than the small view can show, which the scrolling
    // part below depends on.
    for (int k = 0; k < 60; ++k)
        installed.append({QStringLiteral("pkg%1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("1.0"), QStringLiteral("1.0")});
    workspaceParts(*model).helperStatus.setPackages(installed);
    view.setSelectedTab(QuelboPackagesTab::installed);
    view.resize(640, 320);
    view.show();
    view.refreshNow();
    QuelboThemedListView *list = view.installedList();
    ASSERT_EQ(view.shownList(), list);
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Installed packages"));
    list->setFocus();
    // Turns a missing selection into an empty string, so that a wrong state fails the comparison
    // with a readable message.
    const auto selected = [&] { return packages.state().selectedPackageName.value_or(QString()); };

    // With no current row yet, the first Down goes to the first row and does not skip it.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("pkg00"));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("pkg01"));
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(selected(), QStringLiteral("pkg59"));
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(selected(), QStringLiteral("pkg00"));
    QTest::keyClick(list, Qt::Key_PageDown);
    // How far a page goes depends on the height of the rows and of the view, so the test asks only
    // for more than a few rows and that the selection went along.
    EXPECT_GT(list->currentRow(), 3);
    EXPECT_EQ(selected(), list->currentIndex().data().toString());
    // The keys have to add up to one search text. "pkg4" still fits pkg40, so only the complete
    // name leads to this row.
    QTest::keyClicks(list, QStringLiteral("pkg42"));
    EXPECT_EQ(selected(), QStringLiteral("pkg42"));
    EXPECT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), QStringLiteral("pkg42, installed 1.0, latest 1.0"));

    const int scrolled = list->verticalScrollBar()->value();
    // The later check of the scroll place would prove nothing if the list were still at the top.
    ASSERT_GT(scrolled, 0);
    // The spies are created after the list was filled, so they count only what the coming refresh
    // does to the model.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
    installed.prepend({QStringLiteral("aardvark"), QStringLiteral("0.1"), QStringLiteral("0.2")});
    // Prepending one package moved pkg42 from index 42 to 43.
    installed[43].latestVersion = QStringLiteral("2.0"); // pkg42 now has an update
    workspaceParts(*model).helperStatus.setPackages(installed);
    view.refreshNow();
    // The refresh has to insert the one new row and leave the others in place. A model reset would
    // make the view forget its current row.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("pkg42"));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(list->currentRow()));
    // The row that stayed still has to take over its new latest version, so comparing names alone
    // would not be enough for the refresh.
    EXPECT_TRUE(list->currentIndex().data(QuelboInstalledPackagesModel::UpdateAvailableRole).toBool());
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(selected(), QStringLiteral("pkg42"));
}

TEST_F(PackagesSurfaceTest, ASurfaceOnScreenAtStartFetchesItsListWithoutWaitingForAKey)
{
    QuelboAfterStart::begin();
    auto cleanup = qScopeGuard([] { QuelboAfterStart::settle(); QuelboAfterStart::used(); });
    bool listed = false;
    // Queues work that is to wait for the first use. The flag tells whether it has run.
    QuelboAfterStart::runOnFirstUse([&listed] { listed = true; });
    QuelboAfterStart::settle();
    // Checks the ground the test stands on: settling alone must leave the work waiting, otherwise
    // the result after show() would say nothing about the surface.
    EXPECT_FALSE(listed) << "nothing waits for the first act any more; the test shows nothing";
    auto &view = openSurface(false);
    view.show();
    // No key or click was sent, so showing the surface is what released the waiting work.
    // Afterwards nothing may still be waiting for a first use.
    EXPECT_TRUE(listed);
    EXPECT_FALSE(QuelboAfterStart::awaitsUse());
}
