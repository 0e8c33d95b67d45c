// Package listing, pip bootstrap and the interpreter's search path, on real
// folders.
#include "RuntimeTestSupport.h"

#include "libs/utilities/QuelboLog.h"
#include "libs/platform/QuelboResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Bytes default to "x" for fixtures where only the name matters. ASSERT_TRUE needs a void function
// and returns from this helper alone, so a failed open marks the test as failed but the caller
// carries on.
void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    // QFile creates the file but not its folders, so the parent path has to exist before the open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Collects log lines while alive.
class LogLines {
public:
    // The observer captures this, so the object has to stay where it was built for as long as it
    // listens.
    LogLines() { ALog().setObserver([this](const QuelboLogEntry &e) { lines.append(e.message); }); }
    // This clears the observer instead of putting an earlier one back, so two collectors should
    // not overlap. It also keeps later log calls from reaching a destroyed list.
    ~LogLines() { ALog().setObserver(std::nullopt); }
    QStringList lines;
};

// Points the runner's folders at given paths for one test.
class FoldersOverride {
public:
    // An argument left at nullopt makes its folder callback report that no such folder is
    // configured, which differs from a configured path that does not exist on disk.
    FoldersOverride(std::optional<QString> user, std::optional<QString> project = std::nullopt,
                    std::optional<QString> venv = std::nullopt)
        : saved_(QuelboEmbeddedPython::shared().folders())
    {
        QuelboEmbeddedPythonFolders folders;
        // The callbacks capture by value because they are called after the constructor's
        // parameters are gone.
        folders.userSitePackages = [user] { return user; };
        folders.projectSitePackages = [project] { return project; };
        folders.projectVenvSitePackages = [venv] { return venv; };
        QuelboEmbeddedPython::shared().setFolders(folders);
    }
    // The runner is shared by the whole process, so without this restore the next test would look
    // into a deleted temporary folder.
    ~FoldersOverride() { QuelboEmbeddedPython::shared().setFolders(saved_); }

private:
    // Filled in the initializer list, before setFolders replaces the shared value.
    QuelboEmbeddedPythonFolders saved_;
};

} // namespace

TEST(Packages, ListingNamesEachPackageOnce)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // This metadata and the plain requests folder below describe the same package and must give
    // one entry.
    writeFile(root + "/requests-2.31.0.dist-info/METADATA", "Metadata-Version: 2.1\nName: requests\nVersion: 2.31.0\n");
    QDir().mkpath(root + "/requests");
    writeFile(root + "/six.py");
    // The next four entries, a .pth file, __pycache__, a .pyc file and a dot file, are not
    // packages and must not be listed.
    writeFile(root + "/distutils-precedence.pth");
    QDir().mkpath(root + "/__pycache__");
    writeFile(root + "/stale.pyc");
    writeFile(root + "/.hidden");
    // Without a name in the metadata, the folder's name up to its version stands.
    QDir().mkpath(root + "/Zebra-1.0.dist-info");
    // A name made only of spaces counts as no name, so blank-1.0.dist-info is listed as blank.
    writeFile(root + "/blank-1.0.dist-info/METADATA", "Name:    \n");
    // The content is just "x", so the name comes from the file name: attrs-22-py3.11.egg-info is
    // cut at its first hyphen and gives attrs.
    writeFile(root + "/attrs-22-py3.11.egg-info");
    // The system's own packages: an egg-info file, and a folder holding PKG-INFO.
    writeFile(root + "/coverage-6.5.0.egg-info", "Metadata-Version: 2.1\nName: coverage\nVersion: 6.5.0\n");
    // The metadata name wins over the folder name: python-dateutil is expected, not
    // python_dateutil.
    writeFile(root + "/python_dateutil-2.8.2.egg-info/PKG-INFO", "Metadata-Version: 2.1\nName: python-dateutil\n");
    QDir().mkpath(root + "/alpha");

    auto listed = QuelboEmbeddedPython::listInstalledPackages(root);
    ASSERT_TRUE(listed);
    // The order ignores case. A plain code point sort would put Zebra first, ahead of alpha.
    EXPECT_EQ(*listed, (QStringList{"alpha", "attrs", "blank", "coverage", "python-dateutil", "requests", "six", "Zebra"}));

    // A missing folder is an error here, not an empty list; installedPackages is the caller that
    // turns it into a log line.
    EXPECT_FALSE(QuelboEmbeddedPython::listInstalledPackages(root + "/missing"));
}

