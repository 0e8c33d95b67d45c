#include "QuelboMainThread.h"

#include <QCoreApplication>
#include <QThread>

void QuelboMainThread::post(std::function<void()> block)
{
    if (!block)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        block();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}
