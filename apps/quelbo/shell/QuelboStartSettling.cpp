#include "QuelboStartSettling.h"

#include "apps/quelbo/foundation/QuelboAfterStart.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Long enough for the first editor to show its document on a busy machine.
constexpr int afterFirstPaintMs = 2000;
constexpr int withoutPaintMs = 4000;

// Watches the application's events for the first paint of a window.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher()
    {
        QCoreApplication::instance()->installEventFilter(this);
        settling_.setSingleShot(true);
        connect(&settling_, &QTimer::timeout, this, [this] {
            QuelboAfterStart::settle();
            deleteLater();
        });
        settling_.start(withoutPaintMs);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow()) {
                QCoreApplication::instance()->removeEventFilter(this);
                settling_.start(afterFirstPaintMs);
            }
        }
        return false;
    }

private:
    QTimer settling_;
};

} // namespace

namespace QuelboStartSettling {

void begin()
{
    QuelboAfterStart::begin();
    new FirstPaintWatcher;
}

} // namespace QuelboStartSettling
