#pragma once

#include "FakeEditorCoordinators.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "TestSession.h"

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "tests/apps/quelbo/helper_client/FakeHelperClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalSessionDriver.h"
#include "apps/quelbo/workspace/run/QuelboEmbeddedWorkspaceRuntime.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/platform/QuelboSettingsStore.h"

#include "support/FakeHelper.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

// Records which terminal sessions the model asked to start and stop.
class RecordingTerminalSessions : public QuelboTerminalSessionDriver {
public:
    QStringList calls;
    void startTerminalSession(QuelboResultsSurface surface) override
    {
        calls << QStringLiteral("start ") + QuelboResultsSurfaces::rawValue(surface);
    }
    void stopTerminalSession(QuelboResultsSurface surface) override
    {
        calls << QStringLiteral("stop ") + QuelboResultsSurfaces::rawValue(surface);
    }
};

// A temporary home, a project folder in it, a fake Helper that is not
// running unless a test routes its status, and the services a model needs.
class WorkspaceModelTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Tests change the process's editor settings; each starts from, and
        // leaves, what the one before it found, even when it fails.
        savedEditorSettings = QuelboEditorSettingsStore::shared().settings();
        QuelboSettingsStore::standard().reload();
        QuelboAppFolders::resetState();
        ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
        QDir().mkpath(home.path() + QStringLiteral("/Bookmark"));
        QuelboFolderBookmarks::shared().loadArchive(QUrl::fromLocalFile(home.path() + QStringLiteral("/Bookmark")));
        ASSERT_TRUE(QDir().mkpath(projectPath));
        ASSERT_TRUE(fake.start());
        client = makeFakeHelperClient(fake);
    }
    void TearDown() override
    {
        // Requests still out on the client's workers (a language push, a
        // status read) use the client and the fake Helper: let them end
        // before either goes.
        if (client)
            client->requestPool()->waitForDone();
        QuelboApplicationThreadPool::waitForCurrentWork();
        // The project's warm language servers would otherwise idle on to the
        // end of the process, one more for every test of a binary run whole.
        QuelboLanguageServerClient::closeProject(projectPath);
        QuelboAppFolders::resetState();
        QuelboEditorSettingsStore::shared().setSettings(savedEditorSettings);
    }

    QuelboEditorSettings savedEditorSettings;

    QString file(const QString &relative) const { return projectPath + u'/' + relative; }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(file(relative)); }
    void write(const QString &relative, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(file(relative)).path());
        QFile f(file(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile f(file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QuelboWorkspaceModel::Services services()
    {
        QuelboWorkspaceModel::Services s;
        s.helperClient = client.get();
        s.runtime = &runtime;
        s.defaults = &defaults;
        s.terminalSessions = &terminals;
        s.autoSave = [this] { return autoSave; };
        s.makeDebugger = makeDebugger;
        return s;
    }
    std::unique_ptr<QuelboWorkspaceModel> makeModel()
    {
        auto model = std::make_unique<QuelboWorkspaceModel>(QUrl::fromLocalFile(projectPath), services());
        waitForHelperStatus(*model);
        return model;
    }
    // The model with the run orchestration and the services side, as a
    // window has it; the run side drives the terminal sessions.
    TestSession makeSession(QuelboRunController::Services execution = {})
    {
        TestSession made{std::make_unique<QuelboWorkspaceSession>(
            QUrl::fromLocalFile(projectPath), QuelboWorkspaceSession::Services{services(), std::move(execution), &registry, surfaces})};
        waitForHelperStatus(*made);
        return made;
    }
    // The status request runs on the client's workers: let it finish
    // while the client and the fake Helper still exist.
    static void waitForHelperStatus(const QuelboWorkspaceModel &model)
    {
        for (int i = 0; i < 1000 && !model.helper().helperStatusChecked; ++i)
            QTest::qWait(10);
        EXPECT_TRUE(model.helper().helperStatusChecked);
    }
    // Makes the script `name`.py in the project the active run configuration
    // (also named `name`), run in place of the file in the editor.
    void activateScriptConfiguration(QuelboWorkspaceModel &model, const QString &name) const
    {
        QuelboRunConfiguration configuration;
        configuration.id = name;
        configuration.name = name;
        configuration.scriptPath = file(name + QStringLiteral(".py"));
        configuration.workingDirectoryPath = projectPath;
        workspaceParts(model).project.projectStore().setRunConfigurations({configuration}, configuration.id);
        workspaceParts(model).runModel.setUsesCurrentSelectedFile(false);
    }
    // For a test that plays the checkers' answers itself: the project's own
    // check stays off. A Python file written into a listed folder is checked
    // like a saved one, a second or more later, and that answer would replace
    // the test's whenever it lands.
    static void playTheCheckers(QuelboWorkspaceModel &model) { workspaceParts(model).project.projectStore().project.languageServerEnabled = false; }
    // The web editor of the window, holding `text` for the selected file.
    void attachEditor(QuelboWorkspaceModel &model, const QString &text)
    {
        editor.content = text;
        workspaceParts(model).editorBridge.attach(&editor);
    }

    const QString projectPath = home.path() + QStringLiteral("/project");
    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client;
    QuelboSettingsStore defaults{home.path() + QStringLiteral("/defaults.json")};
    // The application's embedded runtime and toolchain.
    QuelboEmbeddedWorkspaceRuntime runtime;
    QuelboWorkspaceRegistry registry;
    // The places the sessions' windows fill; none: each window its own.
    std::shared_ptr<QuelboWorkspaceSurfaceFactories> surfaces;
    RecordingTerminalSessions terminals;
    FakeWebCoordinator editor;
    bool autoSave = false;
    // Empty: the idle debugger.
    std::function<std::unique_ptr<QuelboDebugSessionModel>()> makeDebugger;
};
