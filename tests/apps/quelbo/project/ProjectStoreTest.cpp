/*
 * Exercises the project store against real files and settings in a temporary home. Most tests
 * build a store for a folder, change its record, and then open a second store on the same folder
 * to see what reached the disk. The store's second constructor argument picks between a store that
 * leaves the shared settings record alone (false) and the process-wide kind that reads and writes
 * it (true). The remaining tests check run configuration selection, the project configuration file
 * and the static path and helper checks.
 */
#include "ProjectStoreFixture.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/utilities/QuelboLog.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

// Needs a store with an active project, since the optional path is dereferenced unchecked. A
// missing or malformed document parses to an empty object, whose schemaVersion reads as 0, so the
// comparisons with 1 fail instead of crashing.
QJsonObject workspaceJson(const QuelboProjectStore &store)
{
    return QJsonDocument::fromJson(ProjectStoreTest::readFile(*store.activeWorkspaceURL())).object();
}

} // namespace

TEST_F(ProjectStoreTest, ActivationWritesWorkspaceDocumentThatANewStoreReadsBack)
{
    const QString root = makeFolder("code/alpha");
    {
        QuelboProjectStore store(root, false);
        ASSERT_TRUE(store.activeWorkspaceURL().has_value());
        EXPECT_TRUE(store.activeWorkspaceURL()->startsWith(QDir::cleanPath(QuelboAppFolders::projectsFolderURL->toLocalFile())));
        EXPECT_EQ(store.project.rootPath, root);
        EXPECT_EQ(store.project.virtualEnvironmentPath, root + "/.venv");
        EXPECT_EQ(store.project.terminalWorkingDirectoryPath, root);
        // The path is assigned straight to the record with no explicit save, yet the probe below
        // must find it on disk once this scope has ended.
        store.project.customInterpreterPath = "/opt/py/bin/python";
        store.setProjectTaskArguments({{"test", {"-k", "fast"}}, {"package", {"--wheel"}}, {"ruff", {}}});
    }
    // Sorted keys, schema 1, and the user defaults untouched by a per-workspace store.
    {
        QuelboProjectStore probe(std::nullopt, false);
        probe.setActiveProject(root);
        const QByteArray bytes = readFile(*probe.activeWorkspaceURL());
        // The order is checked on the raw bytes because a parsed QJsonObject does not keep the
        // order in which keys stood in the file.
        EXPECT_LT(bytes.indexOf("\"project\""), bytes.indexOf("\"schemaVersion\""));
        EXPECT_EQ(workspaceJson(probe).value("schemaVersion").toInt(), 1);
        EXPECT_EQ(probe.project.customInterpreterPath, QString("/opt/py/bin/python"));
        // Three entries went in and one comes back: the one for ruff, whose list is empty, and the
        // one for package are both gone.
        EXPECT_EQ(probe.project.projectTaskArguments, (QMap<QString, QStringList>{{"test", {"-k", "fast"}}}));
    }
    EXPECT_FALSE(QuelboSettingsStore::standard().contains(QuelboProjectStore::defaultsKey));
}

TEST_F(ProjectStoreTest, NewerSchemaFallsBackToPerRootCopyAndIsKeptAsBackup)
{
    const QString root = makeFolder("code/beta");
    QString documentPath;
    QString bookmarkID;
    {
        QuelboProjectStore store(root, false);
        documentPath = *store.activeWorkspaceURL();
        // The bookmark ID ends the settings key of the per-root copy, so it is taken from the
        // store that first opened this folder and reused below.
        bookmarkID = *store.project.rootBookmarkID;
    }
    // The store writes schema 1, so 2 stands for a document it must not interpret. If it did read
    // it, the interpreter path would come out as "/newer".
    const QByteArray newer = R"({"project": {"customInterpreterPath": "/newer"}, "schemaVersion": 2})";
    writeFile(documentPath, newer);
    QuelboProject legacy;
    legacy.customInterpreterPath = "/from/defaults";
    // The per-root copy is kept in the settings as JSON text under the prefix followed by the
    // bookmark ID.
    QuelboSettingsStore::standard().setValue(QuelboProjectStore::projectDefaultsKeyPrefix + bookmarkID,
                                            QString::fromUtf8(QJsonDocument(legacy.toJson()).toJson()));

    QuelboProjectStore store(root, false);
    EXPECT_EQ(store.project.customInterpreterPath, QString("/from/defaults"));
    // The unreadable document was set aside before the save replaced it.
    EXPECT_EQ(readFile(documentPath + ".bak"), newer);
    // Opening the folder was enough to replace the document with one of schema 1; the test makes
    // no save call.
    EXPECT_EQ(workspaceJson(store).value("schemaVersion").toInt(), 1);

    // Schema 0 is still read.
    writeFile(documentPath, R"({"project": {"customInterpreterPath": "/zero"}, "schemaVersion": 0})");
    QuelboProjectStore again(root, false);
    EXPECT_EQ(again.project.customInterpreterPath, QString("/zero"));
}

