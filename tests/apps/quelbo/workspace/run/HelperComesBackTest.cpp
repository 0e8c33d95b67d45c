// An installed Helper that ends (killed, crashed) is started again by the next
// request, a bounded number of times, and the window says what happened; a
// Helper left running with another environment is started again with ours.
// Against the real stand-in, installed in a temporary home and started by
// the application's own transport on demand.
#include "tests/apps/helper/StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool processGone(qint64 pid)
{
    // Started detached, the Helper is not our child: it is gone once /proc
    // no longer lists it or lists it as a zombie of its new parent.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

class HelperComesBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installed = QDir(home.dataHome()).filePath(QStringLiteral("QuelboHelper/bin/quelbo-helper"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).path()));
        ASSERT_TRUE(QFile::copy(StandInHelper::executable(), installed));
        project = home.path() + QStringLiteral("/project");
        ASSERT_TRUE(QDir().mkpath(project));
    }
    void TearDown() override
    {
        for (qint64 pid : std::as_const(started))
            ::kill(pid_t(pid), SIGTERM);
    }
    // The application's transport to the installed Helper, as a new Quelbo makes it.
    std::unique_ptr<QuelboHelperClient> newClient()
    {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = QuelboHelperSocket::defaultSocketPath();
        endpoint.executablePath = installed;
        endpoint.startOnDemand = true;
        return std::make_unique<QuelboHelperClient>(std::make_shared<QuelboHelperSocketTransport>([endpoint] { return endpoint; }));
    }
    qint64 helperPid(QuelboHelperClient &client)
    {
        const auto technical = client.maintenance().technicalStatus();
        if (!technical)
            return 0;
        if (!started.contains(technical->processIdentifier))
            started.append(technical->processIdentifier);
        return technical->processIdentifier;
    }
    // Kills the Helper outright and waits until the client has seen its connection end.
    void killNine(qint64 pid, QuelboHelperClient &client)
    {
        ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return processGone(pid) && !client.transport().hasActiveConnection(); }));
    }
    QString helperSees(QuelboHelperClient &client, const QString &variable)
    {
        const auto run = client.runs().runPythonBuffered(QStringLiteral("import os; print(os.environ.get('%1'))").arg(variable),
                                                         QUrl::fromLocalFile(project), std::nullopt, std::nullopt, false, std::nullopt);
        return run ? run->first.trimmed() : QStringLiteral("(the run failed)");
    }

    TempHome home;
    QString installed;
    QString project;
    QList<qint64> started;
};

// kill -9, then the next request: the installed Helper is started again and
// answers, with a line in the log; a Helper that keeps dying is started at
// most three times a minute, until the user asks for a start.
TEST_F(HelperComesBackTest, AKilledHelperIsStartedAgainByTheNextRequestAFewTimesAMinute)
{
    LogCapture log;
    auto client = newClient();
    ASSERT_TRUE(client->transport().mayStartHelper());
    const qint64 first = helperPid(*client);
    ASSERT_NE(first, 0) << "the first request did not start the installed Helper";

    killNine(first, *client);
    const qint64 second = helperPid(*client);
    ASSERT_NE(second, 0) << client->transport().startFailure().value_or(QString()).toStdString();
    EXPECT_NE(second, first);
    EXPECT_EQ(log.count(QStringLiteral("Quelbo Helper had ended; starting %1 again (start 2 of at most 3 within a minute).").arg(installed)), 1);

    killNine(second, *client);
    ASSERT_NE(helperPid(*client), 0);
    killNine(started.last(), *client);
    EXPECT_EQ(helperPid(*client), 0) << "a fourth start within the minute";
    EXPECT_EQ(client->transport().startFailure(),
              QStringLiteral("Quelbo Helper ended 3 times within a minute, so Quelbo stopped starting it."));

    client->transport().allowStartingAgain();
    EXPECT_NE(helperPid(*client), 0);
    EXPECT_FALSE(client->transport().startFailure());
}

