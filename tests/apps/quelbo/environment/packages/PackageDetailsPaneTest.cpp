/*
 * Drives the packages surface and its details pane through real clicks, with a real .venv, real
 * pip, wheels on disk and small local HTTP servers in place of the public index. A click changes
 * the controller's state, pip or a fetch finishes later, and the pane redraws from that state; the
 * tests therefore wait on the state with spinUntil, call refreshNow(), and only then read labels
 * and buttons. Wheels, environment variables and index addresses are set up before the surface
 * opens. The last test leaves pip aside and checks how the surface shares its width between list
 * and details.
 */
#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/environment/packages/QuelboPackageDetailsPane.h"
#include "apps/quelbo/environment/packages/QuelboPackageDialogs.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/environment/packages/model/QuelboInstalledPackagesModel.h"
#include "apps/quelbo/environment/packages/QuelboPackagesSurface.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "support/TestHttpServer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Kind = QuelboPackageDetailsContent::HeaderAction::Kind;
using InfoRow = QuelboPackageDetailsContent::InfoRow;

// Holds the surface under test and the helpers the tests share. The controller and the helper's
// package list are reached through the model of the base fixture, so packages() and installed()
// can be used once services are open, and pane() once a surface exists.
class PackageDetailsPaneTest : public ServicesTest {
protected:
    void TearDown() override
    {
        // A test that stops early can leave pip or a fetch running, so both are given time to
        // finish before anything is taken down. Without a surface the wait is skipped, because
        // services may not have been opened and packages() would have no session to go through.
        if (surface)
            spinUntil([&] { return !packages().state().loadingPackageDetails && !packages().state().updatingPackage; }, 120000);
        // The surface was built on the session's controller, so it goes before the base class
        // takes the services down.
        surface.reset();
        // The index address is set on a client obtained from a static accessor and would outlast
        // the test. Putting it back keeps the next test from asking a local server that has
        // already gone.
        TestHelperClients::standIn().packages().setPackageIndexURL(QUrl(QStringLiteral("https://pypi.org/")));
        ServicesTest::TearDown();
    }

    // A user's .venv, optionally with quelbo-demo 1.0 in it, trusted to run.
    void makeVenv(const QString &wheels, bool withDemo)
    {
        // Creates the environment with the interpreter on the machine, so python3.11 must be on
        // the PATH. The helper returns void because the ASSERT macros cannot be used in a function
        // that returns a value.
        ASSERT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), file(QStringLiteral(".venv"))}),
                  0);
        // The wheel is named by its full path and --no-index is given, so exactly 1.0 is installed
        // even though a 2.0 wheel lies in the same folder, and no network is needed.
        if (withDemo) {
            QString output;
            ASSERT_EQ(runProgram(file(QStringLiteral(".venv/bin/python")),
                                 {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"), QStringLiteral("-q"),
                                  QStringLiteral("--no-index"), wheels + QStringLiteral("/quelbo_demo-1.0-py3-none-any.whl")},
                                 projectPath, &output),
                      0)
                << output.toStdString();
        }
        ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    }

    // Opens the services and builds a surface wide enough for list and details side by side. It is
    // not shown here; a test that needs laid-out rows calls show() itself.
    QuelboPackagesSurface &openSurface()
    {
        openServices(true);
        surface = std::make_unique<QuelboPackagesSurface>(QuelboPackagesSurface::Models{
            model.session->services().packages(), workspaceParts(*model).helperStatus, model->projectURL()});
        surface->resize(1000, 520);
        // Replaces the pane's way of opening an address, so a clicked link is recorded in opened
        // instead of starting a browser.
        surface->detailsPane()->openURL = [this](const QUrl &url) { opened.append(url); };
        return *surface;
    }

    QuelboPackagesController &packages() const { return model.session->services().packages(); }
    QuelboPackageDetailsPane &pane() const { return *surface->detailsPane(); }

    // Looks a package up in the helper's current list by exact name. The result is a copy, so it
    // stays valid when a refresh replaces the list, and nullopt doubles as "not there yet" in the
    // waiting conditions.
    std::optional<QuelboHelperWire::PythonPackage> installed(const QString &name) const
    {
        for (const auto &package : model->helper().pythonPackages)
            if (package.name == name)
                return package;
        return std::nullopt;
    }

    // Waits for the pane to leave the loading state and brings it up to date.
    void awaitDetails()
    {
        // The condition is just "not loading", which also holds after a failed fetch or before one
        // has begun. Callers therefore start the load first and check the pane state or its
        // contents afterwards.
        ASSERT_TRUE(spinUntil([&] { return !packages().state().loadingPackageDetails; }, 60000));
        pane().refreshNow();
    }

    std::unique_ptr<QuelboPackagesSurface> surface;
    QList<QUrl> opened;
};

} // namespace