TEST_F(ProjectStoreTest, NewProjectWithVenvUsesHelperEnvironmentOnlyWhenHelperIsInstalled)
{
    // Both conditions are needed for the helper environment. The two cases with only one of them
    // must fall back to the embedded interpreter.
    struct Case {
        const char *name;
        bool venv;
        bool helperFolder;
        QuelboInterpreterMode expected;
    } cases[] = {
        {"venv-helper", true, true, QuelboInterpreterMode::helperVirtualEnvironment},
        {"venv-only", true, false, QuelboInterpreterMode::embedded},
        {"helper-only", false, true, QuelboInterpreterMode::embedded},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString helper = QuelboProjectStore::helperSupportDirectoryURL();
        // The cases share one home, so the helper folder left by the first case has to go, or
        // "venv-only" would still find a helper.
        QDir(helper).removeRecursively();
        if (c.helperFolder)
            QDir().mkpath(helper);
        // Each case gets its own root because the mode is chosen for a new project; a record
        // stored by an earlier case would keep its mode instead.
        const QString root = makeFolder(QString("code/") + c.name);
        if (c.venv)
            writeFile(root + "/.venv/bin/python", "#!/bin/sh\n");
        // The mode is settled while the store opens the folder, so the helper folder and the
        // interpreter file must be in place before this line.
        QuelboProjectStore store(root, false);
        EXPECT_EQ(store.project.interpreterMode, c.expected);
    }
    EXPECT_TRUE(QuelboProjectStore::helperSupportDirectoryURL().startsWith(home.dataHome()));
}

TEST_F(ProjectStoreTest, StoredRecordKeepsItsModeAndGetsTheRootsVenvPath)
{
    // With the helper folder here and the interpreter file written below, a new project would
    // start in helper mode. The stored custom mode has to win over that.
    QDir().mkpath(QuelboProjectStore::helperSupportDirectoryURL());
    const QString root = makeFolder("code/gamma");
    {
        QuelboProjectStore store(root, false);
        store.project.interpreterMode = QuelboInterpreterMode::custom;
        // This path lies outside the root and is meant to be overruled: on reopening, the record
        // gets the root's own .venv, while the terminal folder set next is kept as stored.
        store.project.virtualEnvironmentPath = "/elsewhere/.venv";
        store.project.terminalWorkingDirectoryPath = root + "/sub";
        store.save();
    }
    writeFile(root + "/.venv/bin/python", "");
    QuelboProjectStore store(root, false);
    EXPECT_EQ(store.project.interpreterMode, QuelboInterpreterMode::custom);
    EXPECT_EQ(store.project.virtualEnvironmentPath, root + "/.venv");
    EXPECT_EQ(store.project.terminalWorkingDirectoryPath, root + "/sub");
}

TEST_F(ProjectStoreTest, SwitchingFoldersSavesThePreviousRecordToItsOwnDocument)
{
    const QString a = makeFolder("code/a");
    const QString b = makeFolder("code/b");
    QuelboProjectStore store(a, false);
    const QString documentA = *store.activeWorkspaceURL();
    // Changed in memory only. The switch to the other folder has to write it, and to the document
    // of the folder being left, not to the new one.
    store.project.languageServerEnabled = false;
    store.setActiveProject(b);
    EXPECT_NE(*store.activeWorkspaceURL(), documentA);
    // The new folder starts from its own defaults; the false set for the previous folder must not
    // leak into it.
    EXPECT_TRUE(store.project.languageServerEnabled);
    EXPECT_FALSE(QJsonDocument::fromJson(readFile(documentA)).object()["project"].toObject()["languageServerEnabled"].toBool());

    // Re-activating the active folder rereads nothing: an edit to the file is not picked up.
    writeFile(*store.activeWorkspaceURL(), R"({"project": {"customInterpreterPath": "/edited"}, "schemaVersion": 1})");
    store.setActiveProject(b);
    EXPECT_FALSE(store.project.customInterpreterPath.has_value());
}

