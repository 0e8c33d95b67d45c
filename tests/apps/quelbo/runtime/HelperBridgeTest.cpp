// A run that routes to the Helper goes through the application's Helper
// client: status, streaming start, cursor reads, input and close reach the
// Helper's socket, and output comes back to the run's callbacks.
#include "RuntimeTestSupport.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboProject.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/FakeHelper.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QJsonObject parsed(const QByteArray &body) { return QJsonDocument::fromJson(body).object(); }

// The client finds the Helper where the runtime folder says and trusts only
// the configured executable: here, this test program.
void reach(const FakeHelper &fake)
{
    qputenv("XDG_RUNTIME_DIR", fake.runtimeDir().toUtf8());
    QuelboSettingsStore::standard().reload();
    QuelboSettingsStore::standard().setValue(QStringLiteral("Quelbo.Helper.ExecutablePath"),
                                            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

// Declared dependencies send the project's runs to the Helper.
void declareDependencies(const QTemporaryDir &project)
{
    QFile requirements(project.path() + "/requirements.txt");
    ASSERT_TRUE(requirements.open(QIODevice::WriteOnly));
    requirements.write("rich\n");
}

// Once the run is closed nothing may reach for a Helper again: with no one
// listening, the client would start the configured executable, this program.
void leave(const TempHome &home, QuelboEmbeddedPython &runner)
{
    QuelboSettingsStore::standard().setValue(QStringLiteral("Quelbo.Helper.ExecutablePath"),
                                            home.path() + QStringLiteral("/no-helper-here"));
    runner.setHelperBridge(QuelboRunHelperBridge{});
}

bool closed(const FakeHelper &fake)
{
    for (const auto &request : fake.requests())
        if (request.path == QLatin1String("/v1/python/run/close"))
            return true;
    return false;
}

} // namespace

TEST(HelperBridge, RoutedRunStreamsThroughTheHelperClientWithInput)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    TempHome home;
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    reach(fake);

    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.6.0"})"});
    fake.route("POST", "/v1/python/run/start", FakeHelper::Response{200, R"({"ok":true,"runID":"R1"})"});
    fake.route("POST", "/v1/python/run/close", FakeHelper::Response{200, R"({"ok":true})"});
    // The program asks for a name, then answers once the input has arrived.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    fake.route("POST", "/v1/python/run/input", [answered](const FakeHelper::Request &) {
        answered->store(true);
        return FakeHelper::Response{200, R"({"ok":true})"};
    });
    // A real Helper answers each read with what lies past the caller's cursor.
    fake.route("POST", "/v1/python/run/read", [answered](const FakeHelper::Request &request) {
        const int cursor = parsed(request.body).value("stdoutCursor").toInt();
        QJsonObject reply{{"ok", true}, {"running", !answered->load()}, {"stderrCursor", 0}};
        const QByteArray all = answered->load() ? QByteArray("Name? Hi Ada\n") : QByteArray("Name? ");
        reply.insert("stdout", QString::fromLatin1(all.mid(cursor).toBase64()));
        reply.insert("stdoutCursor", int(all.size()));
        if (answered->load())
            reply.insert("exitCode", 0);
        return FakeHelper::Response{200, json(reply)};
    });

    QTemporaryDir project;
    declareDependencies(project);

    // The application's client of the Helper, played here by the fake.
    QuelboHelperClient client;
    runner.setHelperBridge(QuelboEmbeddedPython::helperBridge(client));
    QString output;
    int prompts = 0;
    auto future = runner.runUserCode(
        QStringLiteral("name = input('Name? ')\nprint('Hi', name)"), project.path() + "/app.py", std::nullopt, true,
        QuelboRunRouting::projectContext(QuelboProject{}, project.path(), std::nullopt),
        [&](const QString &text) { output += text; },
        [&](const QString &) {
            if (prompts++ == 0)
                runner.submitInput(QStringLiteral("Ada"));
        });
    auto result = awaitResult(future);
    ASSERT_TRUE(result) << qPrintable(result.error().message);
    EXPECT_EQ(result->first, QStringLiteral("Name? Hi Ada\n"));
    EXPECT_EQ(output, QStringLiteral("Name? Hi Ada\n"));
    EXPECT_GE(prompts, 1);

    QList<FakeHelper::Request> starts, inputs;
    for (const auto &request : fake.requests()) {
        if (request.path == QLatin1String("/v1/python/run/start"))
            starts.append(request);
        if (request.path == QLatin1String("/v1/python/run/input"))
            inputs.append(request);
    }
    ASSERT_EQ(starts.size(), 1);
    const QJsonObject body = parsed(starts[0].body);
    EXPECT_EQ(body.value("projectPath").toString(), project.path());
    EXPECT_EQ(body.value("filename").toString(), project.path() + "/app.py");
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(parsed(inputs[0].body).value("runID").toString(), QStringLiteral("R1"));
    EXPECT_EQ(QByteArray::fromBase64(parsed(inputs[0].body).value("input").toString().toLatin1()), QByteArray("Ada\n"));

    // The run is closed in the background.
    EXPECT_TRUE(spinUntil([&] { return closed(fake); }));
    leave(home, runner);
}