// A package found in the index: its details as the index describes them,
// links that open in the browser, and the pane's Install button installing
// it into the real .venv while the header shows pip at work.
TEST_F(PackageDetailsPaneTest, AnIndexPackageShowsItsDetailsAndInstallsFromThePane)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    makeVenv(wheels, false);
    // These two variables make pip look in the wheels folder and nowhere else. That folder also
    // has the 2.0 wheel, so installing quelbo-demo without naming a version gives 2.0.
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    TestHttpServer index;
    ASSERT_TRUE(index.listen());
    // The answer has the shape of PyPI's JSON endpoint. It leaves out the author's email, so no
    // such row may appear, and it lists Source before Documentation, the reverse of the order the
    // pane shows.
    index.route("GET", "/pypi/quelbo-demo/json",
                TestHttpServer::Response{200, {{"Content-Type", "application/json"}}, R"({"info": {
                    "name": "quelbo-demo", "version": "2.0", "summary": "A <b>demo</b> package",
                    "description": "Longer words about the demo.", "author": "Ada", "license": "MIT",
                    "requires_python": ">=3.8",
                    "project_urls": {"Source": "https://example.com/src", "Documentation": "https://example.com/docs"}}})"});
    TestHelperClients::standIn().packages().setPackageIndexURL(index.url(QStringLiteral("/")), 10000);
    // The names are handed over directly, so the search needs no name list from a server. Of the
    // two, "quelbo" matches quelbo-demo alone, which makes it the first result.
    QuelboPyPIPackageIndex::shared().setNames({QStringLiteral("quelbo-demo"), QStringLiteral("requests")});
    auto &view = openSurface();
    // A fresh .venv already contains pip, so a list that is no longer empty means the environment
    // has been read.
    ASSERT_TRUE(spinUntil([&] { return !model->helper().pythonPackages.isEmpty(); }, 60000));

    // Nothing chosen yet: the controller's opening line and the hint.
    ASSERT_EQ(pane().paneState(), QuelboPackageDetailsContent::PaneState::empty);
    EXPECT_EQ(pane().emptyState()->messageLabel()->text(), QStringLiteral("Select a package to inspect its PyPI information."));
    EXPECT_EQ(pane().emptyState()->footnoteLabel()->text(),
              QStringLiteral("Select an installed package or search for its exact name on PyPI."));

    // A search selects its first result, whose details load beside the list.
    QTest::keyClicks(view.searchField(), QStringLiteral("quelbo"));
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return packages().state().loadingPackageDetails; }));
    // The state changes ahead of the widgets. Refreshing by hand brings the pane up to date at a
    // known moment, and the same call precedes the checks after each later change.
    pane().refreshNow();
    EXPECT_EQ(pane().paneState(), QuelboPackageDetailsContent::PaneState::loading);
    EXPECT_EQ(pane().loadingLabel()->text(), QStringLiteral("Loading quelbo-demo package information\u2026"));
    awaitDetails();
    ASSERT_EQ(pane().paneState(), QuelboPackageDetailsContent::PaneState::details) << packages().state().packageDetailsStatus.toStdString();
    EXPECT_EQ(pane().nameLabel()->text(), QStringLiteral("quelbo-demo"));
    EXPECT_EQ(pane().latestLabel()->text(), QStringLiteral("Latest 2.0"));
    ASSERT_TRUE(pane().summaryLabel());
    // Markup from the index is shown as written, never rendered.
    EXPECT_EQ(pane().summaryLabel()->text(), QStringLiteral("A <b>demo</b> package"));
    // The text comparison above would pass for a rendering label too, as text() returns the source
    // string. The format is what proves the tags stay visible: QLabel's default is to detect
    // markup and render it.
    EXPECT_EQ(pane().summaryLabel()->textFormat(), Qt::PlainText);
    ASSERT_TRUE(pane().descriptionLabel());
    EXPECT_EQ(pane().descriptionLabel()->text(), QStringLiteral("Longer words about the demo."));
    EXPECT_EQ(pane().shownInfoRows(), (QList<InfoRow>{{QStringLiteral("Version"), QStringLiteral("2.0")},
                                                      {QStringLiteral("Requires Python"), QStringLiteral(">=3.8")},
                                                      {QStringLiteral("Author"), QStringLiteral("Ada")},
                                                      {QStringLiteral("License"), QStringLiteral("MIT")}}));
    // Links are compared by accessible name, which covers their order as well: the index page
    // first, then the project's links alphabetically.
    QStringList linkNames;
    for (QWidget *link : pane().linkItems())
        linkNames.append(link->accessibleName());
    EXPECT_EQ(linkNames, (QStringList{QStringLiteral("PyPI"), QStringLiteral("Documentation"), QStringLiteral("Source")}));
    // The first and last items are clicked, one the added index page and one a link from the
    // record, so both kinds are seen to pass through openURL with their own address.
    QTest::mouseClick(pane().linkItems().first(), Qt::LeftButton);
    QTest::mouseClick(pane().linkItems().last(), Qt::LeftButton);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://pypi.org/project/quelbo-demo/")),
                                   QUrl(QStringLiteral("https://example.com/src"))}));
    EXPECT_EQ(pane().linkItems().last()->toolTip(), QStringLiteral("https://example.com/src"));

    ASSERT_EQ(pane().headerAction().kind, Kind::install);
    ASSERT_TRUE(pane().actionButton()->isEnabled());
    EXPECT_EQ(pane().actionButton()->text(), QStringLiteral("Install"));
    // Kept for the check after the installation. value_or turns "nothing selected" into an empty
    // string, so the two moments can be compared either way.
    const QString selectedBefore = packages().state().selectedPackageName.value_or(QString());
    QTest::mouseClick(pane().actionButton(), Qt::LeftButton);
    // Checked with no wait: the controller has taken the request by the time the click returns, so
    // a second operation cannot slip in before the state shows this one.
    EXPECT_EQ(packages().state().updatingPackage, QStringLiteral("quelbo-demo"));
    pane().refreshNow();
    EXPECT_EQ(pane().headerAction().kind, Kind::working);
    // isHidden() is asked rather than isVisible(), because the surface is not shown in this test
    // and isVisible() would be false for all of its children.
    EXPECT_TRUE(pane().actionButton()->isHidden());
    EXPECT_FALSE(pane().actionSpinner()->isHidden());
    EXPECT_EQ(pane().actionLabel()->text(), QStringLiteral("Installing\u2026"));

    // Waits for the package to turn up in the helper's list, so it covers both pip's run and the
    // reading of the environment after it. The limit is generous because pip is a real process.
    ASSERT_TRUE(spinUntil([&] { return installed(QStringLiteral("quelbo-demo")).has_value(); }, 120000))
        << packages().state().packageSearchStatus.toStdString();
    EXPECT_EQ(installed(QStringLiteral("quelbo-demo"))->version, QStringLiteral("2.0"));
    // Its details are read again, now from the environment that holds it.
    ASSERT_TRUE(spinUntil([&] {
        // The index describes the package as "A <b>demo</b> package", the wheel's own metadata as
        // "Demo". Waiting for the second text tells the new reading from the old record, which
        // could still be held with no fetch running at that moment.
        const auto &state = packages().state();
        return !state.loadingPackageDetails && state.packageDetails && state.packageDetails->summary == u"Demo";
    }, 60000));
    pane().refreshNow();
    EXPECT_EQ(pane().summaryLabel()->text(), QStringLiteral("Demo"));
    EXPECT_EQ(pane().headerAction().kind, Kind::installed);
    EXPECT_TRUE(pane().actionButton()->isHidden());
    EXPECT_EQ(pane().actionLabel()->text(), QStringLiteral("Installed"));
    // The pane's button never changes the selection.
    EXPECT_EQ(packages().state().selectedPackageName.value_or(QString()), selectedBefore);

    // The Installed tab lists it with its version, and counts it.
    view.setSelectedTab(QuelboPackagesTab::installed);
    view.refreshNow();
    // The view hands out the general model type; the cast gives access to rowOfName() and rowAt().
    // The row comes back as an optional, so it is asserted before it is used.
    const auto &rows = *static_cast<const QuelboInstalledPackagesModel *>(view.installedList()->model());
    const auto demo = rows.rowOfName(QStringLiteral("quelbo-demo"));
    ASSERT_TRUE(demo);
    EXPECT_EQ(rows.rowAt(*demo).entry.installedVersion, QStringLiteral("2.0"));
    // Compared with the model's row count and not a fixed number, since the environment lists its
    // own packages, such as pip, beside the demo.
    EXPECT_EQ(view.tabButton(QuelboPackagesTab::installed)->badge(), QString::number(rows.rowCount()));
}

