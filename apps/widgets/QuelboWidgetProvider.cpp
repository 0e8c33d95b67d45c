#include "QuelboWidgetProvider.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace QuelboWidgetProvider {

QuelboWidgetEntry placeholder(const QDateTime &now)
{
    return {now, 0, QStringLiteral("My Python Project")};
}

qint64 tipIndexFor(const QDateTime &now)
{
    const QDate day = now.toLocalTime().date();
    if (!day.isValid())
        return 0;
    // Julian day numbers count whole days too; shifting them so that
    // 0001-01-01 is day 1 gives the day's ordinal in the era.
    static const qint64 eraStart = QDate(1, 1, 1).toJulianDay();
    const qint64 ordinal = day.toJulianDay() - eraStart + 1;
    if (ordinal < 1)
        return 0;
    return ordinal % 7;
}

QuelboWidgetEntry makeEntry(const std::optional<QuelboWidgetStateFile> &record, const QDateTime &now)
{
    QuelboWidgetEntry entry{now, tipIndexFor(now), std::nullopt};
    if (record)
        entry.projectName = record->projectName;
    return entry;
}

QuelboWidgetTimeline makeTimeline(const QuelboWidgetEntry &entry, const QDateTime &now)
{
    return {entry, now.addSecs(qint64(refreshMinutes) * 60)};
}

QuelboWidgetTimeline timeline(const std::optional<QString> &path, const QDateTime &now)
{
    return makeTimeline(makeEntry(QuelboWidgetStateFile::read(path).record, now), now);
}

void requestTimeline(const std::optional<QString> &path, QObject *context,
                     std::function<void(const QuelboWidgetTimeline &)> done)
{
    // The time is taken once, before the file is read: the entry's date and
    // the base of the next refresh are the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    QPointer<QObject> receiver(context);
    QuelboApplicationThreadPool::current()->start([path, now, receiver, done = std::move(done)] {
        const auto record = QuelboWidgetStateFile::read(path).record;
        // Handed to the application object, which outlives every request;
        // the receiver is looked at only on its own thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [record, now, done, receiver] {
            if (receiver)
                done(makeTimeline(makeEntry(record, now), now));
        }, Qt::QueuedConnection);
    });
}

} // namespace QuelboWidgetProvider
