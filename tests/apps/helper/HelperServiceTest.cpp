#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"
#include "libs/helper_protocol/QuelboGitHubAccountTypes.h"
#include "libs/helper_protocol/QuelboHelperDebugTypes.h"
#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperGitTypes.h"
#include "libs/helper_protocol/QuelboHelperRunTypes.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"
#include "libs/helper_protocol/QuelboHelperTerminalTypes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <future>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class HelperServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(helper.start()); }
    StandInHelper helper;
};

TEST_F(HelperServiceTest, StatusPassesEveryVersionGateAndTechnicalStatusNamesThisProcess)
{
    auto status = helper.client().status();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->isConnected());
    EXPECT_FALSE(status->mcpInstalled.value_or(true));
    for (const char *minimum : {"0.3.2", "0.3.3", "0.3.7", "0.5.0", "0.5.1"})
        EXPECT_TRUE(helper.client().requireHelperVersion(QLatin1String(minimum)).has_value()) << minimum;

    auto technical = helper.client().maintenance().technicalStatus();
    ASSERT_TRUE(technical.has_value());
    EXPECT_EQ(technical->processIdentifier, helper.pid());
    EXPECT_EQ(technical->serviceIdentifier, QStringLiteral("com.quelbo.macOS.helper"));
    EXPECT_EQ(technical->terminalSessionCount, 0);
    EXPECT_GT(technical->terminalSessionLimit, 0);
}

TEST_F(HelperServiceTest, RepliesAreTheSharedWireRecords)
{
    using namespace QuelboHelperWire;
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"), {{QStringLiteral("main.py"), QStringLiteral("")}});
    const auto started = helper.post(QStringLiteral("v1/terminal/start"),
                                     {{QStringLiteral("projectPath"), project}, {QStringLiteral("workingDirectoryPath"), project},
                                      {QStringLiteral("columns"), 80}, {QStringLiteral("rows"), 24}});
    ASSERT_TRUE(started.body.value(QStringLiteral("ok")).toBool()) << QJsonDocument(started.body).toJson().toStdString();
    EXPECT_EQ(started.body, throughRecord<TerminalSession>(started.body));
    const QString session = started.body.value(QStringLiteral("sessionID")).toString();
    const QJsonObject run{{QStringLiteral("projectPath"), project}, {QStringLiteral("code"), QStringLiteral("print('hé')\n")}};
    auto git = [&](const char *operation) {
        return QJsonObject{{QStringLiteral("projectPath"), project}, {QStringLiteral("operation"), QLatin1String(operation)}};
    };
    const QList<QJsonObject> replies = expectRepliesAreRecords(
        helper,
        {
            {QStringLiteral("v1/status"), {}, throughRecord<HelperStatus>, QStringLiteral("GET")},
            {QStringLiteral("v1/helper/technical-status"), {}, throughRecord<HelperTechnicalStatus>, QStringLiteral("GET")},
            {QStringLiteral("v1/project/environment"), {{QStringLiteral("projectPath"), project}}, throughRecord<ProjectEnvironment>},
            {QStringLiteral("v1/terminal/read"), {{QStringLiteral("sessionID"), session}, {QStringLiteral("cursor"), 0}},
             throughRecord<TerminalOutput>},
            {QStringLiteral("v1/python/run"), run, throughRecord<RunResponse>},
            {QStringLiteral("v1/process/stop"), {{QStringLiteral("requestID"), QStringLiteral("R-1")}}, throughRecord<StopResponse>},
            {QStringLiteral("v1/git/command"), git("initialize"), throughRecord<GitCommandResponse>},
            {QStringLiteral("v1/git/command"), git("status"), throughRecord<GitCommandResponse>},
            {QStringLiteral("v1/git/command"), git("no-such-operation"), throughRecord<GitCommandResponse>},
            {QStringLiteral("v1/git/identity"), {{QStringLiteral("name"), QStringLiteral("Ada")}, {QStringLiteral("email"), QString()}},
             throughRecord<GitHubAccountsStatus>},
            {QStringLiteral("v1/debug/start"),
             {{QStringLiteral("projectPath"), project}, {QStringLiteral("bundledDebugpyPath"), QStringLiteral("/usr/lib/python3/dist-packages/debugpy")}},
             throughRecord<DebugSessionStart>},
        });
    for (const QJsonObject &reply : replies.mid(0, 8))
        EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool()) << QJsonDocument(reply).toJson().toStdString();
    EXPECT_FALSE(replies[8].value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(replies.last().value(QStringLiteral("ok")).toBool()) << QJsonDocument(replies.last()).toJson().toStdString();
    const QString debugSession = replies.last().value(QStringLiteral("sessionID")).toString();

    // The streaming run and the debug session are read until they have told everything.
    const QJsonObject runStarted = expectRepliesAreRecords(helper, {{QStringLiteral("v1/python/run/start"), run,
                                                                     throughRecord<RunStreamStart>}})
                                       .first();
    ASSERT_TRUE(runStarted.value(QStringLiteral("ok")).toBool()) << QJsonDocument(runStarted).toJson().toStdString();
    const QJsonObject runRead{{QStringLiteral("runID"), runStarted.value(QStringLiteral("runID"))},
                              {QStringLiteral("waitMilliseconds"), 2000}};
    ASSERT_TRUE(waitUntil([&] {
        const QJsonObject chunk = expectRepliesAreRecords(helper, {{QStringLiteral("v1/python/run/read"), runRead,
                                                                    throughRecord<RunStreamChunk>}})
                                      .first();
        return !chunk.value(QStringLiteral("running")).toBool(true);
    }, 60000));
    const QJsonObject debugRead{{QStringLiteral("sessionID"), debugSession}, {QStringLiteral("cursor"), 0},
                                {QStringLiteral("waitMilliseconds"), 200}};
    const QJsonObject output = expectRepliesAreRecords(helper, {{QStringLiteral("v1/debug/read"), debugRead,
                                                                 throughRecord<DebugOutput>}})
                                   .first();
    EXPECT_TRUE(output.value(QStringLiteral("ok")).toBool()) << QJsonDocument(output).toJson().toStdString();
    helper.post(QStringLiteral("v1/debug/close"), {{QStringLiteral("sessionID"), debugSession}});
}

