#include "QuelboSerialWorker.h"

#include <QThread>
#include <QTimer>

QuelboSerialWorker::QuelboSerialWorker(const QString &label)
    : thread_(new QThread)
    , context_(new QObject)
{
    thread_->setObjectName(label);
    context_->moveToThread(thread_);
    thread_->start();
}

QuelboSerialWorker::~QuelboSerialWorker()
{
    // The owner's last reference may drop inside work running on this very
    // queue: the thread cannot join itself, so it ends after that work and
    // is deleted from its creator's event loop.
    if (isCurrent()) {
        context_->deleteLater();
        QObject::connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
        thread_->quit();
        return;
    }
    // Otherwise the thread ends after the work it is running and is joined;
    // the context goes on its own thread as that thread finishes.
    context_->deleteLater();
    thread_->quit();
    thread_->wait();
    delete thread_;
}

void QuelboSerialWorker::async(std::function<void()> work)
{
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

void QuelboSerialWorker::asyncAfter(double seconds, std::function<void()> work)
{
    const int ms = seconds > 0 ? int(seconds * 1000.0) : 0;
    QMetaObject::invokeMethod(context_, [ctx = context_, ms, work = std::move(work)] {
        QTimer::singleShot(ms, ctx, work);
    }, Qt::QueuedConnection);
}

bool QuelboSerialWorker::isCurrent() const
{
    return QThread::currentThread() == thread_;
}
