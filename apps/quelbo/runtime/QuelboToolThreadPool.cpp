#include "QuelboToolThreadPool.h"

#include <QThreadPool>

QThreadPool *quelboToolThreadPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;  // lives for the process: work may still end during exit
        p->setMaxThreadCount(32);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return pool;
}
