// quelbo-widgets: Quelbo's desktop widgets, each in a small frameless window.
#include "apps/widgets/QuelboWidgetHost.h"
#include "apps/widgets/QuelboWidgetView.h"
#include "apps/widgets/QuelboWidgetsCommandLine.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

// Arguments are parsed before QApplication exists, so help and errors work without a display. It
// also means Qt's own options, such as -platform, have not been removed yet and are reported as
// unknown.
int main(int argc, char **argv)
{
    QStringList arguments;
    for (int k = 1; k < argc; ++k)
        arguments.append(QString::fromLocal8Bit(argv[k]));
    const QuelboWidgetsCommandLine line = QuelboWidgetsCommandLine::parse(arguments);
    // Checked before the error, so a line holding both --help and an unknown option prints the
    // help and succeeds.
    if (line.help) {
        std::fputs(qPrintable(QuelboWidgetsCommandLine::helpText()), stdout);
        return EXIT_SUCCESS;
    }
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "quelbo-widgets: %s\nTry 'quelbo-widgets --help'.\n", qPrintable(line.error));
        return 2;
    }
    // QApplication ends the process itself when it cannot load a platform plugin, so this has to
    // come first. Setting QT_QPA_PLATFORM lets a run without either display through, for example
    // with offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("quelbo-widgets: no display found (set DISPLAY or WAYLAND_DISPLAY)\n", stderr);
        return EXIT_FAILURE;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelbo-widgets"));
    QApplication::setDesktopFileName(QStringLiteral("quelbo-widgets"));
    const QuelboApplicationThreadPool threadPool;

    QuelboWidgetHost host(QuelboWidgetStateFile::location());
    QuelboQuickStartWidgetView quickStart(line.family);
    QuelboPythonTipWidgetView tip(line.family);
    quickStart.setWindowTitle(QStringLiteral("Quelbo Quick Start"));
    tip.setWindowTitle(QStringLiteral("Python Tip"));

    // Top right of the screen, one under the other.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    const int margin = 24;
    int top = screen.top() + margin;
    for (QuelboWidgetView *view : {static_cast<QuelboWidgetView *>(&quickStart), static_cast<QuelboWidgetView *>(&tip)}) {
        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
        if (line.below)
            flags |= Qt::WindowStaysOnBottomHint;
        // Set before show(), because changing the flags of a visible widget hides it.
        view->setWindowFlags(flags);
        // QRect::right() is the last column inside. On a 1920 pixel wide area starting at 0, a
        // medium card lands at 1919 + 1 - 24 - 364 = 1532; the tops are 24 and 24 + 170 + 24 =
        // 218.
        view->move(screen.right() + 1 - margin - view->width(), top);
        top += view->height() + margin;
        host.addView(view);
        view->show();
    }
    host.refresh();
    return app.exec();
}
