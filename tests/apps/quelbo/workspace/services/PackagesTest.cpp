#include "ServicesFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "support/TestHttpServer.h"

#include <QTcpServer>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

class PackagesControllerTest : public ServicesTest {
protected:
    // The project's own .venv with quelbo-demo 1.0 installed by the real pip
    // from the wheels folder; the folder of wheels.
    QString makeVenvWithDemo()
    {
        const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
        EXPECT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), file(QStringLiteral(".venv"))}), 0);
        QString output;
        EXPECT_EQ(runProgram(file(QStringLiteral(".venv/bin/python")),
                             {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"), QStringLiteral("-q"),
                              QStringLiteral("--no-index"), QStringLiteral("--find-links"), wheels, QStringLiteral("quelbo-demo==1.0")},
                             projectPath, &output),
                  0)
            << output.toStdString();
        return wheels;
    }
};

TEST_F(PackagesControllerTest, WithoutTheHelperTheEnvironmentSaysSoAndSetUpAsksForIt)
{
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &packages = openServices(false).packages();
    // The window's own Helper check may already have said so.
    EXPECT_TRUE(packages.environmentStatus() == u"Checking project environment\u2026"
                || packages.environmentStatus() == u"Quelbo Helper is not running")
        << packages.environmentStatus().toStdString();
    packages.refreshPackages();
    ASSERT_TRUE(spinUntil([&] { return packages.environmentStatus() == u"Quelbo Helper is not running"; }));
    EXPECT_TRUE(model->helper().pythonPackages.isEmpty());
    packages.prepareProjectEnvironment();
    EXPECT_TRUE(model->helper().helperSetupPresented);
    EXPECT_FALSE(packages.environmentPreparing());
    // In a folder the user trusts, an install still asks the Helper client, which says why it cannot.
    packages.installPackage(QStringLiteral("requests"));
    ASSERT_TRUE(spinUntil([&] { return !packages.state().updatingPackage; }));
    EXPECT_EQ(packages.state().packageSearchStatus, QStringLiteral("Quelbo Helper is not running"));
}

TEST_F(PackagesControllerTest, AProjectWithoutAVirtualEnvironmentListsNothing)
{
    auto &packages = openServices(true).packages();
    ASSERT_TRUE(spinUntil([&] { return packages.environmentStatus() == u"Project .venv not created"; }));
    EXPECT_TRUE(model->helper().pythonPackages.isEmpty());
}

// Creating the .venv installs from the package index, so it waits for the
// user's yes; a failed install says why in full, and the .venv it did make is
// read again instead of being reported missing.
TEST_F(PackagesControllerTest, CreatingTheVenvAsksFirstAndAFailedInstallSaysWhyAndRereadsTheEnvironment)
{
    // pip can reach no index and finds nothing to install.
    const QString noWheels = helper.home.path() + QStringLiteral("/no-wheels");
    QDir().mkpath(noWheels);
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), noWheels}});
    auto &packages = openServices(true).packages();
    ASSERT_TRUE(spinUntil([&] { return packages.environmentStatus() == u"Project .venv not created"; }));

    packages.askToPrepareProjectEnvironment();
    EXPECT_TRUE(packages.state().environmentCreationAsked);
    EXPECT_FALSE(packages.environmentPreparing());
    packages.answerEnvironmentCreation(false);
    EXPECT_FALSE(packages.state().environmentCreationAsked);
    EXPECT_FALSE(packages.environmentPreparing());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral(".venv"))));

    packages.askToPrepareProjectEnvironment();
    packages.answerEnvironmentCreation(true);
    // Create is not Trust: the folder's own question comes next.
    ASSERT_TRUE(packages.state().folderTrustAsked);
    EXPECT_FALSE(packages.environmentPreparing());
    packages.answerFolderTrust(true);
    EXPECT_TRUE(packages.environmentPreparing());
    ASSERT_TRUE(spinUntil([&] { return !packages.environmentPreparing(); }, 120000));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral(".venv/bin/python"))));
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->contains(QStringLiteral("pytest"))) << model->errorMessage()->toStdString();
    ASSERT_TRUE(model->helper().projectNeedSnapshot.has_value());
    EXPECT_TRUE(model->helper().projectNeedSnapshot->virtualEnvironmentExists);
    // The project now runs with that .venv: tests lacking pytest ask for
    // pytest, not for an environment that already exists.
    EXPECT_EQ(model->projectStore().project.interpreterMode, QuelboInterpreterMode::helperVirtualEnvironment);
    EXPECT_EQ(model.session->execution().projectNeed(
                  QuelboProjectNeedAction::tests(),
                  QStringLiteral("pytest is not installed in the project environment (.venv/bin/python).")),
              QuelboProjectNeed::tool(QStringLiteral("pytest"), QStringLiteral("pytest")));
}