// The application's store and a window's store hold the same project; the
// one that did not change the settings never writes its old copy back, on
// reopening the project or on moving to another one.
TEST_F(ProjectStoreTest, ReopenedProjectKeepsTheInterpreterModeItsWindowSaved)
{
    const QString root = makeFolder("code/modes");
    const QString other = makeFolder("code/other");
    // The passes share one root, so each after the first starts from the mode the pass before it
    // saved. A store that wrote back its old copy would show up as the previous mode.
    for (const auto mode : quelboInterpreterModeAllCases()) {
        SCOPED_TRACE(quelboInterpreterModeRaw(mode).toStdString());
        // Opened before the window saves, so from then on this store holds an outdated copy of the
        // record.
        QuelboProjectStore application(root, false);
        {
            QuelboProjectStore window(root, false);
            window.project.interpreterMode = mode;
            // The path is set only for the custom mode, so the last check of the loop can tell a
            // whole record that survived from one where only the mode did.
            window.project.customInterpreterPath = mode == QuelboInterpreterMode::custom
                ? std::optional<QString>("/opt/py/bin/python") : std::nullopt;
            window.save();
        }
        application.setActiveProject(root);
        // A throwaway store reads the document afresh, so the check is on what lies on disk and
        // not on the copy held by either long-lived store.
        EXPECT_EQ(QuelboProjectStore(root, false).project.interpreterMode, mode) << "after reopening";
        // Leaving a folder writes a changed record, as the switching test shows. This store
        // changed nothing itself, so leaving must not put its outdated copy over the window's
        // save.
        application.setActiveProject(other);
        const QuelboProjectStore reopened(root, false);
        EXPECT_EQ(reopened.project.interpreterMode, mode) << "after moving to another project";
        EXPECT_EQ(reopened.project.customInterpreterPath.has_value(), mode == QuelboInterpreterMode::custom);
    }
}

TEST_F(ProjectStoreTest, LegacyRecordMigratesToEmbeddedUnlessTheChoiceWasExplicit)
{
    QuelboProject legacy;
    legacy.interpreterMode = QuelboInterpreterMode::custom;
    legacy.customInterpreterPath = "/usr/bin/python3";
    const QString text = QString::fromUtf8(QJsonDocument(legacy.toJson()).toJson(QJsonDocument::Compact));

    QuelboSettingsStore::standard().setValue(QuelboProjectStore::defaultsKey, text);
    // With true the store takes its record from the shared settings key, even with no folder
    // given. Without the explicit flag the stored custom mode turns into embedded.
    QuelboProjectStore migrated(std::nullopt, true);
    EXPECT_EQ(migrated.project.interpreterMode, QuelboInterpreterMode::embedded);
    // The migrated mode must also be written back, not just held in memory, so the stored text is
    // read again.
    const auto stored = QJsonDocument::fromJson(QuelboSettingsStore::standard().string(QuelboProjectStore::defaultsKey).toUtf8());
    EXPECT_EQ(stored.object()["interpreterMode"].toString(), "embedded");

    // The migration above has overwritten the record, so the custom one is put back before the
    // flag is set; otherwise the second store would find embedded already.
    QuelboSettingsStore::standard().setValue(QuelboProjectStore::defaultsKey, text);
    QuelboSettingsStore::standard().setValue(QuelboProjectStore::interpreterModeExplicitDefaultsKey, true);
    QuelboProjectStore explicitChoice(std::nullopt, true);
    EXPECT_EQ(explicitChoice.project.interpreterMode, QuelboInterpreterMode::custom);

    // The process-wide kind writes both legacy copies after an activation.
    const QString root = makeFolder("code/legacy");
    explicitChoice.setActiveProject(root);
    EXPECT_TRUE(QuelboSettingsStore::standard().contains(QuelboProjectStore::projectDefaultsKeyPrefix +
                                                        *explicitChoice.project.rootBookmarkID));
}

