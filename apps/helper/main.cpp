// quelbo-helper: does the work the application leaves to a separate program
// (virtual environments, pip, runs in a project's interpreter, terminals, git),
// answering over a Unix-domain socket.

#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperDebugService.h"
#include "apps/helper/HelperPythonEnvironment.h"
#include "apps/helper/HelperRequestRouter.h"
#include "apps/helper/HelperRunService.h"
#include "apps/helper/HelperServer.h"
#include "apps/helper/HelperTerminalSession.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "libs/language_server/QuelboLanguageServerPool.h"
#include "libs/utilities/QuelboGuardedThread.h"
#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "quelbo-helper: %s\n", text.toLocal8Bit().constData());
}

void onSignal(int)
{
    HelperServer::requestStop(HelperShutdownMode::stop);
}

bool liveHelperAt(const QString &socketPath)
{
    auto fd = QuelboHelperSocket::connectTo(socketPath);
    if (!fd)
        return false;
    ::close(*fd);
    return true;
}

// A new copy of ourselves, detached, for a restart. It waits for our lock.
// It runs the installed program by its path: when the file was replaced
// while we ran, that is the new version (our own image is the deleted one,
// which the application would refuse).
void startReplacement(const QByteArray &executable, const QStringList &arguments)
{
    const pid_t pid = ::fork();
    if (pid != 0) {
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        return;
    }
    ::setsid();
    if (::fork() != 0)
        ::_exit(0);
    QList<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.append(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (auto &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(executable.isEmpty() ? "/proc/self/exe" : executable.constData(), argv.data());
    ::_exit(127);
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    // A link is removed itself, never what it points at.
    return ::remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

// Removes a folder and everything in it without following a symbolic link,
// also when the folder itself is one.
bool removeTreeWithoutFollowingLinks(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0)
        return errno == ENOENT;
    return ::nftw(encoded.constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing the starter left open is kept: a Helper started by the
    // application would otherwise hold the channels of the application's web
    // engine, whose renderers then outlive the application.
    ::close_range(3, ~0U, 0);
    QuelboLog::installMessageHandler();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Where the program is installed, read while its file is still there.
    const QByteArray executable = QFile::encodeName(QuelboHelperSocket::processExecutable(::getpid()));
    QString socketPath;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--socket") && i + 1 < arguments.size()) {
            socketPath = arguments[++i];
        } else if (arguments[i] == QLatin1String("--version")) {
            std::printf("%s\n", HelperRequestRouter::version);
            return 0;
        } else {
            say(QStringLiteral("usage: quelbo-helper [--socket <path>] [--version]"));
            return 2;
        }
    }
    if (socketPath.isEmpty())
        socketPath = QuelboHelperSocket::defaultSocketPath();
    if (socketPath.isEmpty()) {
        say(QStringLiteral("no private folder for the socket"));
        return 1;
    }

    ::signal(SIGPIPE, SIG_IGN);
    // Killed outright, we cannot stop our children: the kernel does.
    QuelboChildProcess::endChildrenWithThisProcess();
    // A stop signal that arrives while we are still starting is kept for the
    // server, which then ends at once.
    HelperServer::prepareStopRequests();
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    // One Helper per socket: the lock beside it says who owns it. A holder
    // may be starting or stopping (a restart), so wait a while for it; a
    // live Helper on the socket means we are not needed.
    const QByteArray lockPath = QFile::encodeName(socketPath + QStringLiteral(".lock"));
    const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        say(QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(lockPath)));
        return 1;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (liveHelperAt(socketPath)) {
            say(QStringLiteral("another Helper already serves %1").arg(socketPath));
            return 0;
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            say(QStringLiteral("%1 stays locked by another Helper").arg(socketPath));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (liveHelperAt(socketPath)) {
        say(QStringLiteral("another Helper already serves %1").arg(socketPath));
        return 0;
    }
    // A socket file left by a Helper that died is replaced.
    auto listening = QuelboHelperSocket::listenOn(socketPath);
    if (!listening) {
        say(QStringLiteral("cannot listen on %1: %2").arg(socketPath, listening.error()));
        return 1;
    }
    struct stat bound {};
    ::stat(QFile::encodeName(socketPath).constData(), &bound);

    // The first environment request should not wait for the system
    // interpreter's first start.
    QuelboGuardedThread::startDetached([] {
        helperInterpreterFacts(HelperPythonEnvironment::systemPython(), helperEnvironmentList(helperBaseEnvironment()),
                               std::chrono::seconds(60));
    });

    const HelperLimits limits = HelperLimits::fromEnvironment();
    QuelboLanguageServerPool::shared().setIdleLimit(std::chrono::seconds(limits.languageIdleSeconds));

    HelperShutdownMode mode;
    {
        HelperServer server(*listening, socketPath, limits);
        mode = server.run();
    }

    // Our socket file goes, unless someone has already replaced it.
    struct stat now {};
    if (::stat(QFile::encodeName(socketPath).constData(), &now) == 0 && now.st_ino == bound.st_ino)
        ::unlink(QFile::encodeName(socketPath).constData());
    HelperRunService::closeAll();
    HelperDebugService::closeAll();
    HelperTerminalStore::shared().closeAll();
    QuelboLanguageServerPool::shared().shutdown();
    // Every child, also those no request names (environment probes, tool
    // runs), and with SIGKILL for one that ignores SIGTERM: we leave nothing.
    QuelboChildProcess::stopAll(std::chrono::seconds(2));

    if (mode == HelperShutdownMode::restart)
        startReplacement(executable, arguments);
    if (mode == HelperShutdownMode::uninstall) {
        const QString folder = HelperRequestRouter::installFolder();
        if (!removeTreeWithoutFollowingLinks(folder))
            say(QStringLiteral("could not remove all of %1").arg(folder));
    }
    ::close(lockFd); // the replacement waits for this
    // Detached request threads may still be running: leave without unwinding them.
    std::fflush(nullptr);
    ::_exit(0);
}