// A .venv made with --system-site-packages imports the system's packages:
// they count as installed, as a run would find them.
TEST_F(PackagesControllerTest, AVenvWithTheSystemsPackagesCountsWhatItsInterpreterImports)
{
    write("requirements.txt", "Flask>=2\nquelbo-nowhere\n");
    ASSERT_EQ(runProgram(QStringLiteral("python3.11"),
                         {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--system-site-packages"), file(QStringLiteral(".venv"))}),
              0);
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &packages = openServices(true).packages();
    auto &store = workspaceParts(*model).project.projectStore();
    store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    store.save();
    store.save();
    auto done = packages.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }, 120000));
    const auto &snapshot = model->helper().projectNeedSnapshot;
    ASSERT_TRUE(snapshot && snapshot->dependencyStatus);
    EXPECT_EQ(snapshot->dependencyStatus->missingDependencies, QStringList{QStringLiteral("quelbo-nowhere")});
    EXPECT_EQ(model.session->execution().projectNeed(QuelboProjectNeedAction::run()),
              QuelboProjectNeed::dependencies({QStringLiteral("quelbo-nowhere")}));
}

// Offline, with a package source on 127.0.0.1 that takes the connection and
// never answers: the installed versions come from the environment at once,
// only the newest versions wait on the source, and when it gives up the list
// keeps what is installed and says why in its own place.
TEST_F(PackagesControllerTest, OfflineTheInstalledVersionsShowAtOnceAndOnlyTheNewestWait)
{
    QTcpServer silent; // its backlog takes connections that nobody answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    makeVenvWithDemo();
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    const QString noWheels = helper.home.path() + QStringLiteral("/no-wheels");
    QDir().mkpath(noWheels);
    setHelperEnvironment({{QStringLiteral("PIP_INDEX_URL"), QStringLiteral("http://127.0.0.1:%1/simple").arg(silent.serverPort())},
                          {QStringLiteral("PIP_FIND_LINKS"), noWheels}});
    auto &packages = openServices(true).packages();
    auto done = packages.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }, 120000));
    const auto demo = [this]() -> std::optional<QuelboPackagesController::PythonPackage> {
        for (const auto &package : model->helper().pythonPackages)
            if (package.name == u"quelbo-demo")
                return package;
        return std::nullopt;
    };
    // A refresh the window started meanwhile supersedes this one, which then
    // ends without publishing: the list comes with the newer one.
    ASSERT_TRUE(spinUntil([&] { return demo().has_value(); }, 120000)) << packages.environmentStatus().toStdString();
    EXPECT_EQ(demo()->version, QStringLiteral("1.0"));
    EXPECT_TRUE(model->helper().latestVersionsPending) << "the refresh waited on the source";
    EXPECT_FALSE(packages.environmentStatus().contains(QStringLiteral("unavailable"))) << packages.environmentStatus().toStdString();

    ASSERT_TRUE(spinUntil([&] { return !model->helper().latestVersionsPending; }, 120000));
    EXPECT_EQ(model->helper().latestVersionsFailure, QStringLiteral("the index did not answer in time"));
    ASSERT_TRUE(demo());
    EXPECT_EQ(demo()->version, QStringLiteral("1.0"));
    EXPECT_FALSE(packages.environmentStatus().contains(QStringLiteral("timed out"))) << packages.environmentStatus().toStdString();
}

