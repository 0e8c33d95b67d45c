#include "QuelboFuture.h"

namespace QuelboFuture::detail {

QObject *continuationHost()
{
    // Lives for the process: continuations may be pending at exit.
    static QObject *host = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("Future continuations"));
        auto *object = new QObject;
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return host;
}

} // namespace QuelboFuture::detail
