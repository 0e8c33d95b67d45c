#include "QuelboFuture.h"

#include "libs/utilities/QuelboLoopThread.h"

namespace QuelboFuture::detail {

QObject *continuationHost()
{
    // Lives for the process: continuations may be pending at exit.
    static QObject *host = QuelboLoopThread::start(QStringLiteral("Future continuations"));
    return host;
}

} // namespace QuelboFuture::detail
