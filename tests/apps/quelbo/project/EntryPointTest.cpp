/*
 * Checks how a project's entry point becomes a run configuration: its name, module, arguments and
 * environment. One test scans fixture projects from disk, so scanning and detection are covered
 * together. The others write small projects into a temporary folder and fill in the project
 * structure by hand, which lets them pick the entry file, frameworks and source folder freely. The
 * module name rules that the configurations build on are also tested on their own.
 */
#include "apps/quelbo/project/QuelboProjectStore.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Cleaned because the tests compare paths as plain strings.
QString fixture(const QString &name)
{
    return QDir::cleanPath(QStringLiteral(QUELBO_TEST_DATA_DIR) + "/" + name);
}

// Returns void because a fatal gtest assertion needs it. The file is closed on return, so its
// bytes can be read by the code called next.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::optional<QuelboRunConfiguration> detect(const QString &root)
{
    const auto structure = QuelboProjectStructure::scan(root);
    return QuelboProjectStore::detectedEntryPointConfiguration(root, &structure);
}

} // namespace

TEST(EntryPointTest, ScannedFixtureProjects)
{
    // No module means that the entry file runs as a script, as with the Django server; otherwise
    // the arguments belong to the module.
    struct Case {
        QString project;
        QString name;
        std::optional<QString> module;
        QStringList arguments;
        QMap<QString, QString> environment;
    };
    // Needed in the expected PYTHONPATH, where the src folder comes before the project root.
    const QString fastapi = fixture("fastapi_src");
    const QList<Case> cases = {
        {"django", "Django server", std::nullopt, {"runserver"}, {}},
        {"conda", "Streamlit app", QString("streamlit"), {}, {}},
        {"fastapi_src", "FastAPI app", QString("uvicorn"), {"api.main:app"},
         {{"PYTHONPATH", fastapi + "/src:" + fastapi}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.project.toStdString());
        const QString root = fixture(c.project);
        const auto configuration = detect(root);
        ASSERT_TRUE(configuration.has_value());
        EXPECT_EQ(configuration->id, "detected-entry-point");
        EXPECT_EQ(configuration->name, c.name);
        EXPECT_EQ(configuration->moduleName, c.module);
        EXPECT_EQ(configuration->arguments, c.arguments);
        EXPECT_EQ(configuration->environmentVariables, c.environment);
        EXPECT_EQ(configuration->workingDirectoryPath, root);
    }
}

TEST(EntryPointTest, HandMadeProjects)
{
    TempHome home;
    struct Case {
        const char *name;
        QMap<QString, QByteArray> files; // relative path -> text
        QString entry;                   // relative
        QStringList frameworks;
        std::optional<QString> sourcePath;
        QString expectedName;
        QStringList expectedArguments;
    };
    // For Flask, the source folder src is taken off src/pkg/__init__.py, which leaves package pkg,
    // and the variable app completes "pkg:app". The Celery case finds the variable queue in
    // tasks/app.py and gives "tasks.app:queue". Where no app object is found, or the file name
    // cannot be a module name, as in my-app.py, the configuration falls back to the relative path
    // as its name and has no arguments.
    const QList<Case> cases = {
        {"flask in a source package",
         {{"src/pkg/__init__.py", "from flask import Flask\napp = Flask(__name__)\n"}},
         "src/pkg/__init__.py", {"Flask"}, QString("src"), "Flask app", {"--app", "pkg:app", "run"}},
        {"annotated fastapi",
         {{"api/main.py", "import fastapi\napp: FastAPI = FastAPI()\n"}},
         "api/main.py", {"FastAPI"}, std::nullopt, "FastAPI app", {"api.main:app"}},
        {"fastapi only in a comment",
         {{"main.py", "# FastAPI some day\nprint('hi')\n"}},
         "main.py", {"FastAPI"}, std::nullopt, "main.py", {}},
        {"django with celery", {{"manage.py", "from celery import Celery\nworker = Celery('x')\n"}},
         "manage.py", {"Django", "Celery"}, std::nullopt, "Django server", {"runserver"}},
        {"streamlit beats fastapi", {{"app.py", "app = FastAPI()\n"}}, "app.py", {"FastAPI", "Streamlit"},
         std::nullopt, "Streamlit app", {}},
        {"celery worker", {{"tasks/app.py", "import celery\nqueue = celery.Celery('q')\n"}}, "tasks/app.py",
         {"Celery"}, std::nullopt, "Celery worker", {"-A", "tasks.app:queue", "worker", "--loglevel=info"}},
        {"typer in a non-cli file", {{"tools/tool.py", "import typer\n"}}, "tools/tool.py", {"Typer CLI"},
         std::nullopt, "tools/tool.py", {}},
        {"typer cli", {{"cli.py", "import typer\n"}}, "cli.py", {"Typer CLI", "Click CLI"}, std::nullopt, "Typer CLI",
         {}},
        {"dash", {{"server.py", "import dash\n"}}, "server.py", {"Dash"}, std::nullopt, "Dash app", {}},
        {"hyphenated file is no module", {{"my-app.py", "app = Flask(__name__)\n"}}, "my-app.py", {"Flask"},
         std::nullopt, "my-app.py", {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, p0, p1 and so on, so files of one cannot influence
        // another.
        const QString root = QDir::cleanPath(home.path() + QString("/p%1").arg(n++));
        for (auto it = c.files.cbegin(); it != c.files.cend(); ++it)
            writeFile(root + "/" + it.key(), it.value());
        // Filled in without a scan, so the framework list can say more than the file does, as in
        // the case where FastAPI appears only in a comment.
        QuelboProjectStructure structure;
        structure.entryPointPath = root + "/" + c.entry;
        structure.frameworkNames = c.frameworks;
        if (c.sourcePath)
            structure.sourcePath = root + "/" + *c.sourcePath;
        const auto configuration = QuelboProjectStore::detectedEntryPointConfiguration(root, &structure);
        ASSERT_TRUE(configuration.has_value());
        EXPECT_EQ(configuration->name, c.expectedName);
        EXPECT_EQ(configuration->arguments, c.expectedArguments);
        EXPECT_EQ(configuration->scriptRelativePath, c.entry);
    }
    // Both a structure without an entry point and a missing root give no configuration.
    QuelboProjectStructure none;
    EXPECT_FALSE(QuelboProjectStore::detectedEntryPointConfiguration(home.path(), &none).has_value());
    EXPECT_FALSE(QuelboProjectStore::detectedEntryPointConfiguration(std::nullopt, &none).has_value());
}

TEST(EntryPointTest, ModuleNamesAndEnvironment)
{
    // An __init__.py stands for its package, so pkg/__init__.py gives pkg, while one at the top
    // has no name left. Empty path parts are dropped: a//b.py becomes a.b.
    struct Case {
        QString path;
        std::optional<QString> expected;
    } cases[] = {
        {"api/main.py", QString("api.main")},
        {"pkg/__init__.py", QString("pkg")},
        {"__init__.py", std::nullopt},
        {"a//b.py", QString("a.b")},
        {"my-app.py", std::nullopt},
        {"notes.txt", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboProjectStore::moduleNameForRelativePath(c.path), c.expected) << c.path.toStdString();
    // No variable is needed when the source folder is the root itself.
    EXPECT_TRUE(QuelboProjectStore::detectedEnvironmentVariables("/u/p", QString("/u/p")).isEmpty());
    // /u/p2/src begins with the same characters as /u/p but is not inside it, so comparing bare
    // prefixes would be wrong.
    EXPECT_TRUE(QuelboProjectStore::detectedEnvironmentVariables("/u/p", QString("/u/p2/src")).isEmpty());
}

// A package's __main__.py runs as `python -m package`: run as a script, the
// package's own logging.py would hide the standard library's.
TEST(EntryPointTest, APackagesMainRunsAsItsModule)
{
    TempHome home;
    struct Case {
        const char *name;
        QString entry;
        std::optional<QString> sourcePath;
        std::optional<QString> module;
        QString configurationName;
    };
    // The module is the folder path of __main__.py below the source folder, or below the root if
    // there is none: src/tool gives tool and a/b gives a.b. A __main__.py directly in the root has
    // no package to name, so it stays a script.
    const QList<Case> cases = {
        {"package", "tool/__main__.py", std::nullopt, QString("tool"), "python -m tool"},
        {"package in src", "src/tool/__main__.py", QString("src"), QString("tool"), "python -m tool"},
        {"nested package", "a/b/__main__.py", std::nullopt, QString("a.b"), "python -m a.b"},
        {"the folder's own __main__.py", "__main__.py", std::nullopt, std::nullopt, "__main__.py"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = QDir::cleanPath(home.path() + QString("/m%1").arg(n++));
        writeFile(root + "/" + c.entry, "import logging\n");
        // Lies beside the entry file and raises if imported, so the project has the very name
        // clash that running as a module avoids.
        writeFile(QFileInfo(root + "/" + c.entry).path() + "/logging.py", "raise ImportError('the package shadows logging')\n");
        QuelboProjectStructure structure;
        structure.entryPointPath = root + "/" + c.entry;
        if (c.sourcePath)
            structure.sourcePath = root + "/" + *c.sourcePath;
        const auto configuration = QuelboProjectStore::detectedEntryPointConfiguration(root, &structure);
        ASSERT_TRUE(configuration.has_value());
        EXPECT_EQ(configuration->moduleName, c.module);
        // runsModule() has to agree with whether a module name is set.
        EXPECT_EQ(configuration->runsModule(), c.module.has_value());
        EXPECT_EQ(configuration->name, c.configurationName);
    }
}
