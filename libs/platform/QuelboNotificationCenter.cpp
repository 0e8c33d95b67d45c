/*
 * Sends named notifications through one shared object whose thread decides the route: post() emits
 * at once on that thread and queues the signal from others.
 */
#include "libs/platform/QuelboNotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

QuelboNotificationCenter &QuelboNotificationCenter::shared()
{
    // Built once even when several threads ask first, and never deleted, so it outlasts static
    // destruction.
    static QuelboNotificationCenter *center = [] {
        auto *c = new QuelboNotificationCenter;
        // Lives on the main thread so queued deliveries land there.
        if (auto *app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

QuelboNotificationCenter::QuelboNotificationCenter() = default;

void QuelboNotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    if (QThread::currentThread() == thread()) {
        Q_EMIT posted(name, userInfo);
        return;
    }
    // The lambda holds copies, since the caller's arguments may be gone when it runs.
    QMetaObject::invokeMethod(
        this, [this, name, userInfo] { Q_EMIT posted(name, userInfo); }, Qt::QueuedConnection);
}