// Installed outside the window (pip in a terminal), a dependency stops being
// missing at the next refresh: the run is no longer refused.
TEST_F(PackagesControllerTest, TheDependencyStatusFollowsTheEnvironmentAfterAnInstall)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    write("requirements.txt", "quelbo-demo==1.0\n");
    ASSERT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), file(QStringLiteral(".venv"))}), 0);
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &packages = openServices(true).packages();
    auto &store = workspaceParts(*model).project.projectStore();
    store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    store.save();
    store.save();
    auto done = packages.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }, 120000));
    ASSERT_TRUE(model->helper().projectNeedSnapshot && model->helper().projectNeedSnapshot->dependencyStatus);
    EXPECT_EQ(model.session->execution().projectNeed(QuelboProjectNeedAction::run()),
              QuelboProjectNeed::dependencies({QStringLiteral("quelbo-demo==1.0")}));

    QString output;
    ASSERT_EQ(runProgram(file(QStringLiteral(".venv/bin/python")),
                         {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"), QStringLiteral("-q"), QStringLiteral("--no-index"),
                          QStringLiteral("--find-links"), wheels, QStringLiteral("quelbo-demo==1.0")},
                         projectPath, &output),
              0)
        << output.toStdString();
    done = packages.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }, 120000));
    EXPECT_TRUE(model->helper().projectNeedSnapshot->dependencyStatus->missingDependencies.isEmpty());
    EXPECT_EQ(model.session->execution().projectNeed(QuelboProjectNeedAction::run()), std::nullopt);
}

