#pragma once

#include "apps/widgets/QuelboWidgetStateFile.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What one widget shows at one moment.
struct QuelboWidgetEntry {
    QDateTime date;              // when the provider was asked
    qint64 tipIndex = 0;         // the tip of the day, 0 to 6
    std::optional<QString> projectName; // none when no record could be read
};

// One entry and the moment after which a new timeline is wanted.
struct QuelboWidgetTimeline {
    QuelboWidgetEntry entry;
    QDateTime refreshAfter;
};

// Builds the widgets' entries and timelines: a pure function of the state
// file's record and the clock. Nothing is cached; every request reads the
// file again.
namespace QuelboWidgetProvider {

// The minutes between two timelines.
inline constexpr int refreshMinutes = 30;

// The entry shown before anything is known; never touches the file.
QuelboWidgetEntry placeholder(const QDateTime &now);
// The tip of the day: the ordinal of `now`'s local day counted from
// 0001-01-01 (day 1), modulo 7. It steps by one at local midnight.
qint64 tipIndexFor(const QDateTime &now);
QuelboWidgetEntry makeEntry(const std::optional<QuelboWidgetStateFile> &record, const QDateTime &now);
QuelboWidgetTimeline makeTimeline(const QuelboWidgetEntry &entry, const QDateTime &now);
// Reads the file at `path` on the calling thread and builds the timeline
// for `now`.
QuelboWidgetTimeline timeline(const std::optional<QString> &path, const QDateTime &now);
// Takes the time, reads the file on a pool thread, then calls `done` on the
// main thread with the timeline (not at all when `context` has gone).
void requestTimeline(const std::optional<QString> &path, QObject *context,
                     std::function<void(const QuelboWidgetTimeline &)> done);

} // namespace QuelboWidgetProvider
