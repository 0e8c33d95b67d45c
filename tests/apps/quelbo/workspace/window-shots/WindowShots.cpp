// A project window over a temporary project, photographed in its main
// states: the editor with the dock open and closed, the welcome view, and a
// detached panel.
#include "apps/quelbo/foundation/KelBookmark.h"
#include "apps/quelbo/foundation/KelUrlUtility.h"
#include "apps/quelbo/foundation/QuelboTheme.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/window/QuelboDetachedPanelView.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/platform/QuelboUserDefaults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QScreen>
#include <QThread>

namespace {

void settle(int milliseconds = 300)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// What the screen shows of a window (the web engine draws outside the
// widget tree, so grabbing the widgets alone leaves the editor blank).
QPixmap shot(QWidget &window)
{
    window.raise();
    window.activateWindow();
    settle(150);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return window.screen()->grabWindow(0, window.geometry().x(), window.geometry().y(), window.width(), window.height());
    return window.grab();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        QDir().mkpath(home.path() + "/" + variable);
        qputenv(variable, (home.path() + "/" + variable).toUtf8());
    }
    qputenv("HOME", home.path().toUtf8());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"appearance", "dark or light", "appearance", "dark"});
    parser.addOption({"out", "folder for the PNG files", "out", "."});
    parser.process(app);
    const bool light = parser.value("appearance") == QLatin1String("light");
    const QString out = parser.value("out");
    QDir().mkpath(out);
    if (light) {
        QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
        palette.setColor(QPalette::Window, QColor(0xf3, 0xf3, 0xf4));
        QApplication::setPalette(palette);
    } else {
        QuelboThemeManager::applyDarkAppearance();
    }
    QuelboUserDefaults::standard().reload();
    KelUrlUtility::setupAppSupportFolders();
    if (KelUrlUtility::bookmarkFolderURL)
        KelBookmark::shared().loadArchive(*KelUrlUtility::bookmarkFolderURL);

    const QString project = home.path() + QStringLiteral("/Projects/weather-report");
    write(project + "/main.py", "from report import summary\n\nif __name__ == \"__main__\":\n    print(summary([12, 15, 9]))\n");
    write(project + "/report.py", "def summary(values):\n    return f\"mean {sum(values) / len(values):.1f}\"\n");
    write(project + "/README.md", "# Weather report\n\nA small example.\n");

    auto model = std::make_shared<QuelboNativeWorkspaceModel>(QUrl::fromLocalFile(project));
    QuelboProjectWindow window(model);
    window.resize(1200, 780);
    window.show();
    settle(800);
    const QString prefix = out + (light ? "/light-" : "/dark-");

    model->openFile(QUrl::fromLocalFile(project + "/report.py"));
    model->dockPanel(QuelboResultsSurface::run);
    settle(4000); // the editor page loads in the web engine
    shot(window).save(prefix + "editor-dock-open.png");


    model->mutableLayout().resultsSurface.reset();
    model->publish();
    settle();
    shot(window).save(prefix + "editor-dock-closed.png");

    for (const QUrl &url : QList<QUrl>(model->documents().openFiles))
        model->closeFileWithoutSaving(url);
    settle();
    shot(window).save(prefix + "welcome.png");

    model->openFile(QUrl::fromLocalFile(project + "/main.py"));
    model->dockPanel(QuelboResultsSurface::terminal);
    settle();
    auto *detached = QuelboDetachedPanelView::openFor(QuelboWorkspacePanelID::terminal, *model);
    model->detachPanel(QuelboWorkspacePanelID::terminal);
    settle();
    shot(*detached).save(prefix + "detached-terminal.png");
    shot(window).save(prefix + "after-detach.png");
    detached->close();
    settle(100);
    return 0;
}
