#include "StandInHelper.h"

#include <QFileInfo>
#include <QCoreApplication>

#include <csignal>

namespace {

// A program that ignores SIGTERM, says its pid in a file and sleeps.
QString sleeper(const QString &pidFile)
{
    return QStringLiteral("import os, signal, time\n"
                          "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                          "open('%1.tmp', 'w').write(str(os.getpid()))\n"
                          "os.rename('%1.tmp', '%1')\n"
                          "time.sleep(600)\n")
        .arg(pidFile);
}

struct ClientCase {
    const char *name;
    // Starts something that keeps a program running on behalf of the client.
    std::function<void(OtherClient &, const QString &project)> begin;
};

class HelperClientEndTest : public ::testing::TestWithParam<ClientCase> {};

// An application that dies without closing what it started leaves nothing
// running: the Helper sees its connection drop and its process gone.
TEST_P(HelperClientEndTest, WhatAKilledClientStartedEnds)
{
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"), {});
    OtherClient other(helper.socketPath());
    GetParam().begin(other, project);
    const qint64 program = waitForPidFile(QDir(project).filePath(QStringLiteral("program.pid")));
    ASSERT_GT(program, 0);

    other.kill();
    EXPECT_TRUE(waitUntil([&] { return processEnded(program); }, 60000)) << "the program outlived its client";
    // The Helper itself goes on serving.
    EXPECT_TRUE(helper.client().status().has_value());
}

const ClientCase clientCases[] = {
    {"BufferedRun",
     [](OtherClient &client, const QString &project) {
         // Its reply would come only when the program ends.
         client.send(QStringLiteral("/v1/python/run"), {{QStringLiteral("code"), sleeper(QStringLiteral("program.pid"))},
                                                         {QStringLiteral("projectPath"), project}});
     }},
    {"StreamingRun",
     [](OtherClient &client, const QString &project) {
         const auto started = client.request(QStringLiteral("/v1/python/run/start"), {{QStringLiteral("code"), sleeper(QStringLiteral("program.pid"))},
                                                                                       {QStringLiteral("projectPath"), project}});
         ASSERT_TRUE(started && started->value(QStringLiteral("ok")).toBool());
     }},
    {"Terminal",
     [](OtherClient &client, const QString &project) {
         const auto started = client.request(QStringLiteral("/v1/terminal/start"), {{QStringLiteral("projectPath"), project},
                                                                                    {QStringLiteral("columns"), 80},
                                                                                    {QStringLiteral("rows"), 24}});
         ASSERT_TRUE(started && started->value(QStringLiteral("ok")).toBool());
         // The terminal's job ignores the hang-up and SIGTERM.
         const QByteArray command = "sh -c 'trap \"\" HUP TERM; echo $$ > program.pid; exec sleep 600'\n";
         const auto written = client.request(QStringLiteral("/v1/terminal/write"),
                                             {{QStringLiteral("sessionID"), started->value(QStringLiteral("sessionID"))},
                                              {QStringLiteral("input"), QString::fromLatin1(command.toBase64())}});
         ASSERT_TRUE(written && written->value(QStringLiteral("ok")).toBool());
     }},
};

INSTANTIATE_TEST_SUITE_P(Starts, HelperClientEndTest, ::testing::ValuesIn(clientCases),
                         [](const ::testing::TestParamInfo<ClientCase> &info) { return std::string(info.param.name); });

// A client that only drops its connection comes back for what it started.
TEST(HelperClientEnd, ADroppedConnectionOfALiveClientEndsNothing)
{
    StandInHelper helper;
    // The Helper looks for a dropped client's end for one second, not five.
    ASSERT_TRUE(helper.start(QStringLiteral("clientEnd=1")));
    const qint64 self = QCoreApplication::applicationPid();
    // The connection that found the socket answering has dropped already:
    // once the Helper has made up its mind about that one, the next line is ours.
    ASSERT_TRUE(waitUntil([&] { return helper.timesSeenLivingOn(self) >= 1; }, 60000));
    const int before = helper.timesSeenLivingOn(self);
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"), {});
    const auto started = helper.post(QStringLiteral("v1/python/run/start"),
                                     {{QStringLiteral("code"), sleeper(QStringLiteral("program.pid"))}, {QStringLiteral("projectPath"), project}});
    ASSERT_TRUE(started.body.value(QStringLiteral("ok")).toBool());
    const qint64 program = waitForPidFile(QDir(project).filePath(QStringLiteral("program.pid")));
    ASSERT_GT(program, 0);
    // This process drops its connection: a new client opens a new one.
    const QString runID = started.body.value(QStringLiteral("runID")).toString();
    helper.reconnect();
    ASSERT_TRUE(waitUntil([&] { return helper.timesSeenLivingOn(self) > before; }, 60000))
        << "the Helper never made up its mind about the dropped connection";
    const auto read = helper.post(QStringLiteral("v1/python/run/read"), {{QStringLiteral("runID"), runID}});
    EXPECT_TRUE(read.body.value(QStringLiteral("running")).toBool());
    EXPECT_FALSE(processEnded(program));
    helper.post(QStringLiteral("v1/python/run/close"), {{QStringLiteral("runID"), runID}});
    EXPECT_TRUE(waitUntil([&] { return processEnded(program); }, 60000));
}

// Killed outright, the Helper runs nothing that could stop its programs: the
// kernel ends them.
TEST(HelperClientEnd, AKilledHelperTakesItsRunsWithIt)
{
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"), {});
    OtherClient other(helper.socketPath());
    other.send(QStringLiteral("/v1/python/run"), {{QStringLiteral("code"), sleeper(QStringLiteral("buffered.pid"))},
                                                  {QStringLiteral("projectPath"), project}});
    const auto streaming = helper.post(QStringLiteral("v1/python/run/start"),
                                       {{QStringLiteral("code"), sleeper(QStringLiteral("streaming.pid"))}, {QStringLiteral("projectPath"), project}});
    ASSERT_TRUE(streaming.body.value(QStringLiteral("ok")).toBool());
    const qint64 buffered = waitForPidFile(QDir(project).filePath(QStringLiteral("buffered.pid")));
    const qint64 streamed = waitForPidFile(QDir(project).filePath(QStringLiteral("streaming.pid")));
    ASSERT_GT(buffered, 0);
    ASSERT_GT(streamed, 0);

    helper.process().kill();
    EXPECT_TRUE(waitUntil([&] { return processEnded(buffered); }, 60000)) << "the buffered run outlived the Helper";
    EXPECT_TRUE(waitUntil([&] { return processEnded(streamed); }, 60000)) << "the streaming run outlived the Helper";
}

} // namespace