TEST_F(ProjectStoreTest, RecordOperations)
{
    const QString root = makeFolder("code/ops");
    QuelboProjectStore store(root, false);
    // Opening a folder is enough to give it a bookmark, which the access status then reports.
    EXPECT_EQ(store.projectAccessStatus(), QuelboProjectAccessStatus::bookmark);

    // A text of blanks only counts as no folder and falls back to the root. Other text is trimmed,
    // so " /tmp/x " is stored as "/tmp/x".
    store.setTerminalWorkingDirectory(QString("  \n"));
    EXPECT_EQ(store.project.terminalWorkingDirectoryPath, root);
    store.setTerminalWorkingDirectory(QString(" /tmp/x "));
    EXPECT_EQ(store.project.terminalWorkingDirectoryPath, QString("/tmp/x"));

    QuelboProjectDiagnostic error;
    // The capital letter is deliberate input: severity is matched without regard to case, so
    // "Error" still makes the result fail with exit code 1.
    error.severity = "Error";
    QuelboProjectDiagnostic warning;
    warning.severity = "warning";
    store.updateAnalyzeResult({warning, error});
    ASSERT_TRUE(store.project.lastTaskResult.has_value());
    EXPECT_FALSE(store.project.lastTaskResult->ok);
    EXPECT_EQ(store.project.lastTaskResult->exitCode, 1);
    // No task result existed before this update, so one was created, with an argument list that is
    // present but empty.
    EXPECT_EQ(store.project.lastTaskResult->arguments, QStringList{});
    store.project.lastTaskResult->commandLine = "python -m pyright";
    // Warnings alone do not fail the analysis: with the error gone, the result turns ok and the
    // exit code goes back to 0.
    store.updateAnalyzeResult({warning});
    EXPECT_TRUE(store.project.lastTaskResult->ok);
    EXPECT_EQ(store.project.lastTaskResult->exitCode, 0);
    EXPECT_EQ(store.project.lastTaskResult->commandLine, QString("python -m pyright")); // updated in place

    QuelboCloudServiceLink azure1{QuelboCloudServiceLink::Provider::microsoftAzure,
                                  QuelboCloudServiceLink::Service::containerApps, "one", "One", {}, {}, {}};
    QuelboCloudServiceLink gcloud{QuelboCloudServiceLink::Provider::googleCloud,
                                  QuelboCloudServiceLink::Service::cloudRun, "g", "G", {}, {}, {}};
    auto azure2 = azure1;
    // Same provider and service as the first link but another resource. Linking it replaces the
    // first and appends the new one, so {azure1, gcloud} becomes {gcloud, azure2}.
    azure2.resourceID = "two";
    store.project.cloudServiceLinks = {azure1, gcloud};
    store.linkCloudService(azure2);
    EXPECT_EQ(store.project.cloudServiceLinks, (QList<QuelboCloudServiceLink>{gcloud, azure2}));
    // A link is addressed by provider, service and resource ID joined with colons, not by its
    // display name "G".
    store.removeCloudServiceLink("googleCloud:cloudRun:g");
    EXPECT_EQ(store.project.cloudServiceLinks, QList<QuelboCloudServiceLink>{azure2});
}

TEST_F(ProjectStoreTest, ValidatedCustomInterpreterPath)
{
    const QString executable = home.path() + "/bin/python-x";
    writeFile(executable, "#!/bin/sh\n");
    // The executable bit is what sets this file apart from the plain one below, which exists but
    // must be refused.
    QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString plain = home.path() + "/bin/python-plain";
    writeFile(plain, "");

    // Blanks around a valid path are trimmed, so the first case returns the bare path. A file
    // without the executable bit, a blank text and a directory give nothing, and in embedded mode
    // even a good executable gives nothing.
    struct Case {
        QuelboInterpreterMode mode;
        QString path;
        std::optional<QString> expected;
    } cases[] = {
        {QuelboInterpreterMode::custom, " " + executable + "\n", executable},
        {QuelboInterpreterMode::custom, plain, std::nullopt},
        {QuelboInterpreterMode::custom, "   ", std::nullopt},
        {QuelboInterpreterMode::custom, home.path() + "/bin", std::nullopt},
        {QuelboInterpreterMode::embedded, executable, std::nullopt},
    };
    QuelboProjectStore store(std::nullopt, false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        store.project.interpreterMode = c.mode;
        store.project.customInterpreterPath = c.path;
        EXPECT_EQ(store.validatedCustomInterpreterPath(), c.expected);
    }
}

