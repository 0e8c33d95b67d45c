/*
 * Checks what a scan finds in a project folder: manifests, lock files, tools, entry points, tests
 * and git state, from files laid down in temporary folders. The parameterised fixtures compare a
 * whole scan with a stored JSON record; the ProjectScanTest cases pin single rules, through
 * QuelboProjectStructure::scan or directly through the detectors, the file reader and the walk.
 * Stored records hold "$ROOT" for the temporary folder: withoutRoot puts it in when a record is
 * written, and withRoot replaces it before the comparison.
 */
#include "apps/quelbo/project/QuelboProjectStructure.h"
#include "apps/quelbo/project/QuelboProjectDetectors.h"
#include "apps/quelbo/project/QuelboProjectFiles.h"
#include "apps/quelbo/project/QuelboProjectWalk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrent>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// QStringLiteral accepts a string literal only, so the build has to define the macro as a quoted
// path.
const QString dataDir = QStringLiteral(QUELBO_TEST_DATA_DIR);

// Makes missing parent folders and replaces a file that is already there. The function returns
// void because ASSERT_TRUE needs that, and a failed assertion leaves this helper only: the calling
// test is marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // Without Hidden, entries whose names start with a dot would be missing from the copy.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The remainder starts with a slash: for from = "/d/uv" and source = "/d/uv/src/a.py" it
        // is "/src/a.py", which is appended to the target folder.
        const QString target = to + source.mid(from.size());
        if (QFileInfo(source).isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}

// Changes texts that start with "$ROOT", enters lists, and returns other values as they are. With
// the root /t/worktree, "$ROOT/../main" loses its first five characters, becomes
// /t/worktree/../main and is cleaned to /t/main.
QJsonValue withRoot(const QJsonValue &value, const QString &root)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (!text.startsWith(QStringLiteral("$ROOT")))
            return text;
        // Paths may lead out of the copied folder ("$ROOT/../main").
        return QDir::cleanPath(root + text.mid(5));
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue item : value.toArray())
            out.append(withRoot(item, root));
        return out;
    }
    return value;
}

// QJsonDocument takes an array or an object at the top, so the value is wrapped in an array.
// Comparing texts makes a failed check print both values in readable form.
QString text(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// The root's path is replaced wherever it occurs in a text, so the stored record doesn't depend on
// the name of the temporary folder.
QJsonValue withoutRoot(const QJsonValue &value, const QString &root)
{
    if (value.isString())
        return value.toString().replace(root, QStringLiteral("$ROOT"));
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue item : value.toArray())
            out.append(withoutRoot(item, root));
        return out;
    }
    return value;
}

// Each fixture is a folder under data/ copied to a temporary folder, plus
// what git cannot hold (git metadata, symbolic links, generated files) made
// here; its expected record is data/<name>.expected.json with "$ROOT" for
// the copied folder.
struct Fixture {
    // Used as the name of the data folder, of the copy and of the expected record, and as the
    // suffix of the test's name, for which GoogleTest allows letters, digits and underscores.
    const char *name;
    // Empty where the copied files are enough. It runs after the copy, so it may also rewrite
    // copied files, as setuptools_crlf does.
    std::function<void(const QString &root)> prepare;
};