// Install Dependencies in a folder not yet trusted asks first and changes
// nothing before the answer; success is said once the environment has the
// dependencies, and what failed says pip's own reason, never its preamble.
TEST_F(PackagesControllerTest, InstallingTheDependenciesAsksTrustFirstAndSaysWhatHappened)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    write("requirements.txt", "quelbo-demo==1.0\n");
    auto &packages = openServices(true).packages();
    QStringList statuses;
    QObject::connect(&workspaceParts(*model).helperStatus, &QuelboHelperStatusModel::changed, [&] { statuses << model->helper().environmentStatus; });

    packages.installProjectDependencies();
    ASSERT_TRUE(packages.state().folderTrustAsked);
    EXPECT_FALSE(packages.environmentPreparing());
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(projectPath)) << "trusted with no question on screen";
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral(".venv"))));

    packages.answerFolderTrust(true);
    EXPECT_TRUE(packages.environmentPreparing());
    ASSERT_TRUE(spinUntil([&] { return !packages.environmentPreparing(); }, 300000));
    // The editor tools have no wheels here; the dependency has.
    const QString said = model->run().output;
    EXPECT_TRUE(said.startsWith(QStringLiteral("Project dependencies installed. Run the file again.\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The editor tools (pytest, coverage, Pyright) were not installed:\n"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Looking in"))) << said.toStdString();
    for (const QString &status : std::as_const(statuses))
        EXPECT_FALSE(status.startsWith(u'\u2713')) << "success said before it happened: " << status.toStdString();

    // Without the wheel pip finds nothing: its reason, in its own words.
    QFile::remove(wheels + QStringLiteral("/quelbo_demo-1.0-py3-none-any.whl"));
    write("requirements.txt", "quelbo-demo==1.0\nquelbo-missing==3\n");
    packages.installProjectDependencies();
    ASSERT_TRUE(spinUntil([&] { return !packages.environmentPreparing(); }, 300000));
    EXPECT_EQ(model->run().output,
              QStringLiteral("The project dependencies were not installed:\n"
                             "Could not find a version that satisfies the requirement quelbo-missing==3 (from versions: none)\n"
                             "No matching distribution found for quelbo-missing==3\n"));
    EXPECT_EQ(packages.state().environmentFailure,
              QStringLiteral("Installing the project dependencies failed: Could not find a version that satisfies the requirement "
                             "quelbo-missing==3 (from versions: none)"));
}

TEST_F(PackagesControllerTest, AnOldPackageOffersAnUpdateAndUpdatingItRefreshesTheList)
{
    const QString wheels = makeVenvWithDemo();
    // The user's own project: trusted to run its environment.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    // pip in the Helper's terminals reads the wheel folder, never the network.
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    auto &packages = openServices(true).packages();
    const auto demo = [this]() -> std::optional<QuelboPackagesController::PythonPackage> {
        for (const auto &package : model->helper().pythonPackages) {
            if (package.name == u"quelbo-demo")
                return package;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(spinUntil([&] { return demo() && demo()->latestVersion; })) << packages.environmentStatus().toStdString();
    EXPECT_EQ(demo()->version, QStringLiteral("1.0"));
    EXPECT_EQ(demo()->latestVersion, QStringLiteral("2.0"));
    EXPECT_TRUE(packages.environmentStatus().contains(QStringLiteral(" \u00B7 "))) << packages.environmentStatus().toStdString();
    EXPECT_TRUE(model->helper().installedPackages.contains(QStringLiteral("quelbo-demo 1.0")));

    packages.updatePackage(*demo());
    EXPECT_EQ(packages.state().updatingPackage, QStringLiteral("quelbo-demo"));
    EXPECT_EQ(packages.environmentStatus(), QStringLiteral("Updating quelbo-demo\u2026"));
    ASSERT_TRUE(spinUntil([&] { return demo() && demo()->version == u"2.0"; })) << packages.environmentStatus().toStdString();
    EXPECT_FALSE(packages.state().updatingPackage);
    EXPECT_FALSE(demo()->latestVersion);
    EXPECT_TRUE(model->helper().installedPackages.contains(QStringLiteral("quelbo-demo 2.0")));
    // Nothing more to update: the same call changes nothing.
    packages.updatePackage(*demo());
    EXPECT_FALSE(packages.state().updatingPackage);
}

TEST_F(PackagesControllerTest, APackageNamedByPipGetsTheIndexsDetailsOrPipsAlone)
{
    // pip (on a worker) names the package; the index's metadata of that name
    // follows from the main thread.
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    ASSERT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), file(QStringLiteral(".venv"))}), 0);
    // The user's own project: trusted to run its environment.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    TestHttpServer index;
    ASSERT_TRUE(index.listen());
    // The index sends a name to its canonical spelling's address.
    index.route("GET", "/pypi/quelbo-demo/json",
                TestHttpServer::Response{301, {{"Location", index.url(QStringLiteral("/pypi/Quelbo-Demo/json")).toEncoded()}}});
    index.route("GET", "/pypi/Quelbo-Demo/json",
                TestHttpServer::Response{200, {{"Content-Type", "application/json"}},
                                         R"({"info": {"name": "Quelbo-Demo", "version": "2.0", "summary": "From the index"}})"});
    auto &client = TestHelperClients::standIn();
    client.packages().setPackageIndexURL(index.url(QStringLiteral("/")), 10000);
    auto &packages = openServices(true).packages();
    ASSERT_TRUE(model->helper().helperAvailable);

    packages.selectPackage(QStringLiteral("quelbo-demo"), false);
    ASSERT_TRUE(spinUntil([&] { return !packages.state().loadingPackageDetails; }));
    ASSERT_TRUE(packages.state().packageDetails) << packages.state().packageDetailsStatus.toStdString();
    EXPECT_EQ(packages.state().packageDetails->name, QStringLiteral("Quelbo-Demo"));
    EXPECT_EQ(packages.state().packageDetails->summary, QStringLiteral("From the index"));
    EXPECT_EQ(index.requests().size(), 2);

    // An index without the package: pip's name and version stand alone.
    packages.selectPackage(QStringLiteral("quelbo_demo"), false);
    ASSERT_TRUE(spinUntil([&] { return !packages.state().loadingPackageDetails; }));
    ASSERT_TRUE(packages.state().packageDetails) << packages.state().packageDetailsStatus.toStdString();
    EXPECT_EQ(packages.state().packageDetails->name, QStringLiteral("quelbo_demo"));
    EXPECT_EQ(packages.state().packageDetails->latestVersion, QStringLiteral("2.0"));
    EXPECT_EQ(packages.state().packageDetails->summary, QStringLiteral("No package description was returned by PyPI."));
    EXPECT_EQ(index.requests().last().path, "/pypi/quelbo_demo/json");
    client.packages().setPackageIndexURL(QUrl(QStringLiteral("https://pypi.org/")));
}

