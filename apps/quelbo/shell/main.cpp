#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboCaretRest.h"
#include "apps/quelbo/foundation/widgets/QuelboDialogFocusReturn.h"
#include "apps/quelbo/foundation/widgets/QuelboFocusLeaveKey.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboDisplaySetUp.h"
#include "apps/quelbo/shell/ProjectWindowManager.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/shell/QuelboSingleInstance.h"
#include "apps/quelbo/shell/QuelboStartSettling.h"
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/shell/QuelboShellLogging.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageNameSource.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Qt aborts with a long message when no display can be reached; say it in one line.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// The web engine refuses to start its pages as root while its sandbox is on,
// which would leave every editor page blank; as root it runs without it.
// Returns whether the sandbox had to be turned off.
bool allowWebPagesAsRoot()
{
    if (::geteuid() != 0)
        return false;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--no-sandbox"))
        return false;
    flags.append(flags.isEmpty() ? "--no-sandbox" : " --no-sandbox");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    return true;
}

// SIGTERM and SIGINT (a session ending, Ctrl+C in a terminal) quit through
// the event loop, so quitting keeps the open projects for the next start.
// Nobody may be there to answer a question: edits are saved with autoSave
// on and otherwise left unsaved (and logged).
int signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void quitOnSignals(QApplication &app, QuelboApplicationController &delegate)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&delegate] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        delegate.terminate(false);
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    if (!displayAvailable()) {
        std::fputs("quelbo: no display found (set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run)\n", stderr);
        return EXIT_FAILURE;
    }
    const bool sandboxOff = allowWebPagesAsRoot();
    QuelboLog::installMessageHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QApplication::setOrganizationName(QString());
    QApplication::setApplicationVersion(QStringLiteral(QUELBO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quelbo"));
    QApplication::setStyle(new QuelboAppStyle);
    // The process's one Helper client, handed from here to every window, and
    // the one installer download and update coordinator over it. The long
    // tool work below may still use them while it ends, so they go after it.
    QuelboHelperClient helperClient;
    QuelboHelperUpdates helperUpdates(helperClient);
    // Long tool work of no window runs here; it goes after every window.
    const QuelboApplicationThreadPool threadPool;

    // One running instance: a second start hands its arguments over and ends.
    const QStringList arguments = QApplication::arguments().mid(1);
    QuelboSingleInstance instance;
    const auto role = instance.start(QuelboSingleInstance::defaultSocketPath(), arguments, QDir::currentPath());
    if (role && *role == QuelboSingleInstance::Role::forwarded) {
        // A forwarded intent's answer is this command's output.
        if (const auto answer = instance.intentAnswer()) {
            QuelboApplicationController::printIntentAnswer(answer->succeeded, answer->text);
            return answer->succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        return EXIT_SUCCESS;
    }
    if (!role && instance.foundRunningInstance()) {
        // Never a second full instance beside a running one: both would
        // restore and edit the same projects.
        std::fprintf(stderr, "quelbo: could not hand over to the running instance: %s\n", qPrintable(role.error()));
        return EXIT_FAILURE;
    }

    // Before the first window; a start that only hands over shows none.
    QuelboDisplaySetUp::apply(app);
    const QuelboCaretRest caretRest(app);
    new QuelboDialogFocusReturn(app);
    new QuelboFocusLeaveKey(app);
    // From here, work the first window does not need waits until it has settled.
    QuelboStartSettling::begin();
    QuelboApplicationServices services;
    services.helperClient = &helperClient;
    QuelboApplicationController delegate(services);
    // The process's runs reach the Helper through the same client.
    QuelboEmbeddedPython::shared().setHelperBridge(QuelboEmbeddedPython::helperBridge(delegate.helperClient()));
    // Before the long launch: a quit asked for meanwhile waits for the loop.
    quitOnSignals(app, delegate);
    const QuelboLaunchSteps steps = QuelboApplicationController::standardLaunchSteps(helperUpdates);
    delegate.applicationWillFinishLaunching(steps);
    if (!role)
        ALog(quelboShellLog()).warning(QStringLiteral("[Launch] Running without the single-instance socket: ") + role.error());
    if (sandboxOff)
        ALog(quelboShellLog()).warning(QStringLiteral("[Launch] Running as root: web pages run without the web engine's sandbox."));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quelbo/quelbo.svg")));

    registerWorkspaceSurfaces(delegate.surfaces(), delegate.helperClient(), helperUpdates);
    QuelboPyPIPackageNameSource::installForSharedIndex(QuelboApplicationThreadPool::current());
    ProjectWindowManager windows(delegate);
    delegate.applicationDidFinishLaunching(steps);

    const QuelboApplicationController::ParsedArguments parsed = QuelboApplicationController::parseArguments(arguments, QDir::currentPath());
    const bool openingFromArguments = !parsed.urls.isEmpty() || parsed.intent;
    windows.install(true, openingFromArguments);
    if (openingFromArguments) {
        delegate.handleArguments(arguments, QDir::currentPath());
        // Nothing could be opened: the launcher is the way in.
        if (windows.projectWindows().isEmpty())
            QuelboWindowRouter::shared().showLauncher();
    }
    QObject::connect(&instance, &QuelboSingleInstance::argumentsReceived, &delegate,
                     [&delegate](const QStringList &forwarded, const QString &workingDirectory) {
                         if (forwarded.isEmpty())
                             Q_EMIT delegate.activationRequested();
                         else
                             delegate.handleArguments(forwarded, workingDirectory);
                     });
    QObject::connect(&instance, &QuelboSingleInstance::intentReceived, &delegate,
                     [&delegate, &instance](const QStringList &forwarded, const QString &workingDirectory, quint64 request) {
                         delegate.handleArguments(forwarded, workingDirectory,
                                                  [&instance, request](bool succeeded, const QString &text) {
                                                      instance.answerIntent(request, succeeded, text);
                                                  });
                     });
    QObject::connect(&app, &QApplication::aboutToQuit, &delegate, [&delegate] { delegate.terminationCleanup(); });
#if QT_CONFIG(sessionmanager)
    // The desktop session ends: unsaved edits are saved (autoSave) or asked
    // about while the session manager lets us; a Cancel stops the logout.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &windows, [&windows](QSessionManager &session) {
        const bool mayAsk = session.allowsInteraction();
        if (!windows.settleForSessionEnd(mayAsk))
            session.cancel();
        if (mayAsk)
            session.release();
    }, Qt::DirectConnection);
#endif
    const int status = app.exec();
    // The process's runner outlives main: from here its runs reach no Helper.
    QuelboEmbeddedPython::shared().setHelperBridge({});
    return status;
}
