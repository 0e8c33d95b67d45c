// links: Qt6::WebEngineWidgets quelbo_foundation_web quelbo_view_helpers quelbo_utilities
// The floor of showing a web page: a bare QWebEngineView of the project
// window's size on the local page named by its argument. It writes the
// start-up milestones as Quelbo does, settled once the loaded page is drawn,
// and ends then (bench/shell_launch starts it); with "--stay" after the page
// it stays open until it is ended (bench/idle_cost).
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "libs/utilities/QuelboStartupTrace.h"
#include "libs/view_helpers/QuelboStartupTraceWidgets.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const bool stays = argc > 2 && QByteArray(argv[2]) == "--stay";
    QWebEngineView view;
    view.resize(1060, 760);
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&view, stays](bool ok) {
        if (!ok)
            QCoreApplication::exit(1);
        afterNextPageFrame(&view, [stays] {
            QuelboStartupTrace::mark("settled");
            if (!stays)
                QCoreApplication::quit();
        });
    }, Qt::SingleShotConnection);
    QuelboStartupTraceWidgets::markWhenExposed(&view, "window-mapped");
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
