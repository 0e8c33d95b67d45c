/*
 * Exercises two JSON documents: the configuration file a project folder carries and the workspace
 * document that stores a QuelboProject record. Most configuration tests start from one valid text,
 * change a value in it and check whether reading succeeds and which error comes back. A result
 * holds either a value or an error, so has_value() is checked before a test relies on what is
 * inside. The workspace tests run on the TempHomeTest fixture and write real files, because what
 * matters there is what remains on disk after a failed load followed by a save.
 */
#include "apps/quelbo/project/QuelboProject.h"
#include "apps/quelbo/project/QuelboProjectConfiguration.h"
#include "apps/quelbo/project/QuelboProjectWorkspaceDocument.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The two run configurations differ in shape: the first names a script and works at the root, the
// second names a module and works in src. languageServer is false while a default project has the
// language server on, so a value copied from here can be told from an untouched one.
const char *validConfig = R"({
  "schemaVersion": 1,
  "project": {"id": "demo", "name": "Demo", "python": {"requires": ">=3.11", "environment": ".venv"},
              "sourceRoots": ["src"], "testRoots": ["tests"]},
  "runConfigurations": [
    {"id": "serve", "name": "Serve", "script": "src/app.py", "workingDirectory": ".", "arguments": ["--port", "8000"]},
    {"id": "mod", "name": "Module", "module": "pkg.cli", "workingDirectory": "src", "arguments": []}
  ],
  "tools": {"languageServer": false}
})";

// Text that does not parse gives an empty object instead of a failure, so a typo in a test's
// literal shows up later as missing keys.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// An undefined value removes the key, which is how the tests produce a file with a key missing; a
// null value would be written as null. The path can step through objects only: an array on the way
// would be replaced by an object, so single run configurations can't be changed this way.
QByteArray withChange(const char *path, const QJsonValue &value)
{
    // Sets a value at a dotted path inside the valid configuration.
    QJsonObject root = parse(validConfig);
    const QStringList parts = QString::fromLatin1(path).split('.');
    // A nested QJsonObject is a copy, so changing it leaves its parent as it was. Each level
    // therefore edits its own copy and returns it for the level above to insert. For
    // "project.python.requires" the calls run with i = 0, 1, 2; the last one changes requires, and
    // the returns put python and then project back. It is a std::function so that the lambda can
    // call itself by name.
    std::function<QJsonObject(QJsonObject, int)> set = [&](QJsonObject o, int i) {
        if (i == parts.size() - 1) {
            if (value.isUndefined())
                o.remove(parts[i]);
            else
                o.insert(parts[i], value);
        } else {
            o.insert(parts[i], set(o.value(parts[i]).toObject(), i + 1));
        }
        return o;
    };
    return QJsonDocument(set(root, 0)).toJson();
}

} // namespace

TEST(ProjectConfiguration, ValidFileDecodes)
{
    const auto config = QuelboProjectConfiguration::read(validConfig);
    // ASSERT stops the test here; the lines below dereference config, which is undefined behaviour
    // without a value.
    ASSERT_TRUE(config.has_value()) << config.error().errorDescription().toStdString();
    EXPECT_FALSE(config->tools.languageServer);
    EXPECT_EQ(config->project.python.requires_, QString(">=3.11"));
    ASSERT_EQ(config->runConfigurations.size(), 2);
    // A key that is absent from the file becomes an empty optional, not an empty text, so script
    // and module can be told apart by presence.
    EXPECT_FALSE(config->runConfigurations[1].script.has_value());
    EXPECT_EQ(config->runConfigurations[1].module, QString("pkg.cli"));
}

// The tested versions up to 1, even 0 and -1, are read like the current one. Version 2 is refused
// with an error that carries the number, and the message shows it.
TEST(ProjectConfiguration, SchemaVersions)
{
    for (int version : {-1, 0, 1})
        EXPECT_TRUE(QuelboProjectConfiguration::read(withChange("schemaVersion", version)).has_value()) << version;
    const auto two = QuelboProjectConfiguration::read(withChange("schemaVersion", 2));
    ASSERT_FALSE(two.has_value());
    EXPECT_EQ(two.error(), QuelboProjectConfigurationError::unsupportedSchema(2));
    EXPECT_EQ(two.error().errorDescription(),
              "This project uses Quelbo project schema version 2, which this version of Quelbo does not support.");
}