TEST_F(PackagesControllerTest, PackageSourcesAreValidatedSortedAndSavedWithTheProject)
{
    auto &packages = openServices(false).packages();
    EXPECT_EQ(packages.addPackageRepository(QStringLiteral("https://user:pw@idx.example.com/simple")),
              QStringLiteral("Enter an HTTP(S) package index URL without embedded credentials."));
    EXPECT_FALSE(packages.addPackageRepository(QStringLiteral(" https://z.example.com/simple/ ")));
    EXPECT_FALSE(packages.addPackageRepository(QStringLiteral("https://a.example.com/simple")));
    EXPECT_EQ(packages.addPackageRepository(QStringLiteral("https://A.example.com/simple")),
              QStringLiteral("This package source is already configured."));
    const QStringList expected{QStringLiteral("https://a.example.com/simple"), QStringLiteral("https://z.example.com/simple")};
    EXPECT_EQ(packages.packageRepositories(), expected);
    EXPECT_EQ(model->projectStore().project.packageManagerState.additionalIndexURLs, expected);

    // A new window of the project reads them back.
    model.reset();
    auto &reopened = openServices(false).packages();
    EXPECT_EQ(reopened.packageRepositories(), expected);
    reopened.removePackageRepository(QStringLiteral("https://a.example.com/simple"));
    EXPECT_EQ(reopened.packageRepositories(), QStringList{QStringLiteral("https://z.example.com/simple")});
    EXPECT_EQ(model->projectStore().project.packageManagerState.additionalIndexURLs,
              QStringList{QStringLiteral("https://z.example.com/simple")});
}

TEST_F(PackagesControllerTest, AVersionControlInstallIsCheckedBeforeAnythingRuns)
{
    // The user's own folder: the install is refused for its address alone.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &packages = openServices(false).packages();
    EXPECT_EQ(packages.installPackageFromVersionControl(QStringLiteral("http://example.com/r.git"), {}),
              QStringLiteral("Use an HTTPS or SSH Git repository URL."));
    EXPECT_EQ(packages.installPackageFromVersionControl(QStringLiteral("https://example.com/r.git"), QStringLiteral("-x")),
              QStringLiteral("The revision may contain letters, numbers, dots, slashes, underscores and dashes."));
    EXPECT_FALSE(packages.state().updatingPackage);
    // Every distinct published state, since the offline client may answer at once; other parts of
    // the window may publish again meanwhile without changing what the install shows.
    QStringList installing;
    QObject::connect(&packages, &QuelboPackagesController::changed, [&] {
        if (!packages.state().updatingPackage)
            return;
        const QString state = *packages.state().updatingPackage + u'|' + packages.state().packageSearchStatus;
        if (installing.isEmpty() || installing.constLast() != state)
            installing << state;
    });
    EXPECT_FALSE(packages.installPackageFromVersionControl(QStringLiteral(" https://example.com/r.git "), QStringLiteral("v1")));
    ASSERT_TRUE(spinUntil([&] { return !packages.state().updatingPackage; }));
    EXPECT_EQ(installing, QStringList{QStringLiteral("https://example.com/r.git|Installing https://example.com/r.git\u2026")});
}

TEST_F(PackagesControllerTest, SearchRefusesABlankQueryAndReportsAnUnusableOne)
{
    auto &packages = openServices(false).packages();
    packages.setPackageSearchText(QStringLiteral("   "));
    packages.searchPackages();
    EXPECT_FALSE(packages.state().searchingPackages);
    packages.setPackageSearchText(QStringLiteral("not a name!"));
    packages.searchPackages();
    ASSERT_TRUE(spinUntil([&] { return !packages.state().searchingPackages; }));
    EXPECT_EQ(packages.state().packageSearchStatus, QStringLiteral("Enter a PyPI package name or prefix."));
    EXPECT_EQ(packages.state().packageDetailsStatus, QStringLiteral("Enter a PyPI package name or prefix."));
}

TEST_F(PackagesControllerTest, ALateDetailsAnswerNeverReplacesOrStopsTheNewerSelection)
{
    TestHttpServer index;
    ASSERT_TRUE(index.listen());
    const auto metadata = [](const char *name, int delay) {
        TestHttpServer::Response response;
        response.delayMs = delay;
        response.headers = {{"Content-Type", "application/json"}};
        response.body = QByteArray(R"({"info": {"name": ")") + name + R"(", "version": "1.0", "summary": "A package"}})";
        return response;
    };
    // The first choice answers while the second is still loading.
    index.route("GET", "/pypi/first/json", metadata("first", 300));
    index.route("GET", "/pypi/second/json", metadata("second", 2500));
    auto &client = TestHelperClients::offline();
    client.packages().setPackageIndexURL(index.url(QStringLiteral("/")), 10000);
    auto &packages = openServices(false).packages();
    packages.selectPackage(QStringLiteral("first"), false);
    packages.selectPackage(QStringLiteral("second"), false);
    EXPECT_EQ(packages.state().packageDetailsStatus, QStringLiteral("Loading second package information\u2026"));
    ASSERT_TRUE(spinUntil([&] { return index.requests().size() == 2; }));
    QTest::qWait(1000); // the first answer has come and gone
    EXPECT_TRUE(packages.state().loadingPackageDetails);
    EXPECT_FALSE(packages.state().packageDetails);
    ASSERT_TRUE(spinUntil([&] { return !packages.state().loadingPackageDetails; }));
    ASSERT_TRUE(packages.state().packageDetails);
    EXPECT_EQ(packages.state().packageDetails->name, QStringLiteral("second"));
    EXPECT_TRUE(packages.state().packageDetailsStatus.isEmpty());
    // The same package chosen again from the search side is not reloaded.
    packages.selectPackage(QStringLiteral("SECOND"), false);
    EXPECT_FALSE(packages.state().loadingPackageDetails);
    client.packages().setPackageIndexURL(QUrl(QStringLiteral("https://pypi.org/")));
}

} // namespace