TEST_F(HelperServiceTest, MCPSwitchNeedsTheMCPExecutableBesideTheHelper)
{
    auto refused = helper.client().maintenance().setMCPEnabled(true);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, QuelboExternalHelperErrorCode::mcpFailed);
    EXPECT_EQ(refused.error().message, QStringLiteral("The Quelbo MCP server is not installed beside Quelbo Helper."));

    const QString bin = QDir(helper.home.dataHome()).filePath(QStringLiteral("QuelboHelper/bin"));
    makeProject(bin, QStringLiteral("."), {{QStringLiteral("quelbo-mcp"), QStringLiteral("#!/bin/sh\n")}});
    QFile::setPermissions(bin + QStringLiteral("/quelbo-mcp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto enabled = helper.client().maintenance().setMCPEnabled(true);
    ASSERT_TRUE(enabled.has_value()) << quelboExternalHelperErrorMessage(enabled.error()).toStdString();
    EXPECT_TRUE(enabled->enabled);
    EXPECT_EQ(helper.client().status()->mcpEnabled, true);
    EXPECT_EQ(helper.client().status()->mcpExecutablePath, bin + QStringLiteral("/quelbo-mcp"));

    auto disabled = helper.client().maintenance().setMCPEnabled(false);
    ASSERT_TRUE(disabled.has_value());
    EXPECT_EQ(helper.client().status()->mcpEnabled, false);
}

TEST_F(HelperServiceTest, SecondStartLeavesTheLiveHelperAloneAndAStaleSocketIsReplaced)
{
    QProcess second;
    second.start(StandInHelper::executable(), {QStringLiteral("--socket"), helper.socketPath()});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(helper.client().status().has_value());
    EXPECT_EQ(helper.client().maintenance().technicalStatus()->processIdentifier, helper.pid());

    // A Helper that died leaves its socket file behind.
    helper.process().kill();
    helper.process().waitForFinished(5000);
    ASSERT_TRUE(QFileInfo::exists(helper.socketPath()));
    QProcess third;
    third.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    third.start(StandInHelper::executable(), {QStringLiteral("--socket"), helper.socketPath()});
    ASSERT_TRUE(third.waitForStarted());
    ASSERT_TRUE(waitUntil([&] {
        auto technical = helper.client().maintenance().technicalStatus();
        return technical && technical->processIdentifier == third.processId();
    }));
    third.terminate();
    EXPECT_TRUE(third.waitForFinished(10000));
    // It removed its socket on the way out.
    EXPECT_FALSE(QFileInfo::exists(helper.socketPath()));
}

TEST_F(HelperServiceTest, ClientOfAnotherUserIsRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "switching to another user needs root; this run has uid " << ::getuid();
    // Open the folder and the socket to everyone, so only the Helper's own
    // check stands between another user and the Helper.
    ASSERT_EQ(::chmod(QFile::encodeName(helper.home.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(helper.home.runtimeDir()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(helper.socketPath()).constData(), 0666), 0);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(helper.socketPath());
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const QByteArray frame = QuelboHelperFrame::encode(
        QuelboHelperRequestEnvelope{QStringLiteral("1"), QStringLiteral("GET"), QStringLiteral("/v1/status"), {}, {}}.toJson());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here on: the parent has threads.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(11); // could not even connect: not what this test is about
        ::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 10000) <= 0)
            ::_exit(12);
        char byte;
        // Closed (or reset) without a byte of an answer.
        ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Our own user is still served.
    EXPECT_TRUE(helper.client().status().has_value());
}

TEST_F(HelperServiceTest, RestartAnswersThenComesBackAsANewProcess)
{
    auto restarted = helper.client().maintenance().restartHelper();
    ASSERT_TRUE(restarted.has_value()) << quelboExternalHelperErrorMessage(restarted.error()).toStdString();
    EXPECT_TRUE(restarted->ok);
    ASSERT_TRUE(helper.process().waitForFinished(20000));
    qint64 newPid = 0;
    ASSERT_TRUE(waitUntil([&] {
        auto technical = helper.client().maintenance().technicalStatus();
        newPid = technical ? technical->processIdentifier : 0;
        return newPid != 0 && newPid != helper.pid();
    }));
    // The new Helper is detached from the test: end it ourselves.
    ::kill(pid_t(newPid), SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(newPid), 0) != 0; }));
}