TEST(ProjectConfiguration, MissingRequiredKeysFailToDecode)
{
    // One whole section, two single values at different depths and two lists. An absent list is an
    // error too; it isn't read as an empty one.
    const char *removed[] = {"tools", "tools.languageServer", "project.python.environment", "project.sourceRoots",
                             "runConfigurations"};
    for (const char *path : removed) {
        const auto config = QuelboProjectConfiguration::read(withChange(path, QJsonValue::Undefined));
        ASSERT_FALSE(config.has_value()) << path;
        EXPECT_EQ(config.error().kind, QuelboProjectConfigurationError::Kind::undecodable) << path;
    }
    // Unlike the keys above, the Python requirement may be left out.
    EXPECT_TRUE(QuelboProjectConfiguration::read(withChange("project.python.requires", QJsonValue::Undefined)));
    EXPECT_FALSE(QuelboProjectConfiguration::read("{not json"));

    // withChange can't reach into the array, so the keys of a run configuration are tested on its
    // own decoder, each removed from a fresh copy of a valid entry.
    QJsonObject run = parse(validConfig).value("runConfigurations").toArray()[0].toObject();
    for (const char *key : {"workingDirectory", "arguments"}) {
        QJsonObject broken = run;
        broken.remove(key);
        EXPECT_FALSE(QuelboProjectConfiguration::RunConfiguration::fromJson(broken).has_value()) << key;
    }
}

// The rule looks at whole path components. A ".." component is refused wherever it stands, even in
// "src/../lib", which would stay inside the root, while "a..b" and "..hidden" merely contain dots
// and pass. Doubled slashes pass; an empty path, a leading slash and a leading "~/" do not.
TEST(ProjectConfiguration, RelativePathRule)
{
    struct Case { const char *path; bool ok; };
    const Case cases[] = {{"src", true},        {"a..b/c", true},   {"..hidden", true}, {".", true},
                          {"a//b", true},       {"", false},        {"/abs", false},    {"~/x", false},
                          {"../shared", false}, {"src/../lib", false}, {"src/..", false}};
    for (const auto &c : cases) {
        const auto r = QuelboProjectConfiguration::validateRelativePath(c.path);
        EXPECT_EQ(r.has_value(), c.ok) << c.path;
        if (!c.ok) {
            // The error keeps the path as it was written. For the empty path the message therefore
            // ends right after the colon and the space.
            EXPECT_EQ(r.error(), QuelboProjectConfigurationError::invalidRelativePath(c.path));
            EXPECT_EQ(r.error().errorDescription(),
                      QString("The project configuration contains an invalid relative path: ") + c.path);
        }
    }
}

// Bad paths stand both in sourceRoots and in the first run configuration, but one error is
// returned. It has to be the earliest: source roots are checked before run configurations, and a
// list is checked from its start, where "ok" passes and "/first" is the first to fail.
TEST(ProjectConfiguration, FirstBadPathInCheckingOrderIsReported)
{
    QJsonObject root = parse(validConfig);
    QJsonObject project = root.value("project").toObject();
    project.insert("sourceRoots", QJsonArray{"ok", "/first", "~second"});
    // The objects and arrays taken out above are copies, so each changed one has to be put back
    // into its holder, or root would still be the valid configuration.
    root.insert("project", project);
    QJsonArray runs = root.value("runConfigurations").toArray();
    QJsonObject run = runs[0].toObject();
    run.insert("workingDirectory", "../wd");
    runs[0] = run;
    root.insert("runConfigurations", runs);
    const auto config = QuelboProjectConfiguration::read(QJsonDocument(root).toJson());
    ASSERT_FALSE(config.has_value());
    EXPECT_EQ(config.error().path, "/first");
}

