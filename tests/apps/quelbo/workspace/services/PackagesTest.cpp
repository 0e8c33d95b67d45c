#include "ServicesFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "support/TestHttpServer.h"

namespace {

// Two releases of a tiny package as wheels in a folder that pip reads
// instead of the package index.
QString makeWheels(const QString &folder)
{
    QDir().mkpath(folder);
    const QString script = QStringLiteral(R"(
import sys, zipfile, base64, hashlib
folder = sys.argv[1]
for version in ("1.0", "2.0"):
    info = f"quelbo_demo-{version}.dist-info"
    files = {
        "quelbo_demo/__init__.py": f"VERSION = '{version}'\n",
        f"{info}/METADATA": f"Metadata-Version: 2.1\nName: quelbo-demo\nVersion: {version}\nSummary: Demo\n",
        f"{info}/WHEEL": "Wheel-Version: 1.0\nGenerator: test\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
    }
    record = []
    for name, text in files.items():
        digest = base64.urlsafe_b64encode(hashlib.sha256(text.encode()).digest()).rstrip(b"=").decode()
        record.append(f"{name},sha256={digest},{len(text.encode())}")
    record.append(f"{info}/RECORD,,")
    files[f"{info}/RECORD"] = "\n".join(record) + "\n"
    with zipfile.ZipFile(f"{folder}/quelbo_demo-{version}-py3-none-any.whl", "w") as wheel:
        for name, text in files.items():
            wheel.writestr(name, text)
)");
    EXPECT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-c"), script, folder}), 0);
    return folder;
}

class PackagesServicesTest : public ServicesTest {};

TEST_F(PackagesServicesTest, WithoutTheHelperTheEnvironmentSaysSoAndSetUpAsksForIt)
{
    auto &services = openServices(false);
    EXPECT_EQ(services.environmentStatus(), QStringLiteral("Checking project environment\u2026"));
    services.refreshPackages();
    ASSERT_TRUE(spinUntil([&] { return services.environmentStatus() == u"Quelbo Helper is not running"; }));
    EXPECT_TRUE(model->helper().pythonPackages.isEmpty());
    services.prepareProjectEnvironment();
    EXPECT_TRUE(model->helper().helperSetupPresented);
    EXPECT_FALSE(services.environmentPreparing());
    // An install still asks the Helper client, which says why it cannot.
    services.installPackage(QStringLiteral("requests"));
    ASSERT_TRUE(spinUntil([&] { return !services.packages().updatingPackage; }));
    EXPECT_EQ(services.packages().packageSearchStatus, QStringLiteral("Quelbo Helper is not running"));
}

TEST_F(PackagesServicesTest, AProjectWithoutAVirtualEnvironmentListsNothing)
{
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.environmentStatus() == u"Project .venv not created"; }));
    EXPECT_TRUE(model->helper().pythonPackages.isEmpty());
}

