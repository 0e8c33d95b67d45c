#include "libs/utilities/ZoLogger.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a long message when no display can be reached; say it in one line.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    if (!displayAvailable()) {
        std::fputs("quelbo: no display found (set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run)\n", stderr);
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QApplication::setOrganizationName(QString());

    ALog().configure(zoapp_env::prd);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quelbo"));
    window.resize(1060, 760);
    window.show();
    return app.exec();
}