const Fixture fixtures[] = {
    {"empty", nullptr},
    {"django", nullptr},
    {"fastapi_src", nullptr},
    {"poetry_lock",
     [](const QString &root) {
         // refs/heads stays empty: the branch name comes from the text in HEAD, not from a file
         // for the branch.
         QDir().mkpath(root + "/.git/refs/heads");
         writeFile(root + "/.git/HEAD", "ref: refs/heads/main\n");
     }},
    {"uv",
     [](const QString &root) {
         // A .env folder with pyvenv.cfg is an environment, not an environment file.
         writeFile(root + "/.env/pyvenv.cfg", "home = /usr/bin\n");
     }},
    {"pixi", nullptr},
    {"conda", nullptr},
    {"worktree",
     [](const QString &root) {
         // A linked worktree: .git is a file pointing into the main checkout.
         writeFile(root + "/../main/.git/worktrees/wt/HEAD", "0123456789abcdef0123456789abcdef01234567\n");
         // The path is relative to the folder that holds the .git file. It leads to the HEAD
         // written above, which has a bare commit hash instead of a branch, so this also covers a
         // detached head.
         writeFile(root + "/.git", "gitdir: ../main/.git/worktrees/wt\n");
     }},
    {"symlink_loop",
     [](const QString &root) {
         // A link back to the root, a link to a folder already walked, and a
         // link to a sibling whose name merely starts with the root's name.
         ASSERT_TRUE(QFile::link(root, root + "/pkg/loop"));
         ASSERT_TRUE(QFile::link(root + "/pkg", root + "/again"));
         writeFile(root + "2/outside.py", "print('not in the project')\n");
         writeFile(root + "2/test_outside.py", "import pytest\n");
         ASSERT_TRUE(QFile::link(root + "2", root + "/sibling"));
     }},
    {"setuptools_crlf",
     [](const QString &root) {
         // Written on Windows: every manifest line ends in CR LF.
         for (const char *name : {"setup.cfg", "requirements.txt", "pyproject.toml"}) {
             QFile file(root + "/" + name);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             // The file is opened without QIODevice::Text, so the bytes arrive as stored and each
             // line feed becomes CR LF.
             const QByteArray crlf = file.readAll().replace("\n", "\r\n");
             file.close();
             writeFile(root + "/" + name, crlf);
         }
     }},
    {"pep621_groups",
     [](const QString &root) {
         // A linked module is counted nowhere.
         ASSERT_TRUE(QFile::link("main.py", root + "/app/alias.py"));
     }},
    {"large",
     [](const QString &root) {
         // The numbers are padded to four digits, m0000.py to m1499.py, so that order by name is
         // also order by number. With the 600 test files below this makes 2100 generated files.
         for (int i = 0; i < 1500; ++i)
             writeFile(QString("%1/a/m%2.py").arg(root).arg(i, 4, 10, QLatin1Char('0')), "");
         for (int i = 0; i < 600; ++i)
             writeFile(QString("%1/b/test_%2.py").arg(root).arg(i, 4, 10, QLatin1Char('0')), "import pytest\n");
     }},
};

// Runs once for each fixture. The temporary folder belongs to the test object, so the copied tree
// is there for the whole test and is removed with it.
class ProjectScanFixture : public ::testing::TestWithParam<Fixture> {
protected:
    QString prepare()
    {
        const Fixture &f = GetParam();
        // The path is made canonical because the temporary folder may be reached through a link,
        // and the scan's paths are compared as text. The copy gets a folder of its own inside tmp,
        // which leaves room for the siblings some fixtures create, such as ../main or the root's
        // name with a 2 added; they are cleaned up together with it.
        const QString root = QFileInfo(tmp.path()).canonicalFilePath() + "/" + f.name;
        const QString source = dataDir + "/" + f.name;
        // A fixture without a data folder starts from an empty root and may fill it in its prepare
        // step.
        if (QFileInfo(source).isDir())
            copyTree(source, root);
        else
            QDir().mkpath(root);
        if (f.prepare)
            f.prepare(root);
        return root;
    }
    QTemporaryDir tmp;
};

} // namespace