// An installed package: once a newer release appears the pane offers the
// update, shows pip's own reason when that release is broken, and updates
// once it is whole again.
TEST_F(PackageDetailsPaneTest, AnUpdateFromThePaneShowsPipsReasonWhenItFailsAndThenSucceeds)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    makeVenv(wheels, true);
    // The newer release is not out yet.
    const QString release = wheels + QStringLiteral("/quelbo_demo-2.0-py3-none-any.whl");
    // The 2.0 wheel is parked outside the folder pip searches, before the surface opens, so the
    // first reading finds nothing newer than 1.0. It is a complete wheel and is moved back when
    // the release is meant to appear.
    const QString kept = helper.home.path() + QStringLiteral("/whole-2.0.whl");
    ASSERT_TRUE(QFile::rename(release, kept));
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    auto &view = openSurface();
    ASSERT_TRUE(spinUntil([&] { return installed(QStringLiteral("quelbo-demo")).has_value(); }, 60000));

    view.setSelectedTab(QuelboPackagesTab::installed);
    view.refreshNow();
    // The list must be on screen and laid out, or visualRect() below would give no usable position
    // to click.
    view.show();
    QuelboThemedListView *list = view.installedList();
    const auto demo = static_cast<const QuelboInstalledPackagesModel *>(list->model())->rowOfName(QStringLiteral("quelbo-demo"));
    ASSERT_TRUE(demo);
    const QRect row = list->visualRect(list->model()->index(*demo, 0));
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates,
    // so the click goes there, at the middle of the row's height.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, row.center().y()));
    // The click has started the load before it returns. That matters for awaitDetails(), which
    // would otherwise return at once with nothing read.
    ASSERT_TRUE(packages().state().loadingPackageDetails);
    pane().refreshNow();
    // For an installed package the loading line speaks of the project environment; the package
    // from the index in the test above gets "Loading ... package information" instead.
    EXPECT_EQ(pane().loadingLabel()->text(), QStringLiteral("Reading quelbo-demo from the project environment\u2026"));
    awaitDetails();
    ASSERT_EQ(pane().paneState(), QuelboPackageDetailsContent::PaneState::details) << packages().state().packageDetailsStatus.toStdString();
    EXPECT_EQ(pane().latestLabel()->text(), QStringLiteral("Latest 1.0"));
    EXPECT_EQ(pane().headerAction().kind, Kind::installed);

    // The release comes out; a refresh of the list brings it to the pane.
    ASSERT_TRUE(QFile::rename(kept, release));
    // Nothing is selected again here. The pane has to pick up the new latest version from the
    // refreshed list while the same package stays shown.
    packages().refreshPackages();
    ASSERT_TRUE(spinUntil([&] { return installed(QStringLiteral("quelbo-demo"))->latestVersion == u"2.0"; }, 60000));
    pane().refreshNow();
    EXPECT_EQ(pane().latestLabel()->text(), QStringLiteral("Latest 2.0"));
    ASSERT_EQ(pane().headerAction().kind, Kind::update);
    EXPECT_EQ(pane().actionButton()->text(), QStringLiteral("Update"));

    // The menu offers the same update, the page and the name.
    std::unique_ptr<QMenu> menu(pane().makeMenu(nullptr));
    // Separators have no text worth comparing, so they become "|" and the whole menu can be
    // checked as one list of strings.
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Update to 2.0"), QStringLiteral("|"), QStringLiteral("Open on PyPI"),
                                   QStringLiteral("Copy Package Name")}));
    // A known other text goes onto the clipboard first, so a copy entry that did nothing could not
    // pass on what was left there earlier.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    menu->actions().last()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("quelbo-demo"));

    // The new release is damaged: pip refuses it and the pane says why.
    ASSERT_TRUE(QFile::rename(release, kept));
    {
        // The inner block closes the file, and so writes its contents out, before pip is started.
        // The file keeps the name of a valid 2.0 wheel, so pip chooses it and fails on opening it,
        // with 1.0 still installed.
        QFile broken(release);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a zip file");
    }
    QTest::mouseClick(pane().actionButton(), Qt::LeftButton);
    pane().refreshNow();
    EXPECT_EQ(pane().actionLabel()->text(), QStringLiteral("Updating\u2026"));
    // The name is cleared when pip ends, whether it succeeded or not, so this waits for the end of
    // the attempt and leaves the outcome to the checks below.
    ASSERT_TRUE(spinUntil([&] { return !packages().state().updatingPackage; }, 120000));
    pane().refreshNow();
    ASSERT_TRUE(pane().failureLabel());
    const QString reason = pane().failureLabel()->text();
    // The status line has room for one line and takes the first of the reason. If the reason were
    // "ERROR: a" followed by "ERROR: b", the status would end in "ERROR: a" while the pane shows
    // both.
    EXPECT_EQ(packages().environmentStatus(), QStringLiteral("Updating quelbo-demo failed: ") + reason.section(u'\n', 0, 0));
    // pip's wording differs between versions, so either of two words is enough to show that the
    // reason is about the damaged file.
    EXPECT_TRUE(reason.contains(QStringLiteral("zip"), Qt::CaseInsensitive) || reason.contains(QStringLiteral("wheel"), Qt::CaseInsensitive))
        << reason.toStdString();
    // pip's error lines, not its preamble; all it said on request.
    EXPECT_FALSE(reason.contains(QStringLiteral("Looking in"))) << reason.toStdString();
    // The button and the output label are found by object name, so renaming either object in the
    // pane makes the assertion below fail.
    auto *showOutput = pane().findChild<QPushButton *>(QStringLiteral("pipOutputButton"));
    auto *output = pane().findChild<QLabel *>(QStringLiteral("pipOutput"));
    ASSERT_TRUE(showOutput && output);
    // The button for the full output may be hidden, and then there is nothing to unfold. When it
    // is offered, the output starts folded, one click opens it and the button's text changes to
    // offer the way back.
    if (!showOutput->isHidden()) {
        EXPECT_TRUE(output->isHidden());
        QTest::mouseClick(showOutput, Qt::LeftButton);
        EXPECT_FALSE(output->isHidden());
        EXPECT_TRUE(output->text().contains(reason.section(u'\n', 0, 0))) << output->text().toStdString();
        EXPECT_EQ(showOutput->text(), QStringLiteral("Hide pip Output"));
    }
    // Still 1.0, and the update is offered again.
    EXPECT_EQ(installed(QStringLiteral("quelbo-demo"))->version, QStringLiteral("1.0"));
    EXPECT_EQ(pane().headerAction().kind, Kind::update);
    EXPECT_TRUE(pane().actionButton()->isEnabled());

    // The damaged file has to go first, because QFile::rename() does not overwrite an existing
    // file.
    ASSERT_TRUE(QFile::remove(release));
    ASSERT_TRUE(QFile::rename(kept, release));
    bool reread = false;
    QObject watcher;
    // Remembers that a details load has begun at some point. Polling the loading flag could miss a
    // short one, so each change signal is looked at, and the connection is made before the click
    // that leads to it.
    QObject::connect(&packages(), &QuelboPackagesController::changed, &watcher, [&] {
        reread = reread || packages().state().loadingPackageDetails;
    });
    QTest::mouseClick(pane().actionButton(), Qt::LeftButton);
    pane().refreshNow();
    // A new attempt clears the old reason.
    EXPECT_FALSE(pane().failureLabel());
    // Updated, and the shown details read again afterwards.
    ASSERT_TRUE(spinUntil([&] {
        // All three parts are needed: the new version is listed, a reading has begun since the
        // click, and none is running now. Without the second, the wait could end on the details of
        // 1.0 before they are read again.
        return installed(QStringLiteral("quelbo-demo"))->version == u"2.0" && reread && !packages().state().loadingPackageDetails;
    }, 120000)) << packages().environmentStatus().toStdString();
    pane().refreshNow();
    ASSERT_EQ(pane().paneState(), QuelboPackageDetailsContent::PaneState::details);
    EXPECT_EQ(pane().headerAction().kind, Kind::installed);
    EXPECT_FALSE(pane().failureLabel());
}