namespace {

// A cloned folder without a .venv whose git configuration runs programs of
// its own at every status: a monitor, a clean filter, and a filter in a
// configuration file it includes. Each writes its name into the marker.
class PlantedFolderTest : public PackagesControllerTest {
protected:
    void SetUp() override
    {
        PackagesControllerTest::SetUp();
        marker = helper.home.path() + QStringLiteral("/ran.txt");
        const auto git = [this](const QStringList &arguments) {
            return runProgram(QStringLiteral("/usr/bin/git"), QStringList{QStringLiteral("-c"), QStringLiteral("core.hooksPath=/dev/null")} + arguments,
                              projectPath);
        };
        write("main.py", "print('hi')\n");
        ASSERT_EQ(git({QStringLiteral("init"), QStringLiteral("-q")}), 0);
        const auto planted = [this](const QString &name) { return QStringLiteral("echo %1 >> '%2'; cat").arg(name, marker); };
        write("included.cfg", QStringLiteral("[filter \"inc\"]\n\tclean = %1\n").arg(planted(QStringLiteral("included"))).toUtf8());
        write(".gitattributes", "*.py filter=planted\n*.txt filter=inc\n");
        write("notes.txt", "n\n");
        ASSERT_EQ(git({QStringLiteral("config"), QStringLiteral("core.fsmonitor"), planted(QStringLiteral("fsmonitor"))}), 0);
        ASSERT_EQ(git({QStringLiteral("config"), QStringLiteral("filter.planted.clean"), planted(QStringLiteral("clean"))}), 0);
        ASSERT_EQ(git({QStringLiteral("config"), QStringLiteral("include.path"), file(QStringLiteral("included.cfg"))}), 0);
        ASSERT_FALSE(QFileInfo::exists(marker));
    }

    // What the Helper refreshes in a window: the packages and git's status.
    void refreshEverything()
    {
        auto done = model.session->services().packages().refreshPackageEnvironment();
        ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }, 120000));
        // The load starts at once (or is queued behind the one running) and is done once nothing refreshes.
        workspaceParts(*model).gitModel.refreshStatus();
        ASSERT_TRUE(spinUntil([&] { return !model->git().gitStatusRefreshing && !model->git().gitRefreshRequested; }, 60000));
        ASSERT_FALSE(model->git().gitStatus.startsWith(QStringLiteral("Checking"))) << model->git().gitStatus.toStdString();
    }

    QByteArray trustStore() const
    {
        QFile store(QuelboProjectTrust::storePath());
        return store.open(QIODevice::ReadOnly) ? store.readAll() : QByteArray("(none)");
    }

    QString marker;
};

} // namespace

// Packages ▸ Install in a folder without a .venv asks the trust question
// first; nothing of the folder runs before the answer, and Don't Trust
// leaves the trust store as it was and says why where the install was asked.
TEST_F(PlantedFolderTest, InstallingAPackageAsksTrustFirstAndDontTrustRunsNothing)
{
    auto &packages = openServices(true).packages();
    const QByteArray storeBefore = trustStore();

    packages.installPackage(QStringLiteral("six"));
    ASSERT_TRUE(packages.state().folderTrustAsked);
    EXPECT_TRUE(packages.state().folderTrustForEnvironment) << "the question says the install changes the environment";
    EXPECT_FALSE(packages.state().updatingPackage) << "the install started before the answer";
    refreshEverything();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "ran before the answer: " << read("../ran.txt").toStdString();

    packages.answerFolderTrust(false);
    EXPECT_FALSE(packages.state().folderTrustAsked);
    EXPECT_EQ(packages.state().packageSearchStatus, QStringLiteral("six was not installed: the folder is not trusted."));
    EXPECT_FALSE(packages.state().updatingPackage);
    EXPECT_EQ(trustStore(), storeBefore);
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(projectPath));
    refreshEverything();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "ran after Don't Trust: " << read("../ran.txt").toStdString();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral(".venv"))));
}