TEST(Packages, InstalledPackagesPicksTheFolderAndSwallowsErrors)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/user/user_pkg.py");
    writeFile(dir.path() + "/project/project_pkg.py");
    writeFile(dir.path() + "/venv/venv_pkg.py");
    {
        FoldersOverride folders(dir.path() + "/user", dir.path() + "/project", dir.path() + "/venv");
        const QStringList embedded = QuelboEmbeddedPython::shared().installedPackages(false);
        // With both folders present, the project folder replaces the user folder instead of being
        // merged with it.
        EXPECT_TRUE(embedded.contains("project_pkg"));
        EXPECT_FALSE(embedded.contains("user_pkg"));
        // What a run imports beside them: the bundled packages and the toolchain's.
        if (QFileInfo(QuelboResources::root() + "/site-packages/numpy").isDir()) {
            EXPECT_TRUE(embedded.contains("numpy")) << embedded.join(' ').toStdString();
            EXPECT_TRUE(embedded.contains("pytest")) << embedded.join(' ').toStdString();
        }
        // Exact equality shows that the venv listing, chosen by true, has no bundled or toolchain
        // packages mixed in.
        EXPECT_EQ(QuelboEmbeddedPython::shared().installedPackages(true), QStringList{"venv_pkg"});
    }
    {
        // A project folder that is configured but missing falls back to the user folder.
        FoldersOverride folders(dir.path() + "/user", dir.path() + "/gone");
        const QStringList embedded = QuelboEmbeddedPython::shared().installedPackages(false);
        EXPECT_TRUE(embedded.contains("user_pkg"));
        EXPECT_FALSE(embedded.contains("project_pkg"));
        // No venv folder is configured in this block, so the result is empty even though the user
        // folder has a package.
        EXPECT_EQ(QuelboEmbeddedPython::shared().installedPackages(true), QStringList{});
    }
    {
        // This path is never created, so listing it fails, and with no project folder set there is
        // nothing else to choose.
        FoldersOverride folders(dir.path() + "/unreadable");
        LogLines log;
        EXPECT_FALSE(QuelboEmbeddedPython::shared().installedPackages(false).contains("user_pkg"));
        // Calling last() on an empty list is invalid, so the test has to stop here if nothing was
        // logged.
        ASSERT_FALSE(log.lines.isEmpty());
        EXPECT_TRUE(log.lines.last().startsWith("Failed to load packages: "));
    }
}

TEST(Packages, PipBootstrapCopiesTheBundleOnceAndReplacesPartialLeftovers)
{
    startedRuntime();  // sets the resource folder for tests started by hand
    QTemporaryDir dir;
    const QString site = dir.path() + "/site-packages";
    QDir().mkpath(site);
    // A leftover of an interrupted earlier attempt, under a bundle entry's name.
    const QStringList bundleEntries = QDir(QuelboResources::path("pip-bundle")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_TRUE(bundleEntries.contains("pip"));
    QString metadata;
    // Finds the metadata folder by suffix, so the test does not depend on the pip version in its
    // name.
    for (const QString &name : bundleEntries)
        if (name.endsWith(".dist-info"))
            metadata = name;
    ASSERT_FALSE(metadata.isEmpty());
    // The marker tells replacing from merging: a copy that skipped existing names would miss
    // METADATA, and one that wrote into the folder would keep LEFTOVER.
    writeFile(site + "/" + metadata + "/LEFTOVER");

    FoldersOverride folders(site);
    {
        LogLines log;
        auto result = awaitResult(QuelboEmbeddedPython::shared().ensurePipInstalled());
        ASSERT_TRUE(result) << qPrintable(pipErrorMessage(result.error()));
        EXPECT_TRUE(QFileInfo(site + "/pip/__init__.py").isFile());
        EXPECT_TRUE(QFileInfo(site + "/" + metadata + "/METADATA").isFile());
        EXPECT_FALSE(QFileInfo::exists(site + "/" + metadata + "/LEFTOVER"));
        EXPECT_TRUE(log.lines.contains("✓ pip installed to user site-packages: " + site)) << qPrintable(log.lines.join('\n'));
        // Nothing under a temporary name is left behind.
        for (const QString &name : QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.contains(".partial-")) << qPrintable(name);
    }
    {
        LogLines log;
        // Same folders, second call: pip is now in place, so the log must show the early exit and
        // no second copy.
        ASSERT_TRUE(awaitResult(QuelboEmbeddedPython::shared().ensurePipInstalled()));
        EXPECT_TRUE(log.lines.contains("✓ pip already installed in user site-packages"));
        EXPECT_FALSE(log.lines.join('\n').contains("pip installed to"));
    }
    // The copied pip is importable by the embedded interpreter's Python.
    auto listed = QuelboEmbeddedPython::listInstalledPackages(site);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->contains("pip"));
}