// A package source added in the dialog is where pip looks: the project's
// own index knows nothing, the added one serves the release, and its log
// shows pip's requests.
TEST_F(PackageDetailsPaneTest, APackageSourceAddedInTheDialogIsWherePipFindsThePackage)
{
    // The wheels folder is not passed to pip in this test. The 2.0 wheel is read from it and
    // served over HTTP, so a successful install can only have come through the added source.
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    makeVenv(wheels, false);
    TestHttpServer emptyIndex; // pip's default index here: it has nothing
    ASSERT_TRUE(emptyIndex.listen());
    TestHttpServer source;
    ASSERT_TRUE(source.listen());
    QFile wheel(wheels + QStringLiteral("/quelbo_demo-2.0-py3-none-any.whl"));
    ASSERT_TRUE(wheel.open(QIODevice::ReadOnly));
    const QByteArray wheelBytes = wheel.readAll();
    // A page in the layout pip expects of a simple index. The relative link is resolved against
    // the page: from /simple/quelbo-demo/ two levels up and into files gives
    // /files/quelbo_demo-2.0-py3-none-any.whl, the route below.
    source.route("GET", "/simple/quelbo-demo/",
                 TestHttpServer::Response{200, {{"Content-Type", "text/html"}},
                                          "<!DOCTYPE html><html><body>"
                                          "<a href=\"../../files/quelbo_demo-2.0-py3-none-any.whl\">quelbo_demo-2.0-py3-none-any.whl</a>"
                                          "</body></html>"});
    source.route("GET", "/files/quelbo_demo-2.0-py3-none-any.whl",
                 TestHttpServer::Response{200, {{"Content-Type", "application/octet-stream"}}, wheelBytes});
    // pip's default index becomes a server without routes, so the public one is not asked. With
    // retries at zero, a request that fails is not repeated.
    setHelperEnvironment({{QStringLiteral("PIP_INDEX_URL"), emptyIndex.url(QStringLiteral("/simple/")).toString()},
                          {QStringLiteral("PIP_RETRIES"), QStringLiteral("0")}});
    // The package's page on the index is not reachable either: pip's own
    // name and version stand in.
    TestHelperClients::standIn().packages().setPackageIndexURL(emptyIndex.url(QStringLiteral("/")), 10000);
    openSurface();

    // The dialog is not run modally; its field and button are used directly. It works on the same
    // controller as the surface, so the added source applies to the install that follows.
    QuelboPackageSourcesDialog dialog(packages(), QuelboChromeColors::current(nullptr));
    dialog.sourceField()->setText(source.url(QStringLiteral("/simple")).toString());
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    // The address must be stored as typed and be the sole entry. If the dialog refuses it, its own
    // message explains the failure.
    ASSERT_EQ(packages().packageRepositories(), QStringList{source.url(QStringLiteral("/simple")).toString()})
        << dialog.messageLabel()->text().toStdString();

    // The package is selected on the controller itself, with no search, as the list of known names
    // plays no part in this test.
    packages().selectPackage(QStringLiteral("quelbo-demo"), false);
    awaitDetails();
    ASSERT_EQ(pane().paneState(), QuelboPackageDetailsContent::PaneState::details) << packages().state().packageDetailsStatus.toStdString();
    // The index server has no page for the package, so this version can only have come from pip
    // asking the added source.
    EXPECT_EQ(pane().latestLabel()->text(), QStringLiteral("Latest 2.0"));
    ASSERT_EQ(pane().headerAction().kind, Kind::install);
    QTest::mouseClick(pane().actionButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return installed(QStringLiteral("quelbo-demo")).has_value(); }, 120000))
        << packages().state().packageSearchStatus.toStdString();
    EXPECT_EQ(installed(QStringLiteral("quelbo-demo"))->version, QStringLiteral("2.0"));

    QList<QByteArray> paths;
    for (const auto &request : source.requests())
        paths.append(request.path);
    // Both the listing page and the file must have been requested, which shows that pip found the
    // release there and also downloaded it from there.
    EXPECT_TRUE(paths.contains("/simple/quelbo-demo/")) << paths.join(' ').toStdString();
    EXPECT_TRUE(paths.contains("/files/quelbo_demo-2.0-py3-none-any.whl")) << paths.join(' ').toStdString();
    // The default index must have been asked for the same package too: an added source is searched
    // in addition to the default one and does not replace it.
    bool askedDefault = false;
    for (const auto &request : emptyIndex.requests())
        askedDefault = askedDefault || request.path == "/simple/quelbo-demo/";
    EXPECT_TRUE(askedDefault);
}

