#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "support/LogCapture.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A resource folder assembled from the shipped examples plus a small editor page.
class LayoutTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        oldResources = qgetenv("QUELBO_RESOURCES");
        resources = home.path() + "/resources";
        const QString shipped = QStringLiteral(QUELBO_BINARY_DIR) + "/share/quelbo/Examples";
        ASSERT_TRUE(QFileInfo(shipped).isDir()) << "build the example resources first";
        ASSERT_TRUE(QuelboAppFolders::copyItem(shipped, resources + "/Examples").has_value());
        write(resources + "/ace/index.html", "<html>page v1</html>");
        write(resources + "/Examples/.hidden_note", "not for users");
        qputenv("QUELBO_RESOURCES", resources.toUtf8());
        QuelboSettingsStore::standard().reload();
        QuelboAppFolders::resetState();
        base = home.appSupport() + "/ZeveroRode";
        projects = home.path() + "/Documents/Quelbo Projects";
    }
    void TearDown() override
    {
        qputenv("QUELBO_RESOURCES", oldResources);
        QuelboAppFolders::resetState();
    }

    QByteArray oldResources;
    QString resources, base, projects;
    LogCapture log;
};

TEST_F(LayoutTest, FirstLaunchBuildsEveryFolderAndRecordsIt)
{
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    for (const char *name : {"Sessions", "EditorPref", "ace", "Bookmark", "Projects", "Sidebar", "site-packages", "Examples"})
        EXPECT_TRUE(QFileInfo(base + "/" + name).isDir()) << name;
    EXPECT_FALSE(QFileInfo::exists(base + "/mcp-state.json"));
    EXPECT_EQ(QuelboAppFolders::appSupportFolderURL->toLocalFile(), base);
    EXPECT_EQ(QuelboAppFolders::bookmarkFolderURL->toLocalFile(), base + "/Bookmark");
    EXPECT_EQ(QuelboAppFolders::projectsFolderURL->toLocalFile(), base + "/Projects/");
    EXPECT_EQ(QuelboAppFolders::mcpStateFileURL->toLocalFile(), base + "/mcp-state.json");
    EXPECT_EQ(QuelboAppFolders::userSitePackagesURL->toLocalFile(), base + "/site-packages");
    EXPECT_EQ(QuelboAppFolders::examplesFolderURL->toLocalFile(), base + "/Examples");
    EXPECT_EQ(QuelboAppFolders::aceFolderURL->toLocalFile(), base + "/ace");
    EXPECT_EQ(QuelboAppFolders::appSupportFileURL("x")->toLocalFile(), home.appSupport() + "/x");

    EXPECT_TRUE(QFileInfo::exists(base + "/Examples/hello_world.py"));
    EXPECT_TRUE(QFileInfo::exists(base + "/Examples/.hidden_note")) << "a first copy takes the folder whole";
    for (const char *project : {"01_Hello_Quelbo", "02_Word_Counter", "06_AI_Neural_Network"})
        EXPECT_TRUE(QFileInfo::exists(projects + "/" + project + "/pyproject.toml")) << project;
    EXPECT_EQ(log.count("Copied starter project to: " + projects + "/06_AI_Neural_Network"), 1);
    EXPECT_EQ(log.count("User site-packages: " + base + "/site-packages"), 1);
}

