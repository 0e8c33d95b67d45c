// links: Qt6::Widgets quelbo_view_helpers quelbo_utilities
// The floor of showing a window: a bare QMainWindow of the project window's
// size, which writes the start-up milestones as Quelbo does and ends once its
// first frame is on screen (bench/shell_launch starts it); with "--stay" it
// stays open until it is ended.
#include "libs/utilities/QuelboStartupTrace.h"
#include "libs/view_helpers/QuelboStartupTraceWidgets.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

// The frame of the first expose is painted and flushed while the expose is
// handled: the next turn of the event loop comes after it.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget &window, bool stays)
        : window_(window), stays_(stays)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched == window_.windowHandle() && window_.windowHandle()->isExposed())
            QTimer::singleShot(0, qApp, [stays = stays_] {
                QuelboStartupTrace::mark("settled");
                if (!stays)
                    QCoreApplication::quit();
            });
        return false;
    }

private:
    QWidget &window_;
    bool stays_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1060, 760);
    window.setCentralWidget(new QLabel(QStringLiteral("main.py"), &window));
    QuelboStartupTraceWidgets::markWhenExposed(&window, "window-mapped");
    FirstFrame firstFrame(window, argc > 1 && QByteArray(argv[1]) == "--stay");
    window.show();
    return app.exec();
}