TEST_F(HelperServiceTest, UninstallRemovesTheHelpersFolderAndStops)
{
    const QString folder = QDir(helper.home.dataHome()).filePath(QStringLiteral("QuelboHelper"));
    makeProject(folder, QStringLiteral("bin"), {{QStringLiteral("quelbo-helper"), QStringLiteral("installed copy")}});
    auto uninstalled = helper.client().maintenance().uninstallHelper();
    ASSERT_TRUE(uninstalled.has_value()) << quelboExternalHelperErrorMessage(uninstalled.error()).toStdString();
    EXPECT_FALSE(uninstalled->message.isEmpty());
    ASSERT_TRUE(helper.process().waitForFinished(20000));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(helper.client().status().has_value());
}

TEST_F(HelperServiceTest, UninstallRemovesLinksAndNeverWhatTheyPointAt)
{
    // The Helper's folder is a link to a folder of the user's; a link inside points elsewhere again.
    const QString elsewhere = makeProject(helper.home.path(), QStringLiteral("precious"), {{QStringLiteral("notes.txt"), QStringLiteral("keep")}});
    const QString other = makeProject(helper.home.path(), QStringLiteral("other"), {{QStringLiteral("data.txt"), QStringLiteral("keep")}});
    ASSERT_TRUE(QFile::link(other, QDir(elsewhere).filePath(QStringLiteral("inner-link"))));
    const QString folder = QDir(helper.home.dataHome()).filePath(QStringLiteral("QuelboHelper"));
    // The test home holds an installed Helper's folder; here a link takes its place.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, folder));

    ASSERT_TRUE(helper.client().maintenance().uninstallHelper().has_value());
    ASSERT_TRUE(helper.process().waitForFinished(20000));
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(QDir(elsewhere).filePath(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(QFileInfo(QDir(elsewhere).filePath(QStringLiteral("inner-link"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(QDir(other).filePath(QStringLiteral("data.txt"))));
}

TEST_F(HelperServiceTest, ShutdownEndsEveryChildAndTheTerminalsForegroundJob)
{
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"), {});
    // A run that no request identifier names, ignoring SIGTERM.
    const QString code = QStringLiteral("import os, signal, time\n"
                                        "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                        "open('run.pid', 'w').write(str(os.getpid()))\n"
                                        "time.sleep(600)\n");
    auto run = std::async(std::launch::async, [&] {
        return helper.client().send(helper.client().makeJsonRequest(
            QStringLiteral("v1/python/run"), QStringLiteral("POST"),
            {{QStringLiteral("code"), code}, {QStringLiteral("projectPath"), project}}, 600));
    });
    // A terminal whose foreground job ignores the hang-up.
    auto session = helper.client().terminals().start(QUrl::fromLocalFile(project), std::nullopt, 80, 24, false);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(helper.client()
                    .terminals()
                    .request(QStringLiteral("v1/terminal/write"),
                             QuelboHelperTerminalClient::writeBody(
                                 session->id, QStringLiteral("sh -c 'trap \"\" HUP TERM; echo $$ > job.pid; exec sleep 600'\n")))
                    .has_value());
    const qint64 runPid = waitForPidFile(QDir(project).filePath(QStringLiteral("run.pid")));
    const qint64 jobPid = waitForPidFile(QDir(project).filePath(QStringLiteral("job.pid")));
    ASSERT_GT(runPid, 0);
    ASSERT_GT(jobPid, 0);

    helper.process().terminate();
    ASSERT_TRUE(helper.process().waitForFinished(30000));
    EXPECT_TRUE(waitUntil([&] { return processEnded(runPid); })) << "the run outlived the Helper";
    EXPECT_TRUE(waitUntil([&] { return processEnded(jobPid); })) << "the terminal's job outlived the Helper";
    run.wait();
}

} // namespace

// Each route answers its own method only; a path nobody serves is unknown
// whatever the method.
TEST_F(HelperServiceTest, ARouteAnswersOnlyItsMethod)
{
    const struct {
        const char *method;
        const char *path;
        qint64 status;
    } cases[] = {
        {"GET", "v1/status", 200},
        {"DELETE", "v1/status", 405},
        {"POST", "v1/status", 405},
        {"PUT", "v1/helper/technical-status", 405},
        {"GET", "v1/helper/restart", 405},
        {"GET", "v1/terminal/read", 405},
        {"DELETE", "v1/git/command", 405},
        {"DELETE", "v1/no/such/path", 404},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const auto reply = helper.send(QString::fromLatin1(c.method), QString::fromLatin1(c.path), {});
        EXPECT_EQ(reply.status, c.status);
        if (c.status != 200) {
            EXPECT_FALSE(reply.body.value(QStringLiteral("stderr")).toString().isEmpty());
        }
    }
    // The Helper is still there, and a refused restart restarted nothing.
    auto technical = helper.client().maintenance().technicalStatus();
    ASSERT_TRUE(technical.has_value());
    EXPECT_EQ(technical->processIdentifier, helper.pid());
}

// A text with a NUL character in it would name a shorter path than the one
// sent once the system reads it: such a request is refused before anything
// looks at its paths.
TEST_F(HelperServiceTest, ARequestWithANulInATextIsRefusedBeforeItsPathsAreRead)
{
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"), {{QStringLiteral("main.py"), QString()}});
    const QString nul(QChar(0));
    const QJsonObject bodies[] = {
        {{QStringLiteral("projectPath"), project + nul + QStringLiteral("/../../etc")}, {QStringLiteral("operation"), QStringLiteral("status")}},
        {{QStringLiteral("projectPath"), project},
         {QStringLiteral("operation"), QStringLiteral("stage")},
         {QStringLiteral("paths"), QJsonArray{QStringLiteral("main.py") + nul + QStringLiteral("x")}}},
    };
    for (const QJsonObject &body : bodies) {
        const auto reply = helper.post(QStringLiteral("v1/git/command"), body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body.value(QStringLiteral("stderr")).toString(), QStringLiteral("The request holds a text with a NUL character."));
    }
    EXPECT_TRUE(helper.client().status().has_value());
    EXPECT_FALSE(helper.logText().contains(QStringLiteral("Broken filename"))) << helper.logText().toStdString();
}
