#include "QuelboStartupTraceWidgets.h"

#include "libs/utilities/QuelboStartupTrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Watches the whole application: the widget's native window may be made
// again before it is mapped (as when it comes to hold a web view).
class ExposureWatch : public QObject {
public:
    ExposureWatch(QWidget *window, const char *milestone)
        : QObject(window)
        , window_(window)
        , milestone_(milestone)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && window_ && watched == window_->windowHandle()
            && static_cast<QWindow *>(watched)->isExposed()) {
            QuelboStartupTrace::mark(milestone_);
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    const char *milestone_;
};

} // namespace

namespace QuelboStartupTraceWidgets {

void markWhenExposed(QWidget *window, const char *milestone)
{
    if (QuelboStartupTrace::enabled() && window && QCoreApplication::instance())
        new ExposureWatch(window, milestone);
}

} // namespace QuelboStartupTraceWidgets