// Stop of the user's run stops that run, by its own request, even when the
// client's latest run is a tool's started after it (coverage, the profiler),
// which has a Stop of its own.
TEST(HelperBridge, StopEndsTheUsersRunNotTheClientsLatest)
{
    QuelboEmbeddedPython &runner = startedRuntime();
    TempHome home;
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    reach(fake);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.6.0"})"});
    fake.route("POST", "/v1/python/run/start", FakeHelper::Response{200, R"({"ok":true,"runID":"R1"})"});
    fake.route("POST", "/v1/python/run/close", FakeHelper::Response{200, R"({"ok":true})"});
    fake.route("POST", "/v1/process/stop", [stopped](const FakeHelper::Request &) {
        stopped->store(true);
        return FakeHelper::Response{200, R"({"ok":true,"stopped":true,"message":"stopped"})"};
    });
    // The program prints until it is stopped.
    fake.route("POST", "/v1/python/run/read", [stopped](const FakeHelper::Request &request) {
        const int cursor = parsed(request.body).value("stdoutCursor").toInt();
        const QByteArray all("tick\n");
        QJsonObject reply{{"ok", true}, {"running", !stopped->load()}, {"stderrCursor", 0}};
        reply.insert("stdout", QString::fromLatin1(all.mid(cursor).toBase64()));
        reply.insert("stdoutCursor", int(all.size()));
        if (stopped->load())
            reply.insert("exitCode", -15);
        return FakeHelper::Response{200, json(reply)};
    });

    QTemporaryDir project;
    declareDependencies(project);

    // The application's client of the Helper, played here by the fake.
    QuelboHelperClient client;
    runner.setHelperBridge(QuelboEmbeddedPython::helperBridge(client));
    QString output;
    auto future = runner.runUserCode(QStringLiteral("while True: print('tick')"), project.path() + "/app.py", std::nullopt, true,
                                     QuelboRunRouting::projectContext(QuelboProject{}, project.path(), std::nullopt),
                                     [&](const QString &text) { output += text; }, [](const QString &) {});
    ASSERT_TRUE(spinUntil([&] { return output.contains(QStringLiteral("tick")); }));
    QString started;
    for (const auto &request : fake.requests())
        if (request.path == QLatin1String("/v1/python/run/start"))
            started = parsed(request.body).value("requestID").toString();
    ASSERT_FALSE(started.isEmpty());
    client.setActiveRunID(QStringLiteral("a-coverage-run"));
    runner.forceStop();
    ASSERT_TRUE(spinUntil([&] { return stopped->load(); }));
    for (const auto &request : fake.requests())
        if (request.path == QLatin1String("/v1/process/stop"))
            EXPECT_EQ(parsed(request.body).value("requestID").toString(), started);
    (void)awaitResult(future);
    EXPECT_TRUE(spinUntil([&] { return closed(fake); }));
    leave(home, runner);
}