// What the window shows: "Checking" while the Helper is started again, then
// the notice; and an installed Helper that cannot start is offered Start
// Helper with the reason, never Set Up.
TEST_F(HelperComesBackTest, TheWindowSaysTheHelperWasStartedAgainOrWhyItCouldNot)
{
    auto client = newClient();
    QuelboHelperStatusModel status(*client);
    const quint64 observer = client->transport().addConnectionObserver([&status](bool connected) {
        QMetaObject::invokeMethod(&status, [&status, connected] { status.handleConnectionChange(connected); }, Qt::QueuedConnection);
    });
    QSignalSpy notices(&status, &QuelboHelperStatusModel::notice);
    status.refreshDependentState();
    QTRY_VERIFY_WITH_TIMEOUT(status.state().helperAvailable, 20000);
    EXPECT_TRUE(status.state().helperInstalled);

    // Between the end and the new start the window only says it is checking:
    // no state in which it would offer a set-up or a start.
    bool offeredSomething = false;
    bool checked = true;
    QObject::connect(&status, &QuelboHelperStatusModel::changed, [&] {
        checked = checked && status.state().helperStatusChecked;
        offeredSomething = offeredSomething || (status.state().helperStatusChecked && !status.state().helperAvailable);
    });
    killNine(helperPid(*client), *client);
    QTRY_VERIFY_WITH_TIMEOUT(!checked, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(status.state().helperAvailable, 20000);
    EXPECT_FALSE(checked) << "the window went on as if nothing had ended";
    EXPECT_FALSE(offeredSomething);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().first().toString(), QStringLiteral("Quelbo Helper stopped and was started again"));
    EXPECT_NE(helperPid(*client), 0);

    // The installed program is now one that never opens its socket.
    ASSERT_TRUE(QFile::remove(installed));
    QFile broken(installed);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("#!/bin/sh\nexit 1\n");
    broken.close();
    ASSERT_TRUE(broken.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    killNine(started.last(), *client);
    QTRY_VERIFY_WITH_TIMEOUT(status.state().helperStatusChecked && !status.state().helperAvailable, 20000);
    EXPECT_TRUE(status.state().helperInstalled);
    EXPECT_EQ(status.state().helperStartFailure, QStringLiteral("Quelbo Helper was started but did not open its socket within 3 seconds."));
    EXPECT_EQ(notices.size(), 1);

    const auto need = QuelboProjectNeed::helper(QStringLiteral("Python Console"));
    const auto look = QuelboRecoveryCard::presentation(need, status.state().helperStartFailure);
    EXPECT_EQ(look.primaryTitle, QStringLiteral("Start Helper"));
    EXPECT_EQ(QuelboRecoveryCard::title(need, status.state().helperStartFailure), QStringLiteral("Quelbo Helper is not running"));
    EXPECT_EQ(QuelboRecoveryCard::message(need, status.state().helperStartFailure), *status.state().helperStartFailure);
    // A Helper that is not installed is still set up.
    EXPECT_EQ(QuelboRecoveryCard::presentation(need, std::nullopt).primaryTitle, QStringLiteral("Set Up Helper\u2026"));
    client->transport().removeConnectionObserver(observer);
}

// A Helper left running by an earlier Quelbo keeps the environment of that
// start; a new Quelbo with another DOCKER_HOST gets a Helper whose tools see its own.
TEST_F(HelperComesBackTest, AHelperStartedWithAnotherEnvironmentIsStartedAgainWithOurs)
{
    const QByteArray saved = qgetenv("DOCKER_HOST");
    qputenv("DOCKER_HOST", "unix:///first/docker.sock");
    LogCapture log;
    auto earlier = newClient();
    const qint64 first = helperPid(*earlier);
    ASSERT_NE(first, 0);
    EXPECT_EQ(helperSees(*earlier, QStringLiteral("DOCKER_HOST")), QStringLiteral("unix:///first/docker.sock"));
    earlier.reset();

    // The same environment: the running Helper is kept.
    auto same = newClient();
    EXPECT_EQ(helperPid(*same), first);
    same.reset();

    qputenv("DOCKER_HOST", "unix:///second/docker.sock");
    auto later = newClient();
    EXPECT_EQ(helperSees(*later, QStringLiteral("DOCKER_HOST")), QStringLiteral("unix:///second/docker.sock"));
    EXPECT_NE(helperPid(*later), first);
    EXPECT_TRUE(waitUntil([&] { return processGone(first); })) << "the Helper of the earlier start was left running";
    EXPECT_EQ(log.count(QStringLiteral("The running Helper was started with another DOCKER_HOST; starting it again")), 1);
    if (saved.isNull())
        qunsetenv("DOCKER_HOST");
    else
        qputenv("DOCKER_HOST", saved);
}

// A Helper asked to uninstall itself stops before its folder is gone: its
// ending is no reason to start the program it leaves behind; a new
// installation in its place is started.
TEST_F(HelperComesBackTest, AHelperBeingUninstalledIsNotStartedAgainButANewInstallationIs)
{
    auto client = newClient();
    const qint64 first = helperPid(*client);
    ASSERT_NE(first, 0);
    client->transport().holdStarts();
    EXPECT_FALSE(client->transport().mayStartHelper());
    killNine(first, *client);
    EXPECT_EQ(helperPid(*client), 0) << "the program being removed was started again";

    ASSERT_TRUE(QFile::remove(installed));
    ASSERT_TRUE(QFile::copy(StandInHelper::executable(), installed));
    EXPECT_TRUE(client->transport().mayStartHelper());
    EXPECT_NE(helperPid(*client), 0);
}

// Which variables count, as a table.
TEST(HelperEnvironmentDifferenceTest, OnlyTheVariablesTheToolsReadCount)
{
    using T = QuelboHelperSocketTransport;
    const QMap<QString, QString> base{{"PATH", "/usr/bin"}, {"HOME", "/h"}, {"AWS_PROFILE", "dev"}};
    struct Case {
        const char *name;
        QMap<QString, QString> application;
        QStringList differing;
    };
    const QList<Case> cases{
        {"the same", base, {}},
        {"another HOME", {{"PATH", "/usr/bin"}, {"HOME", "/other"}, {"AWS_PROFILE", "dev"}}, {}},
        {"another PATH", {{"PATH", "/opt/bin:/usr/bin"}, {"HOME", "/h"}, {"AWS_PROFILE", "dev"}}, {"PATH"}},
        {"an AWS profile gone, a region and a Docker context new",
         {{"PATH", "/usr/bin"}, {"HOME", "/h"}, {"AWS_REGION", "eu-west-1"}, {"DOCKER_CONTEXT", "remote"}},
         {"AWS_PROFILE", "AWS_REGION", "DOCKER_CONTEXT"}},
        {"set but empty is not unset", {{"PATH", "/usr/bin"}, {"HOME", "/h"}, {"AWS_PROFILE", "dev"}, {"KUBECONFIG", ""}}, {"KUBECONFIG"}},
        {"gcloud's folder", {{"PATH", "/usr/bin"}, {"AWS_PROFILE", "dev"}, {"CLOUDSDK_CONFIG", "/c"}}, {"CLOUDSDK_CONFIG"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(T::environmentDifference(base, c.application), c.differing) << c.name;
}

} // namespace
