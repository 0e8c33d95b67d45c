// Repeated server failures, written once and counted.
#include "apps/helper/HelperServerFailureLog.h"

#include <QStringList>

// The first failure of a kind is written at once; later ones within the interval are only counted,
// keeping the newest text. The count goes out with the first failure after the interval, or at a
// flush; no timer does it.
HelperServerFailureLog::HelperServerFailureLog(Sink sink, std::chrono::seconds interval, Clock clock)
    : sink_(std::move(sink)), interval_(interval), clock_(std::move(clock))
{
}

HelperServerFailureLog::~HelperServerFailureLog()
{
    flush();
}

QString HelperServerFailureLog::countLine(const Kind &kind)
{
    const QString times = kind.unsaid == 1 ? QStringLiteral("1 time") : QStringLiteral("%1 times").arg(kind.unsaid);
    return QStringLiteral("%1 (%2 since this was last logged)").arg(kind.lastText, times);
}

void HelperServerFailureLog::failure(const QString &kind, const QString &text)
{
    const auto now = clock_();
    QStringList lines;
    {
        std::lock_guard guard(lock_);
        auto found = kinds_.find(kind);
        if (found == kinds_.end()) {
            kinds_.insert(kind, Kind{now, 0, text});
            lines << text;
        } else if (now - found->lastWritten < interval_) {
            // A kind that then falls silent stays unreported until flush().
            ++found->unsaid;
            found->lastText = text;
        } else {
            // This failure is counted too: after one written line and two held back, it writes "3
            // times".
            ++found->unsaid;
            found->lastText = text;
            lines << countLine(*found);
            found->unsaid = 0;
            found->lastWritten = now;
        }
    }
    // Written outside the lock: the sink may take its time.
    for (const QString &line : lines)
        sink_(line);
}

void HelperServerFailureLog::flush()
{
    QStringList lines;
    {
        std::lock_guard guard(lock_);
        const auto now = clock_();
        for (Kind &kind : kinds_) {
            // Skipping these makes a repeated flush harmless: the destructor's writes only what
            // was counted since the server's own.
            if (kind.unsaid == 0)
                continue;
            lines << countLine(kind);
            kind.unsaid = 0;
            // Restarts the interval, so a failure right after a flush is counted, not written.
            kind.lastWritten = now;
        }
    }
    for (const QString &line : lines)
        sink_(line);
}
