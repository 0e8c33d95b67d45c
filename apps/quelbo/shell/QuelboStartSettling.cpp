#include "QuelboInterpreterStart.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches the application's events for the first paint of a window.
class FirstPaintWatcher : public QObject {
public:
    explicit FirstPaintWatcher(std::function<void()> job)
        : job_(std::move(job))
    {
        QCoreApplication::instance()->installEventFilter(this);
        // Nothing may paint (every window hidden): start anyway.
        QTimer::singleShot(2000, this, [this] { fire(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
                // After this paint has reached the screen.
                QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    void fire()
    {
        if (fired_)
            return;
        fired_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        auto job = std::move(job_);
        deleteLater();
        job();
    }

    std::function<void()> job_;
    bool fired_ = false;
};

} // namespace

void QuelboInterpreterStart::afterFirstWindow(std::function<void()> job)
{
    if (!QCoreApplication::instance()) {
        job();
        return;
    }
    new FirstPaintWatcher(std::move(job));
}