TEST_F(PackagesServicesTest, AnOldPackageOffersAnUpdateAndUpdatingItRefreshesTheList)
{
    const QString wheels = makeWheels(helper.home.path() + QStringLiteral("/wheels"));
    ASSERT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), file(QStringLiteral(".venv"))}), 0);
    QString output;
    ASSERT_EQ(runProgram(file(QStringLiteral(".venv/bin/python")),
                         {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"), QStringLiteral("-q"),
                          QStringLiteral("--no-index"), QStringLiteral("--find-links"), wheels, QStringLiteral("quelbo-demo==1.0")},
                         projectPath, &output), 0) << output.toStdString();
    // pip in the Helper's terminals reads the wheel folder, never the network.
    setHelperEnvironment({{QStringLiteral("PIP_NO_INDEX"), QStringLiteral("1")}, {QStringLiteral("PIP_FIND_LINKS"), wheels}});
    auto &services = openServices(true);
    const auto demo = [this]() -> std::optional<QuelboWorkspaceServicesModel::PythonPackage> {
        for (const auto &package : model->helper().pythonPackages) {
            if (package.name == u"quelbo-demo")
                return package;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(spinUntil([&] { return demo() && demo()->latestVersion; })) << services.environmentStatus().toStdString();
    EXPECT_EQ(demo()->version, QStringLiteral("1.0"));
    EXPECT_EQ(demo()->latestVersion, QStringLiteral("2.0"));
    EXPECT_TRUE(services.environmentStatus().contains(QStringLiteral(" \u00B7 "))) << services.environmentStatus().toStdString();
    EXPECT_TRUE(model->helper().installedPackages.contains(QStringLiteral("quelbo-demo 1.0")));

    services.updatePackage(*demo());
    EXPECT_EQ(services.packages().updatingPackage, QStringLiteral("quelbo-demo"));
    EXPECT_EQ(services.environmentStatus(), QStringLiteral("Updating quelbo-demo\u2026"));
    ASSERT_TRUE(spinUntil([&] { return demo() && demo()->version == u"2.0"; })) << services.environmentStatus().toStdString();
    EXPECT_FALSE(services.packages().updatingPackage);
    EXPECT_FALSE(demo()->latestVersion);
    EXPECT_TRUE(model->helper().installedPackages.contains(QStringLiteral("quelbo-demo 2.0")));
    // Nothing more to update: the same call changes nothing.
    services.updatePackage(*demo());
    EXPECT_FALSE(services.packages().updatingPackage);
}

TEST_F(PackagesServicesTest, PackageSourcesAreValidatedSortedAndSavedWithTheProject)
{
    auto &services = openServices(false);
    EXPECT_EQ(services.addPackageRepository(QStringLiteral("https://user:pw@idx.example.com/simple")),
              QStringLiteral("Enter an HTTP(S) package index URL without embedded credentials."));
    EXPECT_FALSE(services.addPackageRepository(QStringLiteral(" https://z.example.com/simple/ ")));
    EXPECT_FALSE(services.addPackageRepository(QStringLiteral("https://a.example.com/simple")));
    EXPECT_EQ(services.addPackageRepository(QStringLiteral("https://A.example.com/simple")),
              QStringLiteral("This package source is already configured."));
    const QStringList expected{QStringLiteral("https://a.example.com/simple"), QStringLiteral("https://z.example.com/simple")};
    EXPECT_EQ(services.packageRepositories(), expected);
    EXPECT_EQ(model->projectStore().project.packageManagerState.additionalIndexURLs, expected);

    // A new window of the project reads them back.
    model.reset();
    auto &reopened = openServices(false);
    EXPECT_EQ(reopened.packageRepositories(), expected);
    reopened.removePackageRepository(QStringLiteral("https://a.example.com/simple"));
    EXPECT_EQ(reopened.packageRepositories(), QStringList{QStringLiteral("https://z.example.com/simple")});
    EXPECT_EQ(model->projectStore().project.packageManagerState.additionalIndexURLs,
              QStringList{QStringLiteral("https://z.example.com/simple")});
}

TEST_F(PackagesServicesTest, AVersionControlInstallIsCheckedBeforeAnythingRuns)
{
    auto &services = openServices(false);
    EXPECT_EQ(services.installPackageFromVersionControl(QStringLiteral("http://example.com/r.git"), {}),
              QStringLiteral("Use an HTTPS or SSH Git repository URL."));
    EXPECT_EQ(services.installPackageFromVersionControl(QStringLiteral("https://example.com/r.git"), QStringLiteral("-x")),
              QStringLiteral("The revision may contain letters, numbers, dots, slashes, underscores and dashes."));
    EXPECT_FALSE(services.packages().updatingPackage);
    // Every distinct published state, since the offline client may answer at once; other parts of
    // the window may publish again meanwhile without changing what the install shows.
    QStringList installing;
    QObject::connect(model.get(), &QuelboWorkspaceModel::changed, [&] {
        if (!services.packages().updatingPackage)
            return;
        const QString state = *services.packages().updatingPackage + u'|' + services.packages().packageSearchStatus;
        if (installing.isEmpty() || installing.constLast() != state)
            installing << state;
    });
    EXPECT_FALSE(services.installPackageFromVersionControl(QStringLiteral(" https://example.com/r.git "), QStringLiteral("v1")));
    ASSERT_TRUE(spinUntil([&] { return !services.packages().updatingPackage; }));
    EXPECT_EQ(installing, QStringList{QStringLiteral("https://example.com/r.git|Installing https://example.com/r.git\u2026")});
}

TEST_F(PackagesServicesTest, SearchRefusesABlankQueryAndReportsAnUnusableOne)
{
    auto &services = openServices(false);
    services.setPackageSearchText(QStringLiteral("   "));
    services.searchPackages();
    EXPECT_FALSE(services.packages().searchingPackages);
    services.setPackageSearchText(QStringLiteral("not a name!"));
    services.searchPackages();
    ASSERT_TRUE(spinUntil([&] { return !services.packages().searchingPackages; }));
    EXPECT_EQ(services.packages().packageSearchStatus, QStringLiteral("Enter a PyPI package name or prefix."));
    EXPECT_EQ(services.packages().packageDetailsStatus, QStringLiteral("Enter a PyPI package name or prefix."));
}

TEST_F(PackagesServicesTest, ALateDetailsAnswerNeverReplacesOrStopsTheNewerSelection)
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
    auto &services = openServices(false);
    services.selectPackage(QStringLiteral("first"), false);
    services.selectPackage(QStringLiteral("second"), false);
    EXPECT_EQ(services.packages().packageDetailsStatus, QStringLiteral("Loading second package information\u2026"));
    ASSERT_TRUE(spinUntil([&] { return index.requests().size() == 2; }));
    QTest::qWait(1000); // the first answer has come and gone
    EXPECT_TRUE(services.packages().loadingPackageDetails);
    EXPECT_FALSE(services.packages().packageDetails);
    ASSERT_TRUE(spinUntil([&] { return !services.packages().loadingPackageDetails; }));
    ASSERT_TRUE(services.packages().packageDetails);
    EXPECT_EQ(services.packages().packageDetails->name, QStringLiteral("second"));
    EXPECT_TRUE(services.packages().packageDetailsStatus.isEmpty());
    // The same package chosen again from the search side is not reloaded.
    services.selectPackage(QStringLiteral("SECOND"), false);
    EXPECT_FALSE(services.packages().loadingPackageDetails);
    client.packages().setPackageIndexURL(QUrl(QStringLiteral("https://pypi.org/")));
}

} // namespace