TEST_F(LayoutTest, SecondLaunchKeepsUserWorkAndRefreshesWhatIsUnchanged)
{
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());

    // What the user did between the launches.
    write(base + "/Examples/fibonacci.py", "# my own version\n");
    QFile::remove(base + "/Examples/hello_world.py");
    QFile::remove(base + "/Examples/.hidden_note");
    write(base + "/ace/stale.js", "old");
    write(resources + "/ace/index.html", "<html>page v2</html>");
    write(resources + "/Examples/new_in_release.py", "print('new')\n");
    QDir(projects + "/02_Word_Counter").removeRecursively();
    QFile::remove(projects + "/01_Hello_Quelbo/tests/test_main.py");
    // An unmodified manifest of an older release: the text before its setuptools section.
    const QByteArray freshHello = read(resources + "/Examples/StarterProjects/01_Hello_Quelbo/pyproject.toml");
    const QByteArray olderHello = "\n\n" + freshHello.left(freshHello.indexOf("\n[tool.setuptools]\n")) + "  \n";
    write(projects + "/01_Hello_Quelbo/pyproject.toml", olderHello);
    // The fixed older manifest of the network project, with blank lines around it.
    write(projects + "/06_AI_Neural_Network/pyproject.toml",
          "\n" + QuelboAppFolders::neuralNetworkReferenceManifest().toUtf8() + "\n\n");

    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());

    EXPECT_EQ(read(base + "/Examples/fibonacci.py"), "# my own version\n") << "an edited example is kept";
    EXPECT_TRUE(QFileInfo::exists(base + "/Examples/hello_world.py")) << "a deleted example returns";
    EXPECT_TRUE(QFileInfo::exists(base + "/Examples/new_in_release.py"));
    EXPECT_FALSE(QFileInfo::exists(base + "/Examples/.hidden_note")) << "hidden items are never merged";
    EXPECT_EQ(log.count("Added bundled example: hello_world.py"), 1);
    EXPECT_EQ(read(base + "/ace/index.html"), "<html>page v2</html>");
    EXPECT_FALSE(QFileInfo::exists(base + "/ace/stale.js")) << "the editor page is replaced whole";

    EXPECT_TRUE(QFileInfo::exists(projects + "/02_Word_Counter/counter.py")) << "a deleted starter project returns";
    EXPECT_TRUE(QFileInfo::exists(projects + "/01_Hello_Quelbo/tests/test_main.py")) << "a deleted starter test returns";
    EXPECT_EQ(read(projects + "/01_Hello_Quelbo/pyproject.toml"), freshHello);
    EXPECT_EQ(read(projects + "/06_AI_Neural_Network/pyproject.toml"),
              read(resources + "/Examples/StarterProjects/06_AI_Neural_Network/pyproject.toml"));
    EXPECT_EQ(log.count("Updated unmodified starter manifest: 01_Hello_Quelbo"), 1);
    EXPECT_EQ(log.count("Updated unmodified starter manifest: 06_AI_Neural_Network"), 1);
}

TEST_F(LayoutTest, AnUnchangedEditorPageIsKeptAndAnAlteredCopyReplaced)
{
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    const QDateTime copied = QFileInfo(base + "/ace/index.html").lastModified();
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    EXPECT_EQ(QFileInfo(base + "/ace/index.html").lastModified(), copied) << "the same page is not copied again";

    // A file added to the copy, or one changed in size, makes it stale.
    write(base + "/ace/stale.js", "old");
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    EXPECT_FALSE(QFileInfo::exists(base + "/ace/stale.js"));
    write(base + "/ace/index.html", "<html>edited by hand</html>");
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    EXPECT_EQ(read(base + "/ace/index.html"), "<html>page v1</html>");
}

TEST_F(LayoutTest, ManifestRefreshOnlyReplacesUnchangedManifests)
{
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    const QString source = resources + "/Examples/StarterProjects";
    const QByteArray freshHello = read(source + "/01_Hello_Quelbo/pyproject.toml");
    const QByteArray olderHello = freshHello.left(freshHello.indexOf("\n[tool.setuptools]\n"));
    struct Case {
        const char *name;
        const char *project;
        QByteArray resourceManifest; // empty: keep the shipped one
        QByteArray userManifest;
        bool replaced;
    };
    const Case cases[] = {
        {"user added a dependency", "01_Hello_Quelbo", {}, olderHello + "\n# mine\n", false},
        {"resource has no setuptools section", "02_Word_Counter", "[project]\nname = \"w\"\n", "[project]\nname = \"w\"\n", false},
        {"network project edited by the user", "06_AI_Neural_Network", {},
         QuelboAppFolders::neuralNetworkReferenceManifest().toUtf8().replace("torch>=2.2", "torch>=2.0"), false},
        {"unchanged manifest", "01_Hello_Quelbo", {}, olderHello, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.resourceManifest.isEmpty())
            write(source + "/" + c.project + "/pyproject.toml", c.resourceManifest);
        write(projects + "/" + c.project + "/pyproject.toml", c.userManifest);
        ASSERT_TRUE(QuelboAppFolders::installStarterProjects().has_value());
        const QByteArray now = read(projects + "/" + c.project + "/pyproject.toml");
        EXPECT_EQ(now, c.replaced ? read(source + "/" + c.project + "/pyproject.toml") : c.userManifest);
    }
}