// The test never creates the root, so resolving has to work for paths that are not on disk. A "."
// component inside a path is dropped, and "." alone gives the root itself.
TEST(ProjectConfiguration, ResolvingAgainstTheRoot)
{
    const QString root = "/home/u/proj";
    EXPECT_EQ(QuelboProjectConfiguration::resolveConfigurationPath(".", root), QString(root));
    EXPECT_EQ(QuelboProjectConfiguration::resolveConfigurationPath("src/./app.py", root), QString(root + "/src/app.py"));
    // Only "." names the root; "./" passes the rule but does not end up inside.
    const auto dotSlash = QuelboProjectConfiguration::resolveConfigurationPath("./", root);
    ASSERT_FALSE(dotSlash.has_value());
    EXPECT_EQ(dotSlash.error().path, "./");

    // The file's run configurations hold no environment variables. They are carried over from the
    // existing run configuration when one is passed, and start empty when std::nullopt is passed,
    // as for fresh below.
    QuelboRunConfiguration existing;
    existing.id = "serve";
    existing.environmentVariables = {{"TOKEN", "x"}};
    const auto config = QuelboProjectConfiguration::read(validConfig);
    const auto run = QuelboProjectConfiguration::runConfiguration(config->runConfigurations[0], existing, root);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->scriptPath, QString(root + "/src/app.py"));
    // The relative path is kept next to the absolute one, in the form the file gave it.
    EXPECT_EQ(run->scriptRelativePath, QString("src/app.py"));
    EXPECT_EQ(run->workingDirectoryPath, QString(root));
    EXPECT_EQ(run->arguments, QStringList({"--port", "8000"}));
    EXPECT_EQ(run->environmentVariables.value("TOKEN"), "x");
    const auto fresh = QuelboProjectConfiguration::runConfiguration(config->runConfigurations[1], std::nullopt, root);
    EXPECT_TRUE(fresh->environmentVariables.isEmpty());
    EXPECT_EQ(fresh->workingDirectoryPath, QString(root + "/src"));
}

// Whether a path is inside the project is decided by where its links lead, not by its text alone.
TEST(ProjectConfiguration, LinksOutOfTheProjectAreNotInsideIt)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/proj";
    QDir().mkpath(root + "/real");
    // The sibling's path begins with the full text of the root's path, so a prefix comparison that
    // ignored the separator would take proj2 for a part of proj.
    QDir().mkpath(dir.path() + "/proj2");
    // QFile::link takes the target first and the name of the new link second.
    ASSERT_TRUE(QFile::link(dir.path() + "/proj2", root + "/escape"));
    ASSERT_TRUE(QFile::link(root + "/real", root + "/alias"));
    EXPECT_FALSE(QuelboProjectConfiguration::resolveConfigurationPath("escape", root).has_value());
    EXPECT_FALSE(QuelboProjectConfiguration::resolveConfigurationPath("escape/new.py", root).has_value());
    // new.py doesn't exist, so the check has to follow the part of the path that does, here alias.
    // The result keeps the link's name: it is alias/new.py and not real/new.py.
    EXPECT_EQ(QuelboProjectConfiguration::resolveConfigurationPath("alias/new.py", root), QString(root + "/alias/new.py"));
    // A root reached through a link still contains its own files.
    ASSERT_TRUE(QFile::link(root, dir.path() + "/linked"));
    EXPECT_EQ(QuelboProjectConfiguration::resolveConfigurationPath("real", dir.path() + "/linked"),
              QString(dir.path() + "/linked/real"));
}

