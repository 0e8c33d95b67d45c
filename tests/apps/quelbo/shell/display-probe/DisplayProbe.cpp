// Shows a window holding a web page, then opens a drop-down list over it, and
// prints "ready WINDOW POPUP" (the X11 window ids, decimal) once both are on
// screen. Ends when its standard input closes.
#include "apps/quelbo/shell/QuelboDisplaySetUp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QuelboDisplaySetUp::apply(app);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *choices = new QComboBox(&window);
    choices->addItems({QStringLiteral("Chrome"), QStringLiteral("Monokai"), QStringLiteral("Solarized")});
    layout->addWidget(choices);
    auto *page = new QWebEngineView(&window);
    layout->addWidget(page, 1);
    window.resize(640, 480);
    window.move(0, 0);
    window.show();

    QObject::connect(page, &QWebEngineView::loadFinished, &window, [&window, choices] {
        choices->showPopup();
        QWidget *popup = choices->view()->window();
        // Ready once the list's window is mapped and the page's window is still there.
        auto *poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, popup, poll] {
            if (!popup->isVisible() || !popup->windowHandle() || !popup->windowHandle()->isExposed())
                return;
            poll->stop();
            std::printf("ready %llu %llu\n", static_cast<unsigned long long>(window.winId()),
                        static_cast<unsigned long long>(popup->winId()));
            std::fflush(stdout);
        });
        poll->start(20);
    });
    page->setHtml(QStringLiteral("<body style='background:#2a7'><p>page</p></body>"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    return app.exec();
}
