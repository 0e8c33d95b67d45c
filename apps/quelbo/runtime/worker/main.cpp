// quelbo-python-worker: the process in which the window's embedded runs
// execute, so that a crash, a hard exit or a program that cannot be
// interrupted ends this process and never the window. Started by the window
// ahead of need; speaks the pipe protocol of QuelboPythonWorkerFrames on its
// standard input and output.
//
//   quelbo-python-worker [--user-site-packages DIR] [--project-site-packages DIR]
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/runtime/QuelboPythonWorkerHost.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A program that crashes has often just written something: its output is in
// this process's pipes and queues on its way to the window. The crashing
// thread waits a moment, so the threads that carry the output can hand it
// on, then the crash goes on as it would have (the handler is reset, so the
// fault comes again and ends the process with its signal).
void letOutputThrough(int)
{
    const timespec pause{0, 300'000'000};
    ::nanosleep(&pause, nullptr);
}

void handleCrashes()
{
    struct sigaction action {};
    action.sa_handler = letOutputThrough;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // The protocol moves off descriptors 0 and 1, so nothing the program or
    // a library writes to them directly can break a frame: standard input
    // becomes empty and standard output joins standard error.
    const int requests = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    const int replies = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (requests < 0 || replies < 0)
        return 1;
    // Room for a burst of output frames while the window is busy, so the
    // program does not wait for each turn of the window's event loop.
    ::fcntl(replies, F_SETPIPE_SZ, 1 << 20);
    const int empty = ::open("/dev/null", O_RDONLY);
    if (empty >= 0) {
        ::dup2(empty, 0);
        ::close(empty);
    }
    ::dup2(2, 1);
    handleCrashes();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quelbo"));
    std::optional<QString> userSite, projectSite;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--user-site-packages"))
            userSite = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--project-site-packages"))
            projectSite = args.at(i + 1);
    }
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    QuelboEmbeddedPythonFolders folders;
    folders.userSitePackages = [userSite] { return userSite; };
    folders.projectSitePackages = [projectSite] { return projectSite; };
    runner.setFolders(folders);
    // Routing is the window's: this process only runs what it is sent.
    runner.setHelperBridge(QuelboRunHelperBridge{});
    runner.setRunsUserCodeInProcess(true);
    runner.setForwardsRunOutput(true);
    // The runtime may hand each program its output stream directly: this
    // process runs nothing else.
    qputenv("QUELBO_SINGLE_PROGRAM", "1");
    runner.initializePython();

    QuelboPythonWorkerHost host(requests, replies);
    app.exec();
    // The interpreter is never finalised; leave without running its teardown.
    std::_Exit(0);
}