// .quelbo/project.json: what reaches the record, and the one log line for a broken file.
TEST_F(ProjectStoreTest, ProjectConfigurationFileTable)
{
    struct Case {
        const char *name;
        QByteArray runEntries;
        QByteArray extra; // replaces the default tools/schema part
        QStringList expectedIDs;
        bool expectedLanguageServer;
        QString expectedLog;
    };
    const QByteArray good = R"({"id":"serve","name":"Serve","script":"app.py","workingDirectory":".","arguments":["--port","8000"]})";
    // The stored "keep" entry stays first and new IDs follow it. When the first entry of the file
    // is invalid, nothing is applied, not even the language server setting. When a later one is
    // invalid, the entries before it and the setting stay, which "partial apply" shows. A working
    // directory of "." is valid, while "./" is not. In "duplicates in file" the replacement is
    // case sensitive, so only the name changes, the ID stays "serve" and the later entry wins.
    const QList<Case> cases = {
        {"applied", "[" + good + "]", R"("schemaVersion": 0, "tools": {"languageServer": false})",
         {"keep", "serve"}, false, {}},
        {"replaces existing keeping env", R"([{"id":"keep","name":"K2","workingDirectory":"sub","arguments":[]}])",
         R"("schemaVersion": 1, "tools": {"languageServer": false})", {"keep"}, false, {}},
        {"duplicates in file", "[" + good + "," + QByteArray(good).replace("Serve", "Serve 2") + "]",
         R"("schemaVersion": 1, "tools": {"languageServer": false})", {"keep", "serve"}, false, {}},
        {"newer schema", "[" + good + "]", R"("schemaVersion": 2, "tools": {"languageServer": false})", {"keep"},
         true,
         "[Project Configuration] This project uses Quelbo project schema version 2, which this version of Quelbo "
         "does not support."},
        {"dotdot working dir", R"([{"id":"x","name":"X","workingDirectory":"../out","arguments":[]}])",
         R"("schemaVersion": 1, "tools": {"languageServer": false})", {"keep"}, true,
         "[Project Configuration] The project configuration contains an invalid relative path: ../out"},
        {"absolute script", R"([{"id":"x","name":"X","script":"/etc/passwd","workingDirectory":".","arguments":[]}])",
         R"("schemaVersion": 1, "tools": {"languageServer": false})", {"keep"}, true,
         "[Project Configuration] The project configuration contains an invalid relative path: /etc/passwd"},
        {"partial apply", "[" + good + R"(,{"id":"late","name":"L","workingDirectory":"./","arguments":[]}])",
         R"("schemaVersion": 1, "tools": {"languageServer": false})", {"keep", "serve"}, false,
         "[Project Configuration] The project configuration contains an invalid relative path: ./"},
    };
    QStringList logged;
    // Only messages with the configuration prefix are kept, so other log lines cannot disturb the
    // exact comparison below.
    ALog().setObserver([&](const QuelboLogEntry &e) {
        if (e.message.startsWith("[Project Configuration]"))
            logged << e.message;
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        const QString root = makeFolder(QString("cfg/") + QString(c.name).replace(' ', '_'));
        QDir().mkpath(root + "/sub");
        writeFile(root + "/.quelbo/project.json",
                  "{" + c.extra + R"(, "project": {"id":"p","name":"P","python":{"environment":".venv"},)"
                                  R"("sourceRoots":["src"],"testRoots":["tests"]}, "runConfigurations": )" +
                      c.runEntries + "}");
        // A stored record with a configuration of its own, carrying variables.
        QuelboProject stored;
        // The last member holds the environment variables. The configuration file never lists any,
        // so TOKEN_FILE can only come from this stored entry.
        stored.runConfigurations = {{"keep", "Keep", {}, {}, {}, {}, {}, {{"TOKEN_FILE", "t"}}}};
        // Activating the folder already applies the configuration file, so the record is replaced
        // as a whole afterwards and saved as the known starting point.
        QuelboProjectStore seed(std::nullopt, false);
        seed.setActiveProject(root); // creates the instance
        seed.project = stored;
        // Replacing the record also dropped the root's bookmark ID, so it is looked up again
        // before the save.
        seed.project.rootBookmarkID = QuelboFolderBookmarks::shared().bookmarkID(QUrl::fromLocalFile(root));
        seed.save();
        // Seeding read the same file and may have logged its error. Clearing here leaves just the
        // messages of the store opened next.
        logged.clear();

        QuelboProjectStore store(root, false);
        QStringList ids;
        for (const auto &r : store.project.runConfigurations)
            ids << r.id;
        EXPECT_EQ(ids, c.expectedIDs);
        EXPECT_EQ(store.project.languageServerEnabled, c.expectedLanguageServer);
        // The first entry is "keep" in every case, and its variables must survive even where the
        // file redefines that entry.
        EXPECT_EQ(store.project.runConfigurations.first().environmentVariables.value("TOKEN_FILE"), "t");
        if (c.expectedLog.isEmpty())
            EXPECT_TRUE(logged.isEmpty()) << logged.join("\n").toStdString();
        else
            EXPECT_EQ(logged, QStringList{c.expectedLog});
        if (QString(c.name) == "applied") {
            const auto &serve = store.project.runConfigurations[1];
            // Relative paths from the file are resolved against the project root, and the relative
            // form is kept beside the absolute one; "." becomes the root itself.
            EXPECT_EQ(serve.scriptPath, root + "/app.py");
            EXPECT_EQ(serve.scriptRelativePath, QString("app.py"));
            EXPECT_EQ(serve.workingDirectoryPath, root);
            EXPECT_EQ(serve.arguments, (QStringList{"--port", "8000"}));
        }
        if (QString(c.name) == "replaces existing keeping env") {
            EXPECT_EQ(store.project.runConfigurations[0].workingDirectoryPath, root + "/sub");
        }
        if (QString(c.name) == "duplicates in file") {
            EXPECT_EQ(store.project.runConfigurations[1].name, "Serve 2");
        }
    }
    // The observer writes to a local list by reference, so it has to be removed before that list
    // goes out of scope.
    ALog().setObserver(std::nullopt);
}

TEST_F(ProjectStoreTest, RunConfigurationSelection)
{
    const QString root = makeFolder("code/runs");
    QuelboProjectStore store(root, false);
    QuelboRunConfiguration a{"a", "A", root + "/a.py", "a.py", {}, {}, {}, {}};
    QuelboRunConfiguration b{"b", "B", root + "/b.py", "b.py", {}, {}, {}, {}};
    // The requested ID is in neither entry, so the selection falls to the first one, "a".
    store.setRunConfigurations({a, b}, "missing");
    EXPECT_EQ(store.project.lastRunConfigurationID, QString("a"));
    // A selection that matches no entry still yields the first one when asked for, but asking must
    // not rewrite the stored ID.
    store.project.lastRunConfigurationID = "gone";
    EXPECT_EQ(store.selectedRunConfiguration()->id, "a");
    EXPECT_EQ(store.project.lastRunConfigurationID, QString("gone"));
    // An unknown ID is refused with false; the known one that follows is accepted and becomes the
    // selection.
    EXPECT_FALSE(store.selectRunConfiguration("nope"));
    EXPECT_TRUE(store.selectRunConfiguration("b"));
    EXPECT_EQ(store.selectedRunConfiguration()->id, "b");

    // Neither a script nor a usable folder is given, so the blank text falls back to the root. The
    // entry is appended under the ID "current-editor" and becomes the selection.
    store.adoptRunConfiguration(std::nullopt, QString("   "), {"-v"}, {{"K", "V"}});
    EXPECT_EQ(store.project.runConfigurations.last().id, "current-editor");
    EXPECT_EQ(store.project.runConfigurations.last().workingDirectoryPath, root);
    EXPECT_EQ(store.project.lastRunConfigurationID, QString("current-editor"));

    // Running files keeps the user's arguments, variables and folder.
    const auto first = store.currentEditorRunConfiguration(root + "/pkg/sub/tool.py", "tool.py");
    EXPECT_EQ(first.name, "pkg/sub/tool.py");
    EXPECT_EQ(first.scriptRelativePath, QString("pkg/sub/tool.py"));
    EXPECT_EQ(first.arguments, QStringList{"-v"});
    // "runs2" starts with the same letters as the root "runs" but is another folder, so the file
    // counts as outside: it keeps the given name and has no relative path.
    const auto outside = store.currentEditorRunConfiguration(home.path() + "/code/runs2/x.py", "x.py");
    EXPECT_EQ(outside.name, "x.py");
    EXPECT_FALSE(outside.scriptRelativePath.has_value());
    EXPECT_EQ(outside.environmentVariables.value("K"), "V");
    EXPECT_EQ(outside.workingDirectoryPath, root);
    // Two files were run since the entry was adopted. Both must reuse it, so counting the matching
    // IDs gives 1.
    int currentEditors = 0;
    for (const auto &c : store.project.runConfigurations)
        currentEditors += c.id == "current-editor";
    EXPECT_EQ(currentEditors, 1);

    // With no entries there is nothing to fall back on, so the selection is cleared although an ID
    // was requested.
    store.setRunConfigurations({}, "a");
    EXPECT_FALSE(store.project.lastRunConfigurationID.has_value());
}

TEST_F(ProjectStoreTest, RunningTheCurrentFileStoresNoConfiguration)
{
    const QString root = makeFolder("code/quiet");
    QuelboProjectStore store(root, false);
    QuelboRunConfiguration serve;
    serve.id = "serve";
    serve.name = "Serve";
    serve.scriptRelativePath = "app.py";
    store.setRunConfigurations({serve}, "serve");

    // Unlike in the test above, no "current-editor" entry has been adopted here, so the
    // configuration is made for the caller alone and the list and selection stay as they were.
    const auto c = store.currentEditorRunConfiguration(root + "/tool.py", "tool.py");
    EXPECT_EQ(c.scriptRelativePath, QString("tool.py"));
    EXPECT_EQ(store.project.runConfigurations, QList<QuelboRunConfiguration>{serve});
    EXPECT_EQ(store.project.lastRunConfigurationID, QString("serve"));
    // Nor on disk: a store read afresh has the one configuration.
    QuelboProjectStore reread(root, false);
    EXPECT_EQ(reread.project.runConfigurations.size(), 1);
    EXPECT_EQ(reread.project.lastRunConfigurationID, QString("serve"));
}

TEST_F(ProjectStoreTest, NewCurrentEditorEntryStartsInTheTerminalFolder)
{
    const QString root = makeFolder("code/term");
    QuelboProjectStore store(root, false);
    // No "current-editor" entry exists to supply a folder, so the new configuration takes the
    // terminal folder and not the root.
    store.setTerminalWorkingDirectory(root + "/scripts");
    const auto c = store.currentEditorRunConfiguration(root + "/main.py", "main.py");
    EXPECT_EQ(c.workingDirectoryPath, root + "/scripts");
}

TEST_F(ProjectStoreTest, ProjectRelativePath)
{
    // A file belongs to the root only by whole path components, so "/u/p2/a.py" is not below
    // "/u/p". The root itself yields its own name, "p". Both paths are cleaned first:
    // "/u/p/./x/../b.py" becomes "/u/p/b.py" and the root loses its trailing slash, which leaves
    // "b.py". Without a root there is no relative path.
    struct Case {
        QString file;
        std::optional<QString> root;
        std::optional<QString> expected;
    } cases[] = {
        {"/u/p/src/a.py", QString("/u/p"), QString("src/a.py")},
        {"/u/p2/a.py", QString("/u/p"), std::nullopt},
        {"/u/p", QString("/u/p"), QString("p")},
        {"/u/p/./x/../b.py", QString("/u/p/"), QString("b.py")},
        {"/u/p/a.py", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboProjectStore::projectRelativePath(c.file, c.root), c.expected) << c.file.toStdString();
}

TEST_F(ProjectStoreTest, AvailableConfigurationsAddTheDetectedEntryPointOnce)
{
    const QString root = makeFolder("code/entry");
    writeFile(root + "/main.py", "print('hi')\n");
    QuelboProjectStore store(root, false);
    auto list = store.availableRunConfigurations();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, "detected-entry-point");
    EXPECT_EQ(list[0].name, "main.py");

    // This saved entry runs the same main.py that detection finds, so the detected one is left out
    // and the list still has one entry.
    store.setRunConfigurations({{"mine", "Mine", root + "/main.py", "main.py", {}, root, {}, {}}}, "mine");
    list = store.availableRunConfigurations();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, "mine");

    // The same list, scanned on a worker and delivered on the main thread.
    store.setRunConfigurations({}, "");
    // The spy has to be connected before the refresh starts, or the delivery could be missed.
    QSignalSpy spy(&store, &QuelboProjectStore::availableRunConfigurationsReady);
    store.refreshAvailableRunConfigurations();
    // Waiting runs the event loop, which the delivery on the main thread needs. It returns as soon
    // as the signal arrives, and 60000 ms is just the upper bound for a slow scan.
    ASSERT_TRUE(spy.wait(60000));
    const auto delivered = spy.at(0).at(0).value<QList<QuelboRunConfiguration>>();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].id, "detected-entry-point");
}

