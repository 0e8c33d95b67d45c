#pragma once

#include "tests/apps/helper/StandInHelper.h"
#include "tests/apps/quelbo/workspace/model/FakeEditorCoordinators.h"

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "tests/apps/quelbo/workspace/model/TestSession.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <mutex>

#include <gtest/gtest.h>

// Spins the event loop until the condition holds or the generous limit passes.
template <class F>
bool spinUntil(F condition, int milliseconds = 60000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The clients the models of these tests use. They live as long as the test
// process: requests still in flight on the client's workers when a test ends
// (a status check after a run, a session close) must not outlive them. Each
// reaches the Helper of the test that runs now, or nothing.
class TestHelperClients {
public:
    static QuelboHelperClient &standIn() { return *instance().standIn_; }
    static QuelboHelperClient &offline() { return *instance().offline_; }
    static void setSocket(const QString &path)
    {
        std::lock_guard lock(instance().mutex_);
        instance().socket_ = path;
    }

private:
    TestHelperClients()
    {
        const auto client = [this](bool reachable) {
            auto transport = std::make_shared<QuelboHelperSocketTransport>([this, reachable] {
                QuelboHelperEndpoint endpoint;
                std::lock_guard lock(mutex_);
                endpoint.socketPath = reachable ? socket_ : socket_ + QStringLiteral(".nobody");
                endpoint.executablePath = StandInHelper::executable();
                endpoint.startOnDemand = false;
                return endpoint;
            });
            return new QuelboHelperClient(std::move(transport));
        };
        standIn_ = client(true);
        offline_ = client(false);
    }
    static TestHelperClients &instance()
    {
        static auto *clients = new TestHelperClients(); // never destroyed, see above
        return *clients;
    }

    std::mutex mutex_;
    QString socket_;
    QuelboHelperClient *standIn_ = nullptr;
    QuelboHelperClient *offline_ = nullptr;
};

// A temporary home with a project folder, the real stand-in Helper (started
// on demand), the process's embedded interpreter, and a window model of the
// project with its execution side.
class ExecutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
            qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
        QuelboSettingsStore::standard().reload();
        QuelboAppFolders::resetState();
        ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
        QDir().mkpath(helper.home.path() + QStringLiteral("/Bookmark"));
        QuelboFolderBookmarks::shared().loadArchive(QUrl::fromLocalFile(helper.home.path() + QStringLiteral("/Bookmark")));
        ASSERT_TRUE(QDir().mkpath(projectPath));
        TestHelperClients::setSocket(helper.socketPath());
        QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
        if (!runner.isInitialized())
            runner.initializePython();
        ASSERT_TRUE(runner.isInitialized()) << "the embedded interpreter did not start";
    }
    void TearDown() override
    {
        model.reset();
        QuelboAppFolders::resetState();
    }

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

    // The window model and its execution side; with the Helper, the model
    // and the project tools talk to the started stand-in.
    QuelboRunController &open(bool withHelper)
    {
        if (withHelper) {
            if (!helperStarted) {
                EXPECT_TRUE(helper.start());
                helperStarted = true;
            }
        }
        QuelboWorkspaceSession::Services services;
        services.model.helperClient = withHelper ? &TestHelperClients::standIn() : &TestHelperClients::offline();
        services.model.defaults = &defaults;
        services.model.autoSave = [] { return false; };
        services.model.makeDebugger = makeDebugger;
        services.execution = executionServices;
        services.registry = &registry;
        services.surfaces = surfaces;
        model.session = std::make_unique<QuelboWorkspaceSession>(QUrl::fromLocalFile(projectPath), services);
        EXPECT_TRUE(spinUntil([this] { return model->helper().helperStatusChecked; }));
        EXPECT_EQ(model->helper().helperAvailable, withHelper);
        return model.session->execution();
    }

    // The interpreter the user chose for the project, saved as Project
    // Settings saves it (every request about the project then carries it).
    void chooseInterpreter(QuelboInterpreterMode mode, const std::optional<QString> &custom = std::nullopt)
    {
        auto &store = model.session->parts().project.projectStore();
        store.project.interpreterMode = mode;
        store.project.customInterpreterPath = custom;
        store.save();
    }

    StandInHelper helper;
    bool helperStarted = false;
    const QString projectPath = helper.home.path() + QStringLiteral("/project");
    QuelboSettingsStore defaults{helper.home.path() + QStringLiteral("/defaults.json")};
    QuelboWorkspaceRegistry registry;
    // The places the session's window fills; none: its own.
    std::shared_ptr<QuelboWorkspaceSurfaceFactories> surfaces;
    // The window's debugger and the execution side's toolchain; none: the defaults.
    std::function<std::unique_ptr<QuelboDebugSessionModel>()> makeDebugger;
    QuelboRunController::Services executionServices;
    TestSession model;
};