// A starter project Quelbo copies from its own files is trusted as it is
// made; a copy already there (the user's since) is left as it stands.
TEST_F(LayoutTest, StarterProjectsAreTrustedWhenQuelboMakesThem)
{
    write(projects + "/02_Word_Counter/mine.py", "print('mine')\n");
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    ASSERT_FALSE(QuelboAppFolders::starterProjectURLs.isEmpty());
    for (const QUrl &starter : std::as_const(QuelboAppFolders::starterProjectURLs)) {
        const QString folder = starter.toLocalFile();
        EXPECT_EQ(QuelboProjectTrust::isTrusted(folder), !folder.contains("02_Word_Counter")) << folder.toStdString();
    }
}

TEST_F(LayoutTest, StarterTestsFolderCases)
{
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    const QString hello = projects + "/01_Hello_Quelbo";
    // No tests folder: it is made and filled.
    QDir(hello + "/tests").removeRecursively();
    write(hello + "/tests_keep.txt", "x");
    ASSERT_TRUE(QuelboAppFolders::installStarterProjects().has_value());
    EXPECT_TRUE(QFileInfo::exists(hello + "/tests/test_main.py"));
    // A user's edited test is never overwritten.
    write(hello + "/tests/test_main.py", "# edited\n");
    ASSERT_TRUE(QuelboAppFolders::installStarterProjects().has_value());
    EXPECT_EQ(read(hello + "/tests/test_main.py"), "# edited\n");
    // "tests" taken by a file: a warning, and nothing is copied.
    QDir(hello + "/tests").removeRecursively();
    write(hello + "/tests", "a file");
    ASSERT_TRUE(QuelboAppFolders::installStarterProjects().has_value());
    EXPECT_EQ(read(hello + "/tests"), "a file");
    EXPECT_EQ(log.count("Skipped starter tests because tests is not a directory: " + hello), 1);
}

TEST_F(LayoutTest, ExampleCopyFailureIsLoggedAndTheLaunchGoesOn)
{
    write(resources + "/Examples/topic/lesson.py", "print(1)\n");
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    // The user's plain file takes the name of a resource example folder.
    QDir(base + "/Examples/topic").removeRecursively();
    write(base + "/Examples/topic", "mine");
    write(resources + "/Examples/topic/lesson2.py", "print(2)\n");
    QDir(projects + "/02_Word_Counter").removeRecursively();

    const auto result = QuelboAppFolders::setupAppSupportFolders();
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(read(base + "/Examples/topic"), "mine");
    EXPECT_EQ(log.count("Could not add the bundled examples"), 1);
    EXPECT_TRUE(QFileInfo::exists(projects + "/02_Word_Counter/counter.py")) << "later steps still run";
}

TEST_F(LayoutTest, MissingResourcesAreSkipped)
{
    qputenv("QUELBO_RESOURCES", (home.path() + "/empty-resources").toUtf8());
    QDir().mkpath(base + "/ace");
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    EXPECT_FALSE(QFileInfo::exists(base + "/ace"));
    EXPECT_TRUE(QuelboAppFolders::aceFolderURL.has_value());
    EXPECT_FALSE(QFileInfo::exists(base + "/Examples"));
    EXPECT_TRUE(QFileInfo(projects).isDir());
    EXPECT_EQ(log.count("Starter projects were not found in the app bundle"), 1);
    EXPECT_FALSE(QuelboAppFolders::newDocumentResourceURL().has_value());
    EXPECT_EQ(QuelboAppFolders::sampleFileURL()->toLocalFile(), home.path() + "/Documents/sample.py");
}

