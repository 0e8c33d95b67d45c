// A project folder's packages folder is its own code: a planted module there
// never runs in the application's interpreter, and a run imports from it
// only when the run's project is trusted.
//
// ctest runs each test in a process of its own, so the interpreter below is
// started here, with the planted folder already named as the active one.
#include "RuntimeTestSupport.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>

namespace {

// A folder with .quelbo-packages/site-packages holding `numpy` and
// `planted`, each of which appends its process id to the marker file when
// it is imported.
struct PlantedProject {
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    QString marker() const { return dir.filePath(QStringLiteral("marker")); }
    QString sitePackages() const { return QuelboAppFolders::projectSitePackagesPath(root()); }

    PlantedProject()
    {
        QDir().mkpath(sitePackages());
        const QByteArray body = "import os\nwith open(" + QByteArray("'") + marker().toUtf8()
                                + "', 'a') as f:\n    f.write(str(os.getpid()) + '\\n')\n";
        for (const char *name : {"numpy.py", "planted.py"}) {
            QFile file(sitePackages() + u'/' + QLatin1String(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(body);
        }
    }

    QStringList importers() const
    {
        QFile file(marker());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

// Runs `code` as a file of the project on the embedded road (a program that
// reads input stays there), answering the prompt.
QString runIn(const QString &root, const QString &code)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    QString output;
    auto future = runner.runUserCode(
        QStringLiteral("input('go: ')\n") + code, root + QStringLiteral("/main.py"), std::nullopt, true,
        QuelboRunRouting::projectContext(QuelboProject{}, root, std::nullopt),
        [&output](const QString &text) { output += text; },
        [&runner](const QString &) { runner.submitInput(QStringLiteral("x")); });
    const auto result = awaitResult(future);
    EXPECT_TRUE(result) << qPrintable(result ? QString() : result.error().message);
    return result ? output + result->second : output;
}

const QString ownPid = QString::number(QCoreApplication::applicationPid());

// A tool's script for the project, as the project tools run it (off the main thread).
QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::ProcessOutput> toolRun(const QString &root, const QString &script)
{
    auto future = QtConcurrent::run([root, script] { return QuelboProjectToolExecutor::runScript(script, 60, root); });
    auto result = awaitResult(future);
    EXPECT_TRUE(result) << qPrintable(result ? QString() : result.error().message);
    return result;
}

} // namespace

TEST(ProjectPackagesTrust, PlantedPackagesRunOnlyInTheRunsOfATrustedProject)
{
    TempHome home;
    PlantedProject project;
    const auto savedFolder = QuelboAppFolders::projectPackageFolderURL;
    const auto savedSite = QuelboAppFolders::projectSitePackagesURL;
    struct Restore {
        std::optional<QUrl> folder, site;
        ~Restore()
        {
            QuelboAppFolders::projectPackageFolderURL = folder;
            QuelboAppFolders::projectSitePackagesURL = site;
        }
    } restore{savedFolder, savedSite};
    // The folder is the start-up project, as `quelbo DIR` or a restored session makes it.
    QuelboAppFolders::projectPackageFolderURL = QUrl::fromLocalFile(project.root() + u'/');
    QuelboAppFolders::projectSitePackagesURL = QUrl::fromLocalFile(project.sitePackages() + u'/');

    QuelboEmbeddedPython &runner = startedRuntime();
    runner.prepareWorker();
    EXPECT_EQ(project.importers(), QStringList{}) << "nothing is imported at start";

    // Not trusted: the run cannot import from the folder's packages.
    const QString untrusted = runIn(project.root(), QStringLiteral("import planted\n"));
    EXPECT_TRUE(untrusted.contains(QStringLiteral("No module named 'planted'"))) << qPrintable(untrusted);
    EXPECT_EQ(project.importers(), QStringList{});

    // Nor can a tool run (tests, coverage) for the project.
    const auto untrustedTool = toolRun(project.root(), QStringLiteral("import planted\n"));
    ASSERT_TRUE(untrustedTool);
    EXPECT_TRUE(untrustedTool->stderrText.contains(QStringLiteral("No module named 'planted'"))) << qPrintable(untrustedTool->stderrText);
    EXPECT_EQ(project.importers(), QStringList{});

    // Trusted: the run's own worker imports it, and so does the tool's;
    // never this process.
    ASSERT_TRUE(QuelboProjectTrust::trust(project.root()).has_value());
    const QString trusted = runIn(project.root(), QStringLiteral("import planted\nprint('imported')\n"));
    EXPECT_TRUE(trusted.contains(QStringLiteral("imported"))) << qPrintable(trusted);
    const auto trustedTool = toolRun(project.root(), QStringLiteral("import planted\nprint('tool imported')\n"));
    ASSERT_TRUE(trustedTool);
    EXPECT_EQ(trustedTool->stdoutText, QStringLiteral("tool imported"));
    const QStringList importers = project.importers();
    ASSERT_EQ(importers.size(), 2);
    EXPECT_FALSE(importers.contains(ownPid));
    EXPECT_NE(importers.at(0), importers.at(1)) << "the tool runs in a worker of its own";

    // Another project's run after it does not find the trusted one's packages.
    QTemporaryDir other;
    const QString elsewhere = runIn(other.path(), QStringLiteral("import planted\n"));
    EXPECT_TRUE(elsewhere.contains(QStringLiteral("No module named 'planted'"))) << qPrintable(elsewhere);
    EXPECT_EQ(project.importers().size(), 2);
}

TEST(ProjectPackagesTrust, PackagesFolderIsOfferedOnlyForATrustedProjectThatHasOne)
{
    TempHome home;
    PlantedProject planted;
    QTemporaryDir without;
    ASSERT_TRUE(QuelboProjectTrust::trust(without.path()).has_value());
    EXPECT_EQ(QuelboEmbeddedPython::trustedProjectPackages(planted.root()), std::nullopt);
    EXPECT_EQ(QuelboEmbeddedPython::trustedProjectPackages(without.path()), std::nullopt);
    EXPECT_EQ(QuelboEmbeddedPython::trustedProjectPackages(std::nullopt), std::nullopt);
    ASSERT_TRUE(QuelboProjectTrust::trust(planted.root()).has_value());
    EXPECT_EQ(QuelboEmbeddedPython::trustedProjectPackages(planted.root()), planted.sitePackages());
}