TEST_P(ProjectScanFixture, MatchesTheExpectedRecordFieldByField)
{
    const QString root = prepare();
    const QJsonObject actual = QuelboProjectStructure::scan(root).toJson();
    const QString expectedPath = dataDir + "/" + GetParam().name + ".expected.json";

    // With this variable set, the record is rewritten from the scan just made and then compared
    // with that same scan, so such a run can't reveal a wrong result. The new record has to be
    // read by a person before it is kept.
    if (qEnvironmentVariableIsSet("QUELBO_WRITE_EXPECTED_SCANS")) {
        QJsonObject stored;
        for (auto it = actual.begin(); it != actual.end(); ++it)
            stored.insert(it.key(), withoutRoot(it.value(), root));
        writeFile(expectedPath, QJsonDocument(stored).toJson());
    }

    QFile file(expectedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << expectedPath.toStdString();
    const QJsonObject expected = QJsonDocument::fromJson(file.readAll()).object();
    // Text that isn't a JSON object also ends up as an empty object; stopping here reports that
    // once instead of as a mismatch in each field.
    ASSERT_FALSE(expected.isEmpty());
    // Both sets of keys are joined, so a field that exists on one side only is compared too. A key
    // present on both sides would otherwise be checked twice.
    QStringList keys = expected.keys() + actual.keys();
    keys.removeDuplicates();
    for (const QString &key : keys)
        EXPECT_EQ(text(withRoot(expected.value(key), root)), text(actual.value(key)))
            << GetParam().name << ": " << key.toStdString();
}

// The last argument names each test after its fixture, so a failure shows ".../uv" rather than the
// index ".../4".
INSTANTIATE_TEST_SUITE_P(Fixtures, ProjectScanFixture, ::testing::ValuesIn(fixtures),
                         [](const auto &info) { return std::string(info.param.name); });

// Starts from an empty folder, which each test fills through write(). Several tests change files
// and call scan() again, so they also rely on a scan reading the disk afresh.
class ProjectScanTest : public ::testing::Test {
protected:
    QString root() const { return QFileInfo(tmp.path()).canonicalFilePath(); }
    // Without content this makes an empty file, which is enough where the name alone decides.
    void write(const QString &relative, const QByteArray &content = {}) { writeFile(root() + "/" + relative, content); }
    QuelboProjectStructure scan() const { return QuelboProjectStructure::scan(root()); }
    QTemporaryDir tmp;
};

// A manifest is looked up as a file, so a folder of the same name neither sets its path nor points
// to a dependency tool.
TEST_F(ProjectScanTest, ManifestNamesThatAreFoldersCountAsAbsent)
{
    QDir().mkpath(root() + "/pyproject.toml");
    QDir().mkpath(root() + "/requirements.txt");
    const auto s = scan();
    EXPECT_FALSE(s.pyprojectPath.has_value());
    EXPECT_FALSE(s.requirementsPath.has_value());
    EXPECT_EQ(s.dependencyToolName, "Not detected");
}

TEST_F(ProjectScanTest, LockFileAndDependencyTool)
{
    // lock is null where no lock file may be found; tool and source are the two texts shown for
    // the dependency tool.
    struct Case {
        QList<std::pair<const char *, const char *>> files;
        const char *lock;
        const char *tool;
        const char *source;
    };
    // Several cases hold competing files to fix the order: uv.lock wins over poetry.lock and
    // [tool.poetry], [tool.pdm] over [project], setup.py over setup.cfg. Of two pylock files the
    // first by name is taken, and pylock.x.y.toml, with a further dot in its middle part, is no
    // lock file. [project.optional-dependencies] without [project] doesn't make PEP 621.
    const Case cases[] = {
        {{{"Pipfile", "[packages]\nrequests = \"*\"\n"}}, "Pipfile", "Pipenv", "Pipfile"},
        {{{"requirements.lock", ""}, {"pyproject.toml", "[tool.rye.dev]\n"}}, "requirements.lock", "Rye", "[tool.rye] + requirements.lock"},
        {{{"requirements-dev.lock", ""}}, "requirements-dev.lock", "pip", "requirements-dev.lock"},
        {{{"uv.lock", ""}, {"poetry.lock", ""}, {"pyproject.toml", "[tool.poetry]\n"}}, "uv.lock", "uv", "uv.lock"},
        {{{"pylock.b.toml", ""}, {"pylock.a.toml", ""}, {"pylock.x.y.toml", ""}}, "pylock.a.toml", "pip", "pylock.a.toml"},
        {{{"pylock.x.y.toml", ""}, {"setup.cfg", "[metadata]\n"}}, nullptr, "setuptools", "setup.cfg"},
        {{{"pyproject.toml", "[build-system]\n[tool.black]\n"}}, nullptr, "pyproject", "pyproject.toml"},
        {{{"pyproject.toml", "[project.optional-dependencies]\n"}}, nullptr, "pyproject", "pyproject.toml"},
        {{{"pyproject.toml", "[project]\n"}}, nullptr, "PEP 621", "[project]"},
        {{{"pyproject.toml", "[tool.pdm.dev-dependencies]\n[project]\n"}}, nullptr, "PDM", "[tool.pdm]"},
        {{{"setup.py", ""}, {"setup.cfg", ""}}, nullptr, "setuptools", "setup.py"},
        {{{"requirements/base.txt", "x\n"}}, nullptr, "pip", "requirements files"},
        {{{"conda.yaml", ""}}, nullptr, "Conda", "conda.yaml"},
    };
    for (const auto &c : cases) {
        // A new folder for each case keeps the files of one case from deciding the next.
        QTemporaryDir dir;
        const QString r = QFileInfo(dir.path()).canonicalFilePath();
        for (const auto &[name, content] : c.files)
            writeFile(r + "/" + name, content);
        const auto s = QuelboProjectStructure::scan(r);
        const QString label = QString::fromLatin1(c.files.first().first);
        EXPECT_EQ(s.lockfilePath, c.lock ? std::optional<QString>(r + "/" + c.lock) : std::nullopt) << label.toStdString();
        EXPECT_EQ(s.dependencyToolName, c.tool) << label.toStdString();
        EXPECT_EQ(s.dependencyToolSource, QString(c.source)) << label.toStdString();
    }
}

// A manifest that exists but yields no dependency doesn't end the search; the next one is asked.
// An empty list is the answer when none of them declares anything.
TEST_F(ProjectScanTest, DeclaredDependenciesComeFromTheFirstManifestThatDeclaresSome)
{
    struct Case {
        const char *name;
        QList<std::pair<const char *, QByteArray>> files;
        QStringList dependencies;
    };
    const QByteArray pyprojectDeps = "[project]\ndependencies = [\"flask\"]\n";
    const QByteArray toolsOnly = "[build-system]\nrequires = [\"setuptools\"]\n[tool.black]\nline-length = 100\n";
    const QByteArray setupCfg = "[options]\ninstall_requires =\n    click\n";
    // A requirements.txt that isn't valid UTF-8 counts as declaring nothing. Lines with -e and -r
    // declare nothing either, and the included file is not followed: pytest from
    // requirements/dev.txt doesn't appear, click from setup.cfg does. Entries under [dev-packages]
    // are left out as well, so the search goes on to pixi.toml.
    const Case cases[] = {
        {"empty requirements.txt", {{"requirements.txt", ""}, {"pyproject.toml", pyprojectDeps}}, {"flask"}},
        {"unreadable requirements.txt", {{"requirements.txt", "\xff\xfe not utf-8"}, {"pyproject.toml", pyprojectDeps}}, {"flask"}},
        {"requirements.txt of includes only",
         {{"requirements.txt", "-e .\n-r requirements/dev.txt\n"}, {"requirements/dev.txt", "pytest\n"}, {"setup.cfg", setupCfg}},
         {"click"}},
        {"pyproject with tool tables only", {{"pyproject.toml", toolsOnly}, {"setup.cfg", setupCfg}}, {"click"}},
        {"pyproject with tool tables only, setup.py",
         {{"pyproject.toml", toolsOnly}, {"setup.py", "setup(install_requires=['rich'])\n"}}, {"rich"}},
        {"empty Pipfile packages, pixi", {{"Pipfile", "[packages]\n[dev-packages]\npytest = \"*\"\n"},
                                          {"pixi.toml", "[dependencies]\nnumpy = \"*\"\n"}}, {"numpy"}},
        {"requirements.txt declares", {{"requirements.txt", "requests\n"}, {"pyproject.toml", pyprojectDeps}}, {"requests"}},
        // Other requirement files stand in only when neither requirements.txt
        // nor pyproject.toml exists.
        {"requirement files alone", {{"requirements/base.txt", "httpx\n"}, {"setup.cfg", setupCfg}}, {"httpx"}},
        {"nothing declares", {{"requirements.txt", "-e .\n"}, {"pyproject.toml", toolsOnly}}, {}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString r = QFileInfo(dir.path()).canonicalFilePath();
        for (const auto &[name, content] : c.files)
            writeFile(r + "/" + name, content);
        EXPECT_EQ(QuelboProjectStructure::scan(r).declaredDependencies, c.dependencies) << c.name;
        // The detector called on its own has to give the same list as the scan.
        EXPECT_EQ(QuelboProjectDetectors::detectDeclaredDependencies(r), c.dependencies) << c.name;
    }
}

TEST_F(ProjectScanTest, OnlyRegularFilesInsideTheProjectAreRead)
{
    // Outside the project: a manifest that declares a dependency.
    QTemporaryDir outside;
    writeFile(outside.path() + "/requirements.txt", "outside-dependency\n");
    writeFile(outside.path() + "/app.py", "import flask\n");

    // Each of these, under a manifest's name, counts as unreadable: a FIFO
    // nobody writes to, an endless device, a link out of the project, a file
    // over the size limit. None of them may stall the scan.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root() + "/requirements.txt").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", root() + "/pyproject.toml"));
    ASSERT_TRUE(QFile::link(outside.path() + "/requirements.txt", root() + "/setup.cfg"));
    ASSERT_TRUE(QFile::link(outside.path() + "/app.py", root() + "/app.py"));
    {
        // The inner block closes the file before the scan starts. resize sets the length to one
        // byte over the limit without any content being written.
        QFile big(root() + "/Pipfile");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(QuelboProjectFiles::readLimitBytes + 1));
    }
    // The one manifest here that can be read. Getting numpy back shows that the others neither
    // ended the search nor added the dependency from outside.
    write("pixi.toml", "[dependencies]\nnumpy = \"*\"\n");

    const auto s = scan();
    EXPECT_EQ(s.declaredDependencies, QStringList({"numpy"}));
    EXPECT_EQ(s.pyprojectPath, root() + "/pyproject.toml");  // present, though unreadable
    EXPECT_EQ(s.buildBackendName, "Not declared");
    // app.py leads to a file outside that imports flask, and that import must not be seen.
    EXPECT_TRUE(s.frameworkNames.isEmpty());

    // Outside a scan the reader still refuses what is not a regular file.
    EXPECT_FALSE(QuelboProjectFiles::readText(root() + "/requirements.txt"));
    EXPECT_FALSE(QuelboProjectFiles::readText(QStringLiteral("/dev/zero")));
    // Called directly, the reader is given no project root to keep to, so it follows the link out
    // of the folder: what it finds there is a regular file.
    EXPECT_EQ(QuelboProjectFiles::readText(root() + "/setup.cfg"), QString("outside-dependency\n"));
}

// Two real files and two links to them. The links add nothing to any of the three counts, although
// test_alias.py has the name of a test file.
TEST_F(ProjectScanTest, LinkedPythonFilesCountNowhere)
{
    write("real.py");
    write("pkg/mod.py");
    ASSERT_TRUE(QFile::link(root() + "/real.py", root() + "/alias.py"));
    ASSERT_TRUE(QFile::link(root() + "/pkg/mod.py", root() + "/pkg/test_alias.py"));
    const auto s = scan();
    EXPECT_EQ(s.topLevelPythonFileCount, 1);
    EXPECT_EQ(s.pythonFileCount, 2);
    EXPECT_EQ(s.testFileCount, 0);
}

TEST_F(ProjectScanTest, RequiredPython)
{
    // Both places name a version, and [project] wins. Once it is gone, Poetry's caret is written
    // out as a range: "^3.10" allows everything below the next major version, which gives
    // ">=3.10,<4.0".
    write("pyproject.toml", "[project]\nrequires-python = \">=3.11\"\n[tool.poetry.dependencies]\npython = \"^3.10\"\n");
    EXPECT_EQ(scan().requiredPythonVersion, QString(">=3.11"));
    write("pyproject.toml", "[tool.poetry.dependencies]\npython = \"^3.10\"\n");
    EXPECT_EQ(scan().requiredPythonVersion, QString(">=3.10,<4.0"));
    QFile::remove(root() + "/pyproject.toml");
    // A readable setup.py without python_requires ends the search.
    write("setup.py", "setup(name='x')\n");
    write("Pipfile", "[requires]\npython_version = \"3.11\"\n");
    EXPECT_FALSE(scan().requiredPythonVersion.has_value());
    // With setup.py out of the way the search gets as far as the Pipfile.
    QFile::remove(root() + "/setup.py");
    EXPECT_EQ(scan().requiredPythonVersion, QString("3.11"));
}

// The files share the tools between them so that each lookup has to find its own section.
// setup.cfg spells pytest's section "tool:pytest", a per-package mypy section counts without a
// plain [mypy], and basedpyright counts as pyright. For coverage, the section in tox.ini wins over
// the one in pyproject.toml. tox is listed although tox.ini has no section for tox itself.
TEST_F(ProjectScanTest, ToolConfigurationFiles)
{
    write("tox.ini", "[isort]\nprofile = black\n[coverage:report]\n");
    write("setup.cfg", "[tool:pytest]\n[mypy-package.*]\n");
    write("pyproject.toml", "[tool.basedpyright]\n[tool.coverage.run]\n");
    const auto s = scan();
    EXPECT_EQ(s.pytestConfigPath, root() + "/setup.cfg");
    EXPECT_EQ(s.mypyConfigPath, root() + "/setup.cfg");
    EXPECT_EQ(s.isortConfigPath, root() + "/tox.ini");
    EXPECT_EQ(s.coverageConfigPath, root() + "/tox.ini");
    EXPECT_EQ(s.pyrightConfigPath, root() + "/pyproject.toml");
    EXPECT_FALSE(s.blackConfigPath.has_value());
    EXPECT_EQ(s.testFrameworkNames, QStringList({"pytest", "tox"}));
}

TEST_F(ProjectScanTest, TopLevelFilesAndEntryPoint)
{
    // The suffix is compared with its case, so Main.PY is no Python file here. That leaves
    // hello.py as the single one at the top, which makes it the entry point; as soon as other.py
    // joins it, neither is chosen.
    write("Main.PY");
    write("hello.py");
    auto s = scan();
    EXPECT_EQ(s.topLevelPythonFileCount, 1);
    EXPECT_EQ(s.entryPointPath, root() + "/hello.py");
    write("other.py");
    s = scan();
    EXPECT_EQ(s.topLevelPythonFileCount, 2);
    EXPECT_FALSE(s.entryPointPath.has_value());
    // A tests package is neither a package nor searched for an entry point.
    write("tests/__init__.py");
    write("tests/main.py");
    s = scan();
    EXPECT_FALSE(s.entryPointPath.has_value());
    EXPECT_TRUE(s.packageNames.isEmpty());
    // A __main__.py in a package under src is found even with two loose files at the top. Below,
    // manage.py comes before both main.py and this one.
    write("src/app/__main__.py");
    EXPECT_EQ(scan().entryPointPath, root() + "/src/app/__main__.py");
    write("manage.py");
    write("main.py");
    EXPECT_EQ(scan().entryPointPath, root() + "/manage.py");
}

TEST_F(ProjectScanTest, Frameworks)
{
    struct Case { const char *requirements; const char *appPy; QStringList frameworks; };
    // Names are matched whole and without regard to case: "FLASK==3" counts, "Flask-Login"
    // doesn't. Imports in app.py count like requirements. The result has an order of its own:
    // click stands before typer in the file, but Typer CLI comes first.
    const Case cases[] = {
        {"FLASK==3\n", "", {"Flask"}},
        {"Flask-Login\n", "", {}},
        {"jupyter_client\nnotebook\n", "", {"Jupyter"}},
        {"", "import flask\nimport dash\n", {"Flask", "Dash"}},
        {"click\ntyper\n", "", {"Typer CLI", "Click CLI"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString r = QFileInfo(dir.path()).canonicalFilePath();
        writeFile(r + "/requirements.txt", c.requirements);
        writeFile(r + "/app.py", c.appPy);
        EXPECT_EQ(QuelboProjectStructure::scan(r).frameworkNames, c.frameworks) << c.requirements << c.appPy;
    }
    // A file called manage.py is not enough for a framework; what it contains has to point to one.
    write("manage.py", "print('no settings module here')\n");
    EXPECT_TRUE(scan().frameworkNames.isEmpty());
}

// serve is declared in three places and listed once, where it appears first: [project.scripts],
// then Poetry's table, then setup.cfg. notscript starts at the margin, so it is a new key of the
// section and not a further line of console_scripts.
TEST_F(ProjectScanTest, ManifestScriptsAreListedOnceAtTheirFirstPlace)
{
    write("pyproject.toml", "[project.scripts]\nserve = \"a:b\"\n[tool.poetry.scripts]\nserve = \"a:b\"\nadmin = \"a:c\"\n");
    write("setup.cfg", "[options.entry_points]\nconsole_scripts =\n    tool = a:main\n    serve = a:b\nnotscript = x:y\n");
    EXPECT_EQ(scan().manifestScriptNames, QStringList({"serve", "admin", "tool"}));
}

TEST_F(ProjectScanTest, GitHeads)
{
    struct Case { const char *head; std::optional<QString> branch; };
    // Comment lines, blank lines and trailing spaces are skipped, and a branch keeps the slash in
    // its name. A full hash is shortened to seven digits, six digits are not taken for a hash, and
    // a tag reference gives no branch.
    const Case cases[] = {{"ref: refs/heads/main\n", QString("main")},
                          {"# note\n\nref: refs/heads/feature/x \n", QString("feature/x")},
                          {"0123456789abcdef0123456789abcdef01234567\n", QString("Detached 0123456")},
                          {"abcdef\n", std::nullopt},
                          {"ref: refs/tags/v1\n", std::nullopt}};
    for (const auto &c : cases) {
        write(".git/HEAD", c.head);
        EXPECT_EQ(QuelboProjectDetectors::detectGitBranch(root() + "/.git"), c.branch) << c.head;
    }
    // The folder has to go first, since no file can be written under a name that a folder holds.
    QDir(root() + "/.git").removeRecursively();
    // A gitdir line without a path leaves the .git file itself as the answer. An absolute path is
    // cleaned and returned even though nothing exists there.
    write(".git", "gitdir:   \n");
    EXPECT_EQ(QuelboProjectDetectors::detectGitPath(root()), root() + "/.git");
    write(".git", "gitdir: /abs/./repo/.git\n");
    EXPECT_EQ(QuelboProjectDetectors::detectGitPath(root()), QString("/abs/repo/.git"));
}

// The hint pairs the version with the name of the file it came from. The test adds files from the
// weakest to the strongest, so each new one has to take over: runtime.txt, .tool-versions,
// .python-version.
TEST_F(ProjectScanTest, PythonVersionHintPrecedence)
{
    write("runtime.txt", "python-3.11.4\n");
    // A file that holds only a comment gives no version and lets the search go on to the next
    // file.
    write(".python-version", "# pinned below\n");
    auto hint = QuelboProjectDetectors::detectPythonVersionHint(root());
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->first, "3.11.4");
    EXPECT_EQ(hint->second, "runtime.txt");
    // Of several versions on the line the first one is taken.
    write(".tool-versions", "nodejs 20\npython 3.11.7 3.10.13\n");
    hint = QuelboProjectDetectors::detectPythonVersionHint(root());
    EXPECT_EQ(hint->first, "3.11.7");
    EXPECT_EQ(hint->second, ".tool-versions");
    write(".python-version", "3.12\n");
    EXPECT_EQ(QuelboProjectDetectors::detectPythonVersionHint(root())->second, ".python-version");

    QTemporaryDir other;
    // Python is listed here without a version, which is no hint.
    writeFile(other.path() + "/environment.yml", "dependencies:\n  - python\n");
    EXPECT_FALSE(QuelboProjectDetectors::detectPythonVersionHint(other.path()).has_value());
}

// Six Python files count: the two test_ files, b_test.py, b.py, a/test/x.py and
// htmlcov/counted.py. upper.PY does not, because of its suffix. Four of them are tests: three by
// name, and x.py because it lies in a folder called test.
TEST_F(ProjectScanTest, WalkCountsAndSkippedFolders)
{
    write("tests/test_a.py");
    write("pkg/test_b.py");
    write("pkg/b_test.py");
    write("pkg/b.py");
    write("a/test/x.py");
    write("nb/one.ipynb");
    write("upper.PY");
    // The file in each of these would raise both the Python and the test count. node/.hidden shows
    // that a hidden folder is skipped below the top level too.
    for (const char *skipped : {".venv", "venv", "build", "dist", "__pycache__", "node/.hidden"})
        write(QString(skipped) + "/skip_test.py");
    write("htmlcov/counted.py");
    const auto counts = QuelboProjectWalk::countProjectFiles(root());
    EXPECT_EQ(counts.pythonFiles, 6);
    EXPECT_EQ(counts.testFiles, 4);
    EXPECT_EQ(counts.notebooks, 1);
    EXPECT_FALSE(counts.limitReached);
}

TEST_F(ProjectScanTest, TestImportsReadAtMostFiftyTestFiles)
{
    // Files sort by name, so the 51st file (the only one importing unittest)
    // is never read.
    for (int i = 0; i < 60; ++i)
        write(QString("tests/test_%1.py").arg(i, 2, 10, QLatin1Char('0')), i == 50 ? "import unittest\n" : "x = 1\n");
    EXPECT_TRUE(QuelboProjectWalk::testFrameworkImports(root()).isEmpty());
    // test_49.py is the fiftieth file and so the last one read. Its text has no import statement:
    // the mention of unittest.TestCase and pytest.mark is enough.
    write("tests/test_49.py", "unittest.TestCase\npytest.mark\n");
    EXPECT_EQ(QuelboProjectWalk::testFrameworkImports(root()), QSet<QString>({"pytest", "unittest"}));
}

// The import check reads the tests folder first, then walks at most the
// file count's bound of entries of the rest: a test file past a wide data
// folder is found only in the tests folder.
TEST_F(ProjectScanTest, TestImportsReadTheTestsFolderFirstAndBoundTheRestOfTheWalk)
{
    const QString data = root() + "/data";
    QDir().mkpath(data);
    // The loop includes the limit and so writes one file more than the walk may visit. data sorts
    // before tests and zz, so a walk from the root uses up its bound before it reaches either.
    for (int i = 0; i <= QuelboProjectWalk::fileScanLimit; ++i)
        writeFile(QString("%1/row%2.csv").arg(data).arg(i, 5, 10, QLatin1Char('0')), {});
    write("zz/test_late.py", "import unittest\n");
    write("tests/test_api.py", "import pytest\n");
    // Given the tests folder, pytest is found there, but unittest in zz stays out of reach.
    // Without it, as in the next line, the walk finds neither.
    EXPECT_EQ(QuelboProjectWalk::testFrameworkImports(root(), root() + "/tests"), QSet<QString>({"pytest"}));
    EXPECT_TRUE(QuelboProjectWalk::testFrameworkImports(root()).isEmpty());
    // The whole scan finds the tests folder and reads it.
    EXPECT_EQ(QuelboProjectStructure::scan(root()).testFrameworkNames, QStringList({"pytest"}));
}

// src/tests is accepted while it is the only one; a tests folder at the root takes its place as
// soon as it exists.
TEST_F(ProjectScanTest, TestsFolderAtTheRootComesFirst)
{
    QDir().mkpath(root() + "/src/tests");
    EXPECT_EQ(QuelboProjectDetectors::detectTestsDirectory(root(), root() + "/src"), root() + "/src/tests");
    QDir().mkpath(root() + "/tests");
    EXPECT_EQ(QuelboProjectDetectors::detectTestsDirectory(root(), root() + "/src"), root() + "/tests");
}

TEST_F(ProjectScanTest, LookupsAndPackageDirValues)
{
    QDir().mkpath(root() + "/lib");
    write("file.txt");
    // A lookup checks the kind of entry as well as the name: a folder is not found as a file, nor
    // a file as a folder.
    EXPECT_FALSE(QuelboProjectFiles::fileLookup(root(), "lib").has_value());
    EXPECT_FALSE(QuelboProjectFiles::directoryLookup(root(), "file.txt").has_value());
    // Spaces around the value are trimmed. A blank value, the root itself and a folder that
    // doesn't exist give no source folder.
    EXPECT_EQ(QuelboProjectDetectors::sourceDirectory(" lib ", root()), root() + "/lib");
    for (const char *value : {".", "   ", "missing"})
        EXPECT_FALSE(QuelboProjectDetectors::sourceDirectory(value, root()).has_value()) << value;
    write("pyproject.toml", "[tool.setuptools]\npackage-dir = {\"\" = \".\"}\n");
    EXPECT_FALSE(scan().sourcePath.has_value());
    // An environment table of Hatch that defines no scripts doesn't make Hatch a task runner.
    write("pyproject.toml", "[tool.setuptools]\npackage-dir = {\"\" = \"lib\"}\n[tool.hatch.envs.default]\n");
    const auto s = scan();
    EXPECT_EQ(s.sourcePath, root() + "/lib");
    EXPECT_TRUE(s.taskRunnerNames.isEmpty());
}

// The file passed in comes first, then those at the root by name, then those in the requirements
// folder. requirements_dev.txt, with an underscore, and notes.md are left out.
TEST_F(ProjectScanTest, RequirementFileDiscovery)
{
    for (const char *name : {"requirements.txt", "requirements-dev.txt", "dev-requirements.in", "requirements_dev.txt",
                             "requirements/base.txt", "requirements/notes.md"})
        write(name);
    EXPECT_EQ(QuelboProjectDetectors::detectRequirementFiles(root(), root() + "/requirements.txt"),
              QStringList({root() + "/requirements.txt", root() + "/dev-requirements.in", root() + "/requirements-dev.txt",
                           root() + "/requirements/base.txt"}));
}

// Eight scans of one folder run on the thread pool and have to equal a scan made alone beforehand;
// state shared between scans could make them differ. blockingMapped returns when all of them are
// done.
TEST_F(ProjectScanTest, ConcurrentScansAgree)
{
    write("pyproject.toml", "[project]\ndependencies = [\"fastapi\"]\n");
    write("src/api/__init__.py");
    write("src/api/main.py", "from fastapi import FastAPI\n");
    const auto expected = scan();
    QList<QString> roots(8, root());
    const QList<QuelboProjectStructure> results =
        QtConcurrent::blockingMapped(roots, [](const QString &r) { return QuelboProjectStructure::scan(r); });
    for (const auto &r : results)
        EXPECT_EQ(r, expected);
}