// apply() changes the project in place, entry by entry, and does not undo anything on an error.
// Here serve replaces index 1, mod is appended at index 2, "./" fails and late is not reached,
// which leaves three run configurations.
TEST(ProjectConfiguration, ApplyingReplacesByIdentifierAndStopsAtAnEntryOutsideTheRoot)
{
    QuelboProject project;
    // The initialisers go by position, so a field added in the middle of QuelboRunConfiguration
    // would shift them. The environment variables come last.
    QuelboRunConfiguration keep{"keep", "Keep", std::nullopt, std::nullopt, "m", std::nullopt, {}, {}};
    QuelboRunConfiguration serve{"serve", "Old", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, {{"K", "v"}}};
    project.runConfigurations = {keep, serve};
    auto config = QuelboProjectConfiguration::read(validConfig);
    ASSERT_TRUE(config.has_value());
    // A third entry whose working directory passes the rule but is the root
    // itself; a fourth that is never reached.
    config->runConfigurations.append({"bad", "Bad", std::nullopt, std::nullopt, "./", {}});
    config->runConfigurations.append({"late", "Late", std::nullopt, std::nullopt, ".", {}});
    const auto applied = config->apply(project, "/home/u/proj");
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().path, "./");
    // The tools section has taken effect although the call failed at a run configuration: a new
    // project starts with true here.
    EXPECT_FALSE(project.languageServerEnabled);
    ASSERT_EQ(project.runConfigurations.size(), 3);
    EXPECT_EQ(project.runConfigurations[0], keep);
    // The replaced entry takes its name from the file but keeps the environment variable it had
    // before.
    EXPECT_EQ(project.runConfigurations[1].name, "Serve");
    EXPECT_EQ(project.runConfigurations[1].environmentVariables.value("K"), "v");
    EXPECT_EQ(project.runConfigurations[2].id, "mod");
}

// QJsonObject keeps its keys sorted, hence the alphabetical list. The empty argument list is still
// written, because decoding fails without that key, whereas an absent script or module leaves no
// key at all.
TEST(ProjectConfiguration, EncodingLeavesOutAbsentScriptAndModule)
{
    QuelboProjectConfiguration::RunConfiguration run{"a", "A", std::nullopt, std::nullopt, ".", {}};
    EXPECT_EQ(run.toJson().keys(), QStringList({"arguments", "id", "name", "workingDirectory"}));
}

// The result has two layers: the outer one says whether reading worked, the inner one whether
// there was a file. A missing file is a success with nothing in it.
TEST(ProjectConfiguration, LoadFromAProjectFolder)
{
    QTemporaryDir dir;
    const auto missing = QuelboProjectConfiguration::load(dir.path());
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());
    EXPECT_FALSE(QuelboProjectConfiguration::exists(dir.path()));

    // QFile::open doesn't create folders, so .quelbo has to exist before the file is opened.
    QDir(dir.path()).mkpath(".quelbo");
    QFile file(QuelboProjectConfiguration::filePath(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(validConfig);
    // Closing flushes what QFile still buffers; load opens the path on its own and could otherwise
    // find the file empty.
    file.close();
    const auto loaded = QuelboProjectConfiguration::load(dir.path());
    ASSERT_TRUE(loaded.has_value());
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ((*loaded)->project.id, "demo");

    // A folder in the file's place is a read failure, not a missing file.
    QFile::remove(file.fileName());
    QDir().mkpath(file.fileName());
    const auto folder = QuelboProjectConfiguration::load(dir.path());
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().kind, QuelboProjectConfigurationError::Kind::unreadable);
}

using WorkspaceDocumentTest = TempHomeTest;

TEST_F(WorkspaceDocumentTest, DirectoryNeedsTheProjectsFolder)
{
    const auto none = QuelboProjectWorkspaceDocument::directoryURL("abc", std::nullopt);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().errorDescription(), "Open a project folder before creating its configuration.");

    const QString projects = home.appSupport() + "/Projects";
    const auto first = QuelboProjectWorkspaceDocument::directoryURL("abc", projects);
    ASSERT_TRUE(first.has_value());
    // The test makes no folder itself, so this open succeeds only if directoryURL has created the
    // one it returned. The file then shows that a second call with the same identifier leaves the
    // folder's content alone.
    QFile keep(*first + "/window-state.json");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("{}");
    keep.close();
    const auto second = QuelboProjectWorkspaceDocument::directoryURL("abc", projects);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(QFile::exists(*first + "/window-state.json"));
}