// A narrow dock keeps the list whole; with room again the details return.
TEST_F(PackageDetailsPaneTest, TheDetailsStepAsideWhenTheSurfaceIsNarrow)
{
    // The surface is built here without openSurface(), since no environment is read and no link is
    // clicked.
    openServices(false);
    surface = std::make_unique<QuelboPackagesSurface>(QuelboPackagesSurface::Models{
            model.session->services().packages(), workspaceParts(*model).helperStatus, model->projectURL()});
    surface->resize(1000, 400);
    surface->show();
    // Splitter sizes and isVisible() mean something once the window is on screen and laid out, so
    // the test waits for that before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
    EXPECT_TRUE(pane().isVisible());
    // The first size belongs to the list and the last to the details. At 1000 pixels both must get
    // at least their minimum width.
    const QList<int> wide = surface->splitter()->sizes();
    EXPECT_GE(wide.last(), QuelboPackagesSurfaceContent::detailsPaneMinimumWidth);
    EXPECT_GE(wide.first(), QuelboPackagesSurfaceContent::listPaneMinimumWidth);

    surface->resize(480, 400);
    // Lets the event loop deliver the resize and any layout change that follows from it before the
    // result is read.
    QTest::qWait(20);
    EXPECT_FALSE(pane().isVisible());
    // With the details gone the list takes nearly the whole width: at least 470 of the 480 pixels.
    EXPECT_GE(surface->splitter()->sizes().first(), 470);
    // The minimum width must shrink along with the hidden pane. If it still counted the details, a
    // dock could not be made as narrow as 480 in the first place.
    EXPECT_LE(surface->minimumSizeHint().width(), 480);

    // Widening to 900, less than at the start, must bring the details back at a usable width, not
    // as a sliver left over from being hidden.
    surface->resize(900, 400);
    QTest::qWait(20);
    EXPECT_TRUE(pane().isVisible());
    EXPECT_GE(surface->splitter()->sizes().last(), QuelboPackagesSurfaceContent::detailsPaneMinimumWidth);
}
