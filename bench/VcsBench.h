#pragma once

// What the version-control benchmarks share: git run in a folder, a small
// repository, the built quelbo-helper on a socket of a temporary home with a
// client of it and window sessions over it, and the reference timings of
// git itself.
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace VcsBench {

inline bool runGit(const QString &folder, const QStringList &arguments, const QByteArray &input = {}, QByteArray *output = nullptr)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), arguments);
    if (!git.waitForStarted(10000))
        return false;
    if (!input.isEmpty())
        git.write(input);
    git.closeWriteChannel();
    if (!git.waitForFinished(300000) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0) {
        std::fprintf(stderr, "git %s failed: %s\n", qPrintable(arguments.join(u' ')), git.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = git.readAllStandardOutput();
    return true;
}

inline bool makeRepository(const QString &folder)
{
    return QDir().mkpath(folder) && runGit(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")})
           && runGit(folder, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("dev@example.com")})
           && runGit(folder, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Dev")});
}

// The built quelbo-helper on a socket of the temporary home, after the
// benchmark's repositories are made there, and a client of that Helper.
struct HelperRig {
    TempHome home;
    QuelboSettingsStore defaults{home.path() + QStringLiteral("/defaults.json")};
    QuelboWorkspaceRegistry registry;
    QProcess helper;
    std::unique_ptr<QuelboHelperClient> client;
    bool ready = false;

    // `makeRepositories` makes them below the home; false stops the rig.
    explicit HelperRig(const std::function<bool(const QString &home)> &makeRepositories)
    {
        QuelboAppFolders::setupAppSupportFolders();
        if (!makeRepositories(home.path()))
            return;
        const QString socket = home.runtimeDir() + QStringLiteral("/sock");
        const QString program = QFileInfo(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper")).canonicalFilePath();
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(program, {QStringLiteral("--socket"), socket});
        if (!helper.waitForStarted(10000) || !QTest::qWaitFor([&] {
                auto fd = QuelboHelperSocket::connectTo(socket);
                if (fd)
                    ::close(*fd);
                return fd.has_value();
            }, 30000)) {
            std::fprintf(stderr, "quelbo-helper did not start\n");
            return;
        }
        client = std::make_unique<QuelboHelperClient>(std::make_shared<QuelboHelperSocketTransport>([socket, program] {
            QuelboHelperEndpoint endpoint;
            endpoint.socketPath = socket;
            endpoint.executablePath = program;
            endpoint.startOnDemand = false;
            return endpoint;
        }));
        ready = true;
    }
    ~HelperRig()
    {
        client.reset();
        helper.terminate();
        helper.waitForFinished(5000);
    }

    // A window's session on `folder`; not returned before its Helper check,
    // status, history and branches have come in.
    std::unique_ptr<QuelboWorkspaceSession> open(const QString &folder)
    {
        QuelboWorkspaceSession::Services services;
        services.model.helperClient = client.get();
        services.model.defaults = &defaults;
        services.model.autoSave = [] { return false; };
        services.registry = &registry;
        auto session = std::make_unique<QuelboWorkspaceSession>(QUrl::fromLocalFile(folder), services);
        settle(*session);
        return session;
    }
    static void settle(QuelboWorkspaceSession &session)
    {
        QuelboWorkspaceModel &model = session.model();
        if (!QTest::qWaitFor([&] { return model.helper().helperStatusChecked && !model.git().gitStatusRefreshing; }, 60000))
            std::fprintf(stderr, "the window's status load did not finish\n");
        QTest::qWait(300); // the history and branches it started
    }
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double referenceGit(benchmark::State &state, const QString &folder, const QStringList &arguments)
{
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        if (!runGit(folder, arguments, {}, &output)) {
            state.SkipWithError("git failed");
            break;
        }
        benchmark::DoNotOptimize(output);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    return seconds;
}

// A shell pipeline of git's in the folder, timed as the reference beside the
// application (its output read whole); the median in milliseconds.
inline double referenceThroughPipe(benchmark::State &state, const QString &folder, const QString &pipeline)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess shell;
        shell.setWorkingDirectory(folder);
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), pipeline});
        if (!shell.waitForFinished(60000) || shell.exitCode() != 0) {
            state.SkipWithError("the git pipeline failed");
            break;
        }
        benchmark::DoNotOptimize(shell.readAllStandardOutput());
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1e3);
    }
    state.counters["median_ms"] = median(times);
    return median(times);
}

} // namespace VcsBench