TEST_F(WorkspaceDocumentTest, DecodingAndSaving)
{
    // An empty project object decodes to the default project, while a document without the project
    // key fails.
    const auto doc = QuelboProjectWorkspaceDocument::fromJson(parse(R"({"schemaVersion": 1, "project": {}})"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->project, QuelboProject::defaultProject());
    EXPECT_FALSE(QuelboProjectWorkspaceDocument::fromJson(parse(R"({"schemaVersion": 1})")).has_value());

    const QString file = home.path() + "/w/workspace.json";
    QuelboProject p;
    p.rootPath = "/x";
    // Nothing has created the folder w, so save has to. There was no earlier document either,
    // which is why no backup is expected below.
    ASSERT_TRUE(QuelboProjectWorkspaceDocument::save(file, p));
    const auto loaded = QuelboProjectWorkspaceDocument::load(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->project, p);
    EXPECT_FALSE(QFile::exists(file + ".bak"));
}

// Each round puts down a document that load refuses and then saves over it. The save has to keep
// the old bytes under a name that is still free: newer goes to .bak in the first round, garbage to
// .bak.2 in the second, so the first backup is not overwritten.
TEST_F(WorkspaceDocumentTest, UnreadableOrNewerDocumentsAreKeptBeforeBeingReplaced)
{
    const QString file = home.path() + "/w/workspace.json";
    QDir().mkpath(home.path() + "/w");
    const QByteArray newer = R"({"schemaVersion": 2, "project": {"rootPath": "/future"}})";
    const QByteArray garbage = "{ truncated";
    for (const QByteArray &content : {newer, garbage}) {
        QFile f(file);
        // WriteOnly truncates, so in the second round this replaces the valid document that the
        // first round saved.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        EXPECT_FALSE(QuelboProjectWorkspaceDocument::load(file).has_value());
        ASSERT_TRUE(QuelboProjectWorkspaceDocument::save(file, QuelboProject{}));
    }
    QFile first(file + ".bak"), second(file + ".bak.2");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), newer);
    EXPECT_EQ(second.readAll(), garbage);
    EXPECT_TRUE(QuelboProjectWorkspaceDocument::load(file).has_value());
}

// A named pipe in the document's place neither blocks the load nor is
// replaced by the next save, which is refused with the path named; once the
// pipe is gone a save leaves a file for the owner alone.
TEST_F(WorkspaceDocumentTest, APipeInTheDocumentsPlaceIsNotWaitedOn)
{
    const QString file = home.path() + "/w/workspace.json";
    QDir().mkpath(home.path() + "/w");
    // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
    // here, so a load that opened it in the plain way would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_FALSE(QuelboProjectWorkspaceDocument::load(file).has_value());
    const auto refused = QuelboProjectWorkspaceDocument::save(file, QuelboProject{});
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().contains(file)) << refused.error().toStdString();
    // lstat describes the name itself without following a link, so this shows that the refused
    // save left the pipe where it was.
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QuelboProjectWorkspaceDocument::save(file, QuelboProject{}));
    EXPECT_TRUE(QFileInfo(file).isFile());
    // The mask keeps the read and write bits of group and others; the owner's bits don't matter to
    // the comparison.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_TRUE(QuelboProjectWorkspaceDocument::load(file).has_value());
}

// The identifier becomes one folder name below Projects. An empty one or "." would mean Projects
// itself, ".." and "../escape" lead above it, "a/b" would make two levels, and a NUL would cut the
// name short in a system call.
TEST_F(WorkspaceDocumentTest, AnInstanceIdentifierThatIsNotOneNameMakesNoFolder)
{
    const QString projects = home.appSupport() + "/Projects";
    // The text with the NUL is put together from parts because a C string literal would end at it.
    for (const QString &id : {QString(""), QString("."), QString(".."), QString("../escape"), QString("a/b"),
                             QString("x") + QChar(0) + "y"}) {
        const auto folder = QuelboProjectWorkspaceDocument::directoryURL(id, projects);
        EXPECT_FALSE(folder.has_value()) << id.toStdString();
    }
    // Projects/../escape is this path, so a folder here would mean that the identifier was refused
    // only after the folder had been made.
    EXPECT_FALSE(QFileInfo::exists(home.appSupport() + "/escape"));
    EXPECT_TRUE(QuelboProjectWorkspaceDocument::directoryURL("5f0c0d3e-8d7b-4c1a-9f55-0a1b2c3d4e5f", projects));
}