TEST_F(LayoutTest, FolderInTheWayEndsSetUpWithItsError)
{
    QDir().mkpath(base);
    write(base + "/Bookmark", "a file where a folder belongs");
    const auto result = QuelboAppFolders::setupAppSupportFolders();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, QuelboAppFoldersErrorKind::createFolderFailed);
    EXPECT_EQ(result.error().path, base + "/Bookmark");
    EXPECT_TRUE(QuelboAppFolders::aceFolderURL.has_value());
    EXPECT_FALSE(QuelboAppFolders::bookmarkFolderURL.has_value());
    EXPECT_FALSE(QuelboAppFolders::projectsFolderURL.has_value());
    EXPECT_FALSE(QFileInfo::exists(base + "/Projects"));
}

// ---- project package folder

class PackageFolderTest : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
        QuelboFolderBookmarks::shared().loadArchive(*QuelboAppFolders::bookmarkFolderURL);
        project = home.path() + "/work/demo";
        QDir().mkpath(project);
    }
    QString project;
};

TEST_F(PackageFolderTest, ActivationIsRememberedAcrossLaunches)
{
    const auto site = QuelboAppFolders::setProjectPackageFolder(QUrl::fromLocalFile(project));
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->toLocalFile(), project + "/.quelbo-packages/site-packages/");
    EXPECT_EQ(log.count("[PROJECT-PACKAGES] Active package folder: " + project + "/.quelbo-packages/site-packages"), 1);
    // Named, not made: nothing of Quelbo's appears in the user's folder.
    EXPECT_FALSE(QFileInfo::exists(project + "/.quelbo-packages"));
    EXPECT_EQ(QuelboAppFolders::sitePackagesURL(false), QuelboAppFolders::userSitePackagesURL);
    // Once a package has been installed there, it is the folder packages come from.
    QDir().mkpath(project + "/.quelbo-packages/site-packages");
    EXPECT_EQ(QuelboAppFolders::sitePackagesURL(false), site);

    // A relaunch: fields start absent and are restored from the remembered bookmark.
    QuelboAppFolders::resetState();
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    QuelboFolderBookmarks::shared().loadArchive(*QuelboAppFolders::bookmarkFolderURL);
    QuelboAppFolders::configureProjectPackageFolder();
    ASSERT_TRUE(QuelboAppFolders::projectPackageFolderURL.has_value());
    EXPECT_EQ(QuelboAppFolders::projectPackageFolderURL->toLocalFile(), project + "/");
    EXPECT_EQ(QuelboAppFolders::projectSitePackagesURL, site);

    // The package folder's site-packages removed: the user folder is used.
    QDir(project + "/.quelbo-packages").removeRecursively();
    EXPECT_EQ(QuelboAppFolders::sitePackagesURL(false), QuelboAppFolders::userSitePackagesURL);
}

TEST_F(PackageFolderTest, DeletedProjectFallsBackToTheUserFolder)
{
    ASSERT_TRUE(QuelboAppFolders::setProjectPackageFolder(QUrl::fromLocalFile(project)).has_value());
    QDir(project).removeRecursively();
    QuelboAppFolders::resetState();
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    QuelboFolderBookmarks::shared().loadArchive(*QuelboAppFolders::bookmarkFolderURL);
    QuelboAppFolders::configureProjectPackageFolder();
    EXPECT_EQ(log.count("[PROJECT-PACKAGES] Saved project bookmark not found"), 1);
    EXPECT_FALSE(QuelboAppFolders::projectPackageFolderURL.has_value());
    EXPECT_FALSE(QuelboAppFolders::projectSitePackagesURL.has_value());
    EXPECT_EQ(QuelboAppFolders::sitePackagesURL(false), QuelboAppFolders::userSitePackagesURL);
    EXPECT_TRUE(QuelboSettingsStore::standard().contains("Quelbo.ProjectPackageFolderBookmarkID"));
}