// The "create .venv" answer and Project Settings' environment load take the
// same road: Create is not Trust, and the settings' load waits for the answer.
TEST_F(PlantedFolderTest, CreatingTheVenvAndTheSettingsLoadAskTrustAndDontTrustLeavesTheFolderAlone)
{
    auto &packages = openServices(true).packages();
    const QByteArray storeBefore = trustStore();

    packages.askToPrepareProjectEnvironment();
    packages.answerEnvironmentCreation(true);
    ASSERT_TRUE(packages.state().folderTrustAsked) << "Create trusted the folder without its own question";
    EXPECT_FALSE(packages.environmentPreparing());
    packages.answerFolderTrust(false);
    EXPECT_EQ(packages.environmentStatus(), QStringLiteral("The project environment was left as it is: the folder is not trusted."));

    auto loaded = workspaceParts(*model).projectSettingsModel.loadProjectEnvironment(QuelboInterpreterMode::helperVirtualEnvironment, QString());
    ASSERT_TRUE(packages.state().folderTrustAsked);
    QTest::qWait(200);
    EXPECT_FALSE(loaded.isFinished()) << "the load went on before the answer";
    packages.answerFolderTrust(false);
    ASSERT_TRUE(spinUntil([&] { return loaded.isFinished(); }));
    ASSERT_FALSE(loaded.result().has_value());
    EXPECT_EQ(loaded.result().error(), QuelboProjectSettingsError::folderNotTrusted());

    EXPECT_EQ(trustStore(), storeBefore);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral(".venv"))));
    refreshEverything();
    EXPECT_FALSE(QFileInfo::exists(marker)) << read("../ran.txt").toStdString();
}

// Trust is the answer that lets the install go on: it starts at once.
TEST_F(PlantedFolderTest, TrustLetsTheAskedInstallGoOn)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    auto &packages = openServices(true).packages();
    packages.installPackage(QStringLiteral("quelbo-demo"));
    ASSERT_TRUE(packages.state().folderTrustAsked);
    packages.answerFolderTrust(true);
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(projectPath));
    EXPECT_EQ(packages.state().updatingPackage, QStringLiteral("quelbo-demo"));
    ASSERT_TRUE(spinUntil([&] { return !packages.state().updatingPackage; }, 300000));
}

// The status bar's environment item says how the last install ended: a
// failure with pip's reason, then, after one that worked, no longer the
// older failure.
TEST_F(PackagesControllerTest, TheStatusBarSaysHowTheLastInstallEnded)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    ASSERT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), file(QStringLiteral(".venv"))}), 0);
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    auto &packages = openServices(true).packages();
    auto &store = workspaceParts(*model).project.projectStore();
    store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    store.save();

    packages.installPackage(QStringLiteral("quelbo-missing"));
    EXPECT_EQ(packages.environmentStatus(), QStringLiteral("Installing quelbo-missing\u2026"));
    ASSERT_TRUE(spinUntil([&] { return !packages.state().updatingPackage; }, 300000));
    ASSERT_TRUE(packages.state().packageFailure.has_value());
    EXPECT_EQ(packages.environmentStatus(),
              QStringLiteral("Installing quelbo-missing failed: ") + packages.state().packageFailure->reason.section(u'\n', 0, 0));

    packages.installPackage(QStringLiteral("quelbo-demo"));
    ASSERT_TRUE(spinUntil([&] { return !packages.state().updatingPackage; }, 300000));
    EXPECT_FALSE(packages.state().packageFailure.has_value()) << packages.state().packageFailure->reason.toStdString();
    EXPECT_FALSE(packages.environmentStatus().contains(QStringLiteral("failed"))) << packages.environmentStatus().toStdString();
}
