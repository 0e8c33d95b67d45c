#include "apps/quelbo/foundation/KelBookmark.h"
#include "apps/quelbo/foundation/KelTextOps.h"
#include "apps/quelbo/foundation/KelUrlUtility.h"
#include "apps/quelbo/foundation/QuelboTheme.h"
#include "apps/quelbo/runtime/VYNExe.h"
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceSurfaceFactories.h"
#include "libs/utilities/ZoLogger.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <memory>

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

// One project window per standardized folder.
QHash<QString, QPointer<QuelboProjectWindow>> &projectWindows()
{
    static QHash<QString, QPointer<QuelboProjectWindow>> windows;
    return windows;
}

void openProject(const QUrl &folder)
{
    const QString key = KelTextOps::standardizedPath(folder);
    if (QuelboProjectWindow *open = projectWindows().value(key)) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *window = new QuelboProjectWindow(std::make_shared<QuelboNativeWorkspaceModel>(QUrl::fromLocalFile(key)));
    window->setAttribute(Qt::WA_DeleteOnClose);
    projectWindows().insert(key, window);
    window->show();
}

} // namespace

int main(int argc, char **argv)
{
    if (!displayAvailable()) {
        std::fputs("quelbo: no display found (set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run)\n", stderr);
        return EXIT_FAILURE;
    }
    const bool sandboxOff = allowWebPagesAsRoot();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QApplication::setOrganizationName(QString());
    QApplication::setApplicationVersion(QStringLiteral(QUELBO_VERSION));
    QApplication::setStyle(QStringLiteral("Fusion"));

    ALog().configure(zoapp_env::prd);
    if (sandboxOff)
        ALog().xwarning(QStringLiteral("[Launch] Running as root: web pages run without the web engine's sandbox."));

    registerWorkspaceSurfaces();

    // `quelbo FOLDER` opens that folder's project window.
    const QStringList arguments = QApplication::arguments().mid(1);
    QString folder;
    for (const QString &argument : arguments)
        if (!argument.startsWith(u'-') && QFileInfo(argument).isDir()) {
            folder = QFileInfo(argument).absoluteFilePath();
            break;
        }
    if (folder.isEmpty()) {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Quelbo"));
        window.resize(1060, 760);
        window.show();
        return app.exec();
    }

    // The launch steps a project window needs until the application shell
    // runs them all: the theme, the editor page beside Application Support,
    // the bookmark archive and the embedded interpreter.
    QuelboThemeManager::shared();
    QuelboThemeManager::applyDarkAppearance();
    if (auto layout = KelUrlUtility::setupAppSupportFolders(); !layout)
        ALog().xerror(QStringLiteral("[Project] Application Support set-up failed: ") + layout.error().path + QStringLiteral(": ") + layout.error().reason);
    if (KelUrlUtility::bookmarkFolderURL)
        KelBookmark::shared().loadArchive(*KelUrlUtility::bookmarkFolderURL);
    VYNExe::shared().initializePython();
    auto &factories = QuelboWorkspaceSurfaceFactories::shared();
    factories.openProject = openProject;
    factories.openProjectPanel = [] {
        const QString chosen = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Open Project"));
        if (!chosen.isEmpty())
            openProject(QUrl::fromLocalFile(chosen));
    };
    openProject(QUrl::fromLocalFile(folder));
    return app.exec();
}