TEST_F(PackageFolderTest, VirtualEnvironmentSitePackagesPicksTheFirstByName)
{
    ASSERT_TRUE(QuelboAppFolders::activateProjectPackageFolder(QUrl::fromLocalFile(project + "/")).has_value());
    EXPECT_FALSE(QuelboAppFolders::projectVenvSitePackagesURL().has_value()) << "no .venv";
    QDir().mkpath(project + "/.venv/lib/python3.12/site-packages");
    QDir().mkpath(project + "/.venv/lib/python3.9/site-packages");
    QDir().mkpath(project + "/.venv/lib/python3.10/site-packages");
    QDir().mkpath(project + "/.venv/lib/python3.1");       // without site-packages
    write(project + "/.venv/lib/python3.0/site-packages", "a file");
    QDir().mkpath(project + "/.venv/lib/other/site-packages");
    const auto venv = QuelboAppFolders::projectVenvSitePackagesURL();
    ASSERT_TRUE(venv.has_value());
    EXPECT_EQ(venv->toLocalFile(), project + "/.venv/lib/python3.10/site-packages/");
    EXPECT_EQ(QuelboAppFolders::sitePackagesURL(true), venv);
    EXPECT_NE(QuelboAppFolders::sitePackagesURL(false), venv);
}

TEST_F(PackageFolderTest, ActivatingLeavesTheFolderAsItWas)
{
    // A read-only folder, and one where a file holds the name: neither is
    // written to, and both still become the package folder.
    const QString readOnly = home.path() + "/read-only";
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString blocked = home.path() + "/blocked";
    QDir().mkpath(blocked);
    write(blocked + "/.quelbo-packages", "a file of the user's");
    for (const QString &folder : {readOnly, blocked}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QuelboAppFolders::activateProjectPackageFolder(QUrl::fromLocalFile(folder)).has_value());
        EXPECT_EQ(QuelboAppFolders::projectPackageFolderURL->toLocalFile(), folder);
    }
    EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_TRUE(QFileInfo(blocked + "/.quelbo-packages").isFile());
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// ---- MCP state file

TEST_F(LayoutTest, McpStateNamesTheProjectAndFileWithEscapedSlashes)
{
    QuelboAppFolders::writeMCPState(QUrl::fromLocalFile("/p"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(base + "/mcp-state.json")) << "nothing before the layout exists";

    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    const QString file = base + "/mcp-state.json";
    QuelboAppFolders::writeMCPState(QUrl::fromLocalFile("/home/ann/src/../demo"), QUrl::fromLocalFile("/home/ann/demo/./main.py"));
    const QByteArray bytes = read(file);
    EXPECT_TRUE(bytes.contains(R"("projectPath": "\/home\/ann\/demo")")) << bytes.toStdString();
    const QJsonObject state = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(state.value("projectPath").toString(), "/home/ann/demo");
    EXPECT_EQ(state.value("selectedFilePath").toString(), "/home/ann/demo/main.py");
    const QDateTime when = QDateTime::fromString(state.value("updatedAt").toString(), Qt::ISODate);
    EXPECT_TRUE(when.isValid());
    EXPECT_TRUE(state.value("updatedAt").toString().endsWith('Z'));
    EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())), 600);

    QuelboAppFolders::writeMCPState(QUrl::fromLocalFile("/home/ann/demo"), std::nullopt);
    EXPECT_EQ(QJsonDocument::fromJson(read(file)).object().keys(), (QStringList{"projectPath", "updatedAt"}));
    QuelboAppFolders::writeMCPState(std::nullopt, std::nullopt);
    EXPECT_EQ(QJsonDocument::fromJson(read(file)).object().keys(), QStringList{"updatedAt"});
}

} // namespace
