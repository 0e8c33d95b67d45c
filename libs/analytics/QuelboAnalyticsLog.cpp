/*
 * Passes log lines to the application's receiver through a pool limited to one thread. The pool
 * exists only when there is a receiver, so a null logger_ and a null delivery_ go together.
 */
#include "QuelboAnalyticsLog.h"

#include <QThreadPool>

QuelboAnalyticsLog::QuelboAnalyticsLog(std::shared_ptr<QuelboAnalyticsLogReceiver> logger)
    : logger_(std::move(logger))
{
    if (logger_) {
        // One thread: tasks of equal priority run in submission order.
        delivery_ = std::make_unique<QThreadPool>();
        delivery_->setMaxThreadCount(1);
        delivery_->setObjectName(QStringLiteral("mivralite.log"));
    }
}

QuelboAnalyticsLog::~QuelboAnalyticsLog()
{
    if (delivery_)
        delivery_->waitForDone();
}

void QuelboAnalyticsLog::debug(const QString &message) { submit(Level::debug, message); }
void QuelboAnalyticsLog::info(const QString &message) { submit(Level::info, message); }
void QuelboAnalyticsLog::error(const QString &message) { submit(Level::error, message); }

// Must not be called from inside the receiver: the pool's only thread would wait for itself.
void QuelboAnalyticsLog::drain()
{
    if (delivery_)
        delivery_->waitForDone();
}

void QuelboAnalyticsLog::submit(Level level, const QString &message)
{
    if (!logger_)
        return;
    // The task holds its own reference to the receiver and its own copy of the message, so neither
    // depends on the caller.
    std::shared_ptr<QuelboAnalyticsLogReceiver> logger = logger_;
    delivery_->start([logger, level, message] {
        switch (level) {
        case Level::debug: logger->debug(message); break;
        case Level::info: logger->info(message); break;
        case Level::error: logger->error(message); break;
        }
    });
}
