#pragma once

#include "tests/apps/helper/StandInHelper.h"
#include "tests/apps/quelbo/workspace/model/FakeEditorCoordinators.h"

#include "apps/quelbo/foundation/KelBookmark.h"
#include "apps/quelbo/foundation/KelUrlUtility.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/runtime/VYNExe.h"
#include "apps/quelbo/workspace/model/QuelboACEBridgeModel.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/run/QuelboNativeWorkspaceExecution.h"
#include "libs/platform/QuelboUserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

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

// A temporary home with a project folder, the real stand-in Helper (started
// on demand), the process's embedded interpreter, and a window model of the
// project with its execution side.
class ExecutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
            qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
        QuelboUserDefaults::standard().reload();
        KelUrlUtility::resetState();
        ASSERT_TRUE(KelUrlUtility::setupAppSupportFolders().has_value());
        QDir().mkpath(helper.home.path() + QStringLiteral("/Bookmark"));
        KelBookmark::shared().loadArchive(QUrl::fromLocalFile(helper.home.path() + QStringLiteral("/Bookmark")));
        ASSERT_TRUE(QDir().mkpath(projectPath));
        VYNExe &runner = VYNExe::shared();
        if (!runner.isInitialized())
            runner.initializePython();
        ASSERT_TRUE(runner.isInitialized()) << "the embedded interpreter did not start";
    }
    void TearDown() override
    {
        model.reset();
        QuelboProjectToolExecutor::setHelperClient(nullptr);
        KelUrlUtility::resetState();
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
    QuelboNativeWorkspaceExecution &open(bool withHelper)
    {
        if (withHelper) {
            if (!helperStarted) {
                EXPECT_TRUE(helper.start());
                helperStarted = true;
            }
            QuelboProjectToolExecutor::setHelperClient(&helper.client());
        }
        QuelboNativeWorkspaceModel::Services services;
        services.helperClient = withHelper ? &helper.client() : &offlineClient();
        services.defaults = &defaults;
        services.registry = &registry;
        services.autoSave = [] { return false; };
        model = std::make_unique<QuelboNativeWorkspaceModel>(QUrl::fromLocalFile(projectPath), services);
        EXPECT_TRUE(spinUntil([this] { return model->helper().helperStatusChecked; }));
        EXPECT_EQ(model->helper().helperAvailable, withHelper);
        return QuelboNativeWorkspaceExecution::attach(*model);
    }

    // A client whose Helper never answers.
    QuelboExternalHelperClient &offlineClient()
    {
        if (!offline) {
            QuelboHelperEndpoint endpoint;
            endpoint.socketPath = helper.home.path() + QStringLiteral("/nobody-listens");
            endpoint.startOnDemand = false;
            offline = std::make_unique<QuelboExternalHelperClient>(
                std::make_shared<QuelboHelperXPCTransport>([endpoint] { return endpoint; }));
        }
        return *offline;
    }

    StandInHelper helper;
    bool helperStarted = false;
    std::unique_ptr<QuelboExternalHelperClient> offline;
    const QString projectPath = helper.home.path() + QStringLiteral("/project");
    QuelboUserDefaults defaults{helper.home.path() + QStringLiteral("/defaults.json")};
    QuelboWorkspaceRegistry registry;
    std::unique_ptr<QuelboNativeWorkspaceModel> model;
};
