/*
 * Runs a copy of the Helper from its installation folder, replaces the file under the running
 * process and checks which program serves the socket afterwards. One test has the old process
 * restart itself; the other lets a client with start on demand find the mismatch. Both compare the
 * executable path of the answering process with the installed file. Processes that the test did
 * not start itself are noted in started, so that TearDown can end them.
 */
#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <csignal>
#include <unistd.h>

namespace {

using Client = QuelboHelperClient;

// The Helper installed in its folder, then replaced by a new installation
// while it runs (a file renamed over it, as an update does).
class HelperReplacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installed = QDir(home.dataHome()).filePath(QStringLiteral("QuelboHelper/bin/quelbo-helper"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).path()));
        ASSERT_TRUE(QFile::copy(StandInHelper::executable(), installed));
    }
    void TearDown() override
    {
        // These Helpers were started by the old Helper or by a client, so running does not own
        // them and they have to be signalled by process ID.
        for (qint64 pid : started)
            ::kill(pid_t(pid), SIGTERM);
        running.terminate();
        running.waitForFinished(10000);
    }
    bool startInstalled(const QStringList &arguments)
    {
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(installed, arguments);
        // A started process may not be listening yet. Only a successful connection shows that the
        // socket is ready, and that trial connection is closed again at once.
        return running.waitForStarted(10000) && waitUntil([&] {
                   auto fd = QuelboHelperSocket::connectTo(socketPath());
                   if (fd)
                       ::close(*fd);
                   return fd.has_value();
               });
    }
    void replaceInstalled()
    {
        const QString next = installed + QStringLiteral(".new");
        ASSERT_TRUE(QFile::copy(StandInHelper::executable(), next));
        // The rename swaps the directory entry in one step, while the running process keeps the
        // old file's contents. Linux then shows its executable path with " (deleted)" at the end,
        // which the next check uses to prove that the replacement took hold.
        ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(installed).constData()), 0);
        ASSERT_EQ(QuelboHelperSocket::processExecutable(pid_t(running.processId())), installed + QStringLiteral(" (deleted)"));
    }
    std::unique_ptr<Client> clientFor(const QString &executable, bool startOnDemand)
    {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = socketPath();
        endpoint.executablePath = executable;
        endpoint.startOnDemand = startOnDemand;
        // The lambda holds its own copy of endpoint, since the transport outlives this function's
        // local variable.
        return std::make_unique<Client>(std::make_shared<QuelboHelperSocketTransport>([endpoint] { return endpoint; }));
    }
    static QString socketPath() { return QuelboHelperSocket::defaultSocketPath(); }

    TempHome home;
    QString installed;
    QProcess running;
    QList<qint64> started;
};

TEST_F(HelperReplacementTest, RestartRunsTheInstalledProgramNotTheReplacedImage)
{
    ASSERT_TRUE(startInstalled({}));
    replaceInstalled();
    // The replaced copy can still be told to restart by a client that checks the user only.
    auto lenient = clientFor(QString(), false);
    ASSERT_TRUE(lenient->maintenance().restartHelper().has_value());
    ASSERT_TRUE(running.waitForFinished(20000));

    auto strict = clientFor(installed, false);
    qint64 pid = 0;
    ASSERT_TRUE(waitUntil([&] {
        auto technical = lenient->maintenance().technicalStatus();
        // A process ID of 0 stands for no answer yet, as the new Helper needs a moment before it
        // listens.
        pid = technical ? technical->processIdentifier : 0;
        return pid != 0 && pid != running.processId();
    }));
    started.append(pid);
    // A process still on the old image would show the path with " (deleted)" and fail this
    // comparison.
    EXPECT_EQ(QuelboHelperSocket::processExecutable(pid_t(pid)), QFileInfo(installed).canonicalFilePath());
    // The application's own check accepts it.
    EXPECT_TRUE(strict->status().has_value());
}

TEST_F(HelperReplacementTest, ClientStartsTheInstalledHelperWhenTheRunningOneWasReplaced)
{
    ASSERT_TRUE(startInstalled({}));
    // Taken now because QProcess reports 0 once the process has ended.
    const qint64 oldPid = running.processId();
    replaceInstalled();

    auto client = clientFor(installed, true);
    auto status = client->maintenance().technicalStatus();
    ASSERT_TRUE(status.has_value()) << quelboExternalHelperErrorMessage(status.error()).toStdString();
    // Noted before the checks below, so the new Helper is ended even when one of them fails.
    started.append(status->processIdentifier);
    EXPECT_NE(status->processIdentifier, oldPid);
    EXPECT_EQ(QuelboHelperSocket::processExecutable(pid_t(status->processIdentifier)), QFileInfo(installed).canonicalFilePath());
    // The older copy was ended, not left running beside it.
    EXPECT_TRUE(running.waitForFinished(20000));
}

} // namespace
