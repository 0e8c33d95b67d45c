#pragma once

// What the screenshot programs share: a private home, the command line
// (--appearance dark|light, --out DIR), the appearance, and waiting for the
// window to settle. Header only: the programs link no test library.
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <functional>

namespace ShotSupport {

inline void settle(int milliseconds = 300)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Runs the event loop until `condition` holds or the time is up.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// What the screen shows of a window (the web engine draws outside the
// widget tree, so grabbing the widgets alone leaves the editor blank).
inline QPixmap shot(QWidget &window, int settleMilliseconds = 150)
{
    window.raise();
    window.activateWindow();
    settle(settleMilliseconds);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return window.screen()->grabWindow(0, window.geometry().x(), window.geometry().y(), window.width(), window.height());
    return window.grab();
}

inline void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// HOME and the XDG folders inside `home`; call before the QApplication.
inline void useHome(const QTemporaryDir &home)
{
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        QDir().mkpath(home.path() + "/" + variable);
        qputenv(variable, (home.path() + "/" + variable).toUtf8());
    }
    qputenv("HOME", home.path().toUtf8());
}

struct Options {
    bool light = false;
    QString out;
    // The file name prefix of this appearance inside `out`.
    QString prefix() const { return out + (light ? "/light-" : "/dark-"); }
};

// Reads the command line, sets the appearance and lays out Application
// Support with its bookmark archive, as a launch does.
inline Options prepare(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    // The application's own style, as a launch sets it.
    QApplication::setStyle(new QuelboAppStyle);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"appearance", "dark or light", "appearance", "dark"});
    parser.addOption({"out", "folder for the PNG files", "out", "."});
    parser.process(app);
    Options options{parser.value("appearance") == QLatin1String("light"), parser.value("out")};
    QDir().mkpath(options.out);
    if (options.light) {
        QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
        palette.setColor(QPalette::Window, QColor(0xf3, 0xf3, 0xf4));
        QApplication::setPalette(palette);
    } else {
        QuelboThemeManager::applyDarkAppearance();
    }
    QuelboSettingsStore::standard().reload();
    QuelboAppFolders::setupAppSupportFolders();
    if (QuelboAppFolders::bookmarkFolderURL)
        QuelboFolderBookmarks::shared().loadArchive(*QuelboAppFolders::bookmarkFolderURL);
    return options;
}

// The private home comes first: the application reads the environment as
// it starts.
struct PrivateHome {
    QTemporaryDir home;
    PrivateHome() { useHome(home); }
};

// Every program's start: a private home, the application, the command line
// and the appearance.
struct Program : PrivateHome {
    QApplication app;
    QuelboApplicationThreadPool threadPool;
    Options options;
    Program(int &argc, char **argv) : app(argc, argv), options(prepare(app)) {}
};

} // namespace ShotSupport