TEST_F(ProjectStoreTest, ProjectRequiresHelper)
{
    // The setting is matched by its exact text: without the spaces around the equals sign it does
    // not count. It does count under another table, as the third case shows with [tool.other]
    // ahead of an unrelated [tool.quelbo].
    struct Case {
        QByteArray text;
        bool expected;
    } cases[] = {
        {"[tool.quelbo]\nrequires-helper = true\n", true},
        {"[tool.quelbo]\nrequires-helper=true\n", false},
        {"[tool.other]\nrequires-helper = true\n[tool.quelbo]\nx = 1\n", true},
        {"[project]\nname = 'x'\n", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString root = makeFolder(QString("helper/%1").arg(n++));
        writeFile(root + "/pyproject.toml", c.text);
        EXPECT_EQ(QuelboProjectStore::projectRequiresHelper(root), c.expected) << c.text.toStdString();
    }
    // A folder without a pyproject.toml requires no helper.
    EXPECT_FALSE(QuelboProjectStore::projectRequiresHelper(makeFolder("helper/none")));
}

TEST_F(ProjectStoreTest, FirstStartWritesOnlyTheLegacyRecord)
{
    QuelboProjectStore store(std::nullopt, true);
    EXPECT_EQ(store.project, QuelboProject::defaultProject());
    // Clearing when no folder is active must neither create a workspace document nor add a
    // settings key.
    store.setActiveProject(std::nullopt);
    EXPECT_FALSE(store.activeWorkspaceURL().has_value());
    const QJsonObject all = QuelboSettingsStore::standard().all();
    QStringList projectKeys;
    // Matching by prefix also catches longer keys that begin the same way, so the list comparison
    // below shows that just the one bare key was written.
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it.key().startsWith("Quelbo.ProjectModel"))
            projectKeys << it.key();
    EXPECT_EQ(projectKeys, QStringList{"Quelbo.ProjectModel"});
    EXPECT_EQ(store.projectAccessStatus(), QuelboProjectAccessStatus::none);
    EXPECT_FALSE(store.projectRootURL().has_value());
}

