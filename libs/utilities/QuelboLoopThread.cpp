#include "QuelboLoopThread.h"

#include <QObject>
#include <QString>
#include <QThread>

namespace QuelboLoopThread {

QObject *start(const QString &name)
{
    auto *thread = new QThread;
    thread->setObjectName(name);
    auto *object = new QObject;
    object->moveToThread(thread);
    thread->start();
    return object;
}

} // namespace QuelboLoopThread