TEST(Packages, PipBootstrapWithoutUserFolderFails)
{
    // No user folder is configured at all, so the bootstrap has no target and must report an
    // error.
    FoldersOverride folders(std::nullopt);
    auto result = awaitResult(QuelboEmbeddedPython::shared().ensurePipInstalled());
    ASSERT_FALSE(result);
    EXPECT_EQ(pipErrorMessage(result.error()), "User site-packages not found");
}

TEST(SearchPath, OrderAndOmissions)
{
    QTemporaryDir dir;
    const QString res = dir.path() + "/res";
    QDir().mkpath(res + "/python-stdlib/lib-dynload");
    QDir().mkpath(res + "/site-packages");
    QDir().mkpath(dir.path() + "/toolchain-python");
    QDir().mkpath(dir.path() + "/pkgfolder/.quelbo-packages/site-packages");
    QDir().mkpath(dir.path() + "/user-site");

    {
        LogLines log;
        auto path = QuelboEmbeddedPython::moduleSearchPath(res, dir.path() + "/toolchain-python",
                                             dir.path() + "/pkgfolder/.quelbo-packages/site-packages", dir.path() + "/user-site");
        ASSERT_TRUE(path);
        // Python takes the first match on its path, so this order decides which copy of a module
        // wins: the standard library comes before the toolchain, then bundled, project and user
        // packages.
        EXPECT_EQ(path->paths, (QStringList{res + "/python-stdlib", res + "/python-stdlib/lib-dynload", dir.path() + "/toolchain-python",
                                            res + "/site-packages", dir.path() + "/pkgfolder/.quelbo-packages/site-packages",
                                            dir.path() + "/user-site"}));
        EXPECT_TRUE(log.lines.contains("✓ User site-packages added to PYTHONPATH: " + dir.path() + "/user-site"));
    }
    {
        // Missing pieces: logged errors for resources, silence for the rest.
        QDir(res + "/python-stdlib/lib-dynload").removeRecursively();
        QDir(res + "/site-packages").removeRecursively();
        LogLines log;
        // The user folder is given but does not exist. It is left out of the path, and the exact
        // log comparison below shows that this adds no message.
        auto path = QuelboEmbeddedPython::moduleSearchPath(res, std::nullopt, std::nullopt, dir.path() + "/nowhere");
        ASSERT_TRUE(path);
        EXPECT_EQ(path->paths, QStringList{res + "/python-stdlib"});
        EXPECT_EQ(log.lines, (QStringList{"Bundled Python dynamic modules are missing", "Bundled Python site-packages are missing"}));
    }
    {
        LogLines log;
        // Without the standard library there is no usable path, so the call fails instead of
        // returning a shorter one. Its dynamic modules and site-packages are absent too, yet only
        // the first message appears, so the checks stop there.
        EXPECT_FALSE(QuelboEmbeddedPython::moduleSearchPath(dir.path() + "/empty", std::nullopt, std::nullopt, std::nullopt));
        EXPECT_EQ(log.lines, QStringList{"Bundled Python standard library is missing"});
    }
}