TEST_F(ProjectStoreTest, DeletedBookmarkedFolderNeedsFreshAccess)
{
    const QString root = makeFolder("code/vanishing");
    QuelboProjectStore store(root, false);
    QDir(root).removeRecursively();
    // A new process resolves the archive again and finds nothing there.
    QuelboFolderBookmarks::shared().loadArchive(QUrl::fromLocalFile(home.path() + "/Bookmark"));
    EXPECT_EQ(store.projectAccessStatus(), QuelboProjectAccessStatus::bookmarkMissing);
    // The path stays known although the folder is gone; the access status alone tells the caller
    // that it needs access again.
    EXPECT_EQ(store.projectRootURL(), root);
}

TEST_F(ProjectStoreTest, ClearingTheActiveProjectLeavesTheLastProjectsFileAlone)
{
    const QString root = makeFolder("code/kept");
    QuelboProjectStore store(root, false);
    store.project.customInterpreterPath = "/opt/py/bin/python";
    store.save();
    // Kept as a copy, since the store no longer has a workspace path once the project is cleared.
    const QString workspace = *store.activeWorkspaceURL();

    store.setActiveProject(std::nullopt);
    EXPECT_FALSE(store.activeWorkspaceURL().has_value());
    // Clearing resets the active project, but the document must still hold the old root and
    // interpreter path and not an emptied record.
    const QJsonObject kept = QJsonDocument::fromJson(readFile(workspace)).object().value("project").toObject();
    EXPECT_EQ(kept.value("rootPath").toString(), root);
    EXPECT_EQ(kept.value("customInterpreterPath").toString(), "/opt/py/bin/python");
}
