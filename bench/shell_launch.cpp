// links: quelbo_shell quelbo_test_support Qt6::Widgets
// The application's start on an Xvfb display: a second start handing its
// folder to the running instance, and a launch until the launcher answers
// (its event loop runs, the window shown), each next to the floor of
// starting a Qt program on the same display that only makes its
// QApplication and exits. Run from build/bench/ with the program built.
#include "apps/quelbo/shell/QuelboSingleInstance.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

QString program() { return QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo"); }

struct Display {
    Display()
    {
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        xvfb.waitForStarted();
        QByteArray number;
        while (!number.contains('\n') && xvfb.waitForReadyRead(30000))
            number += xvfb.readAllStandardOutput();
        name = ":" + QString::fromLatin1(number.trimmed());
    }
    ~Display()
    {
        xvfb.kill();
        xvfb.waitForFinished();
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        // A cache that outlives the run, so the font cache is warm as on a
        // user's machine; everything else lives in the temporary home.
        env.insert("XDG_CACHE_HOME", QStringLiteral(QUELBO_BINARY_DIR "/bench/cache"));
        return env;
    }
    QProcess xvfb;
    QString name;
};

// Sends an empty hand-over until the running instance answers it.
bool waitForAnswer(const QString &socketPath)
{
    const QByteArray message = QuelboSingleInstance::encode({}, "/");
    for (int attempt = 0; attempt < 20000; ++attempt) {
        auto fd = QuelboHelperSocket::connectTo(socketPath);
        if (!fd) {
            QThread::usleep(2000);
            continue;
        }
        QuelboHelperSocket::writeAll(*fd, message);
        pollfd poller{*fd, POLLIN, 0};
        char reply[8] = {};
        const bool answered = ::poll(&poller, 1, 60000) == 1 && ::read(*fd, reply, sizeof reply) > 0;
        ::close(*fd);
        return answered;
    }
    return false;
}

struct Running {
    Running(const Display &display, const TempHome &home)
        : socketPath(home.runtimeDir() + "/com.quelbo.macOS.app")
    {
        process.setProcessEnvironment(display.environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program(), {});
        process.waitForStarted();
        answered = waitForAnswer(socketPath);
    }
    ~Running()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(60000);
    }
    QString socketPath;
    QProcess process;
    bool answered = false;
};

bool runToEnd(const Display &display, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(display.environment());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program(), arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

void BM_SecondStartHandsOverItsFolder(benchmark::State &state)
{
    TempHome home;
    Display display;
    const QString folder = home.path() + "/project";
    QDir().mkpath(folder);
    Running first(display, home);
    if (!first.answered) {
        state.SkipWithError("the first instance never answered");
        return;
    }
    for (auto _ : state)
        if (!runToEnd(display, {folder})) {
            state.SkipWithError("the second start failed");
            break;
        }
}
BENCHMARK(BM_SecondStartHandsOverItsFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_LaunchUntilTheLauncherAnswers(benchmark::State &state)
{
    TempHome home;
    Display display;
    { Running warmUp(display, home); } // the first launch lays out Application Support
    for (auto _ : state) {
        // Timed from the start until the answer; quitting is not part of it.
        QElapsedTimer timer;
        timer.start();
        Running launch(display, home);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!launch.answered) {
            state.SkipWithError("the launcher never answered");
            break;
        }
    }
}
BENCHMARK(BM_LaunchUntilTheLauncherAnswers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The floor: a Qt program on the same display that only starts and exits.
void BM_ReferenceQtProgramStart(benchmark::State &state)
{
    Display display;
    const QString self = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(display.environment());
        process.start(self, {"--qapplication-only"});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the reference program failed");
            break;
        }
    }
}
BENCHMARK(BM_ReferenceQtProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--qapplication-only") {
        QApplication app(argc, argv);
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
