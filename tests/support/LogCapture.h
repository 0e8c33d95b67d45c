/*
 * Appends each message the logger reports to a list shared with the observer, from construction
 * until the destructor removes the observer.
 */
#pragma once

#include "libs/utilities/QuelboLog.h"

#include <QStringList>

#include <memory>
#include <ostream>
#include <mutex>

// Collects every line the process logger accepts while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The observer holds the list and mutex by shared pointer, not through this, so a call
        // still running during destruction writes to live memory.
        ALog().setObserver([lines = lines_, lock = lock_](const QuelboLogEntry &entry) {
            std::lock_guard guard(*lock);
            lines->append(entry.message);
        });
    }
    ~LogCapture() { ALog().setObserver(std::nullopt); }

    QStringList lines() const
    {
        std::lock_guard guard(*lock_);
        return *lines_;
    }
    // Counts lines, not occurrences: "a a" adds 1 for "a".
    int count(const QString &needle) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(needle) ? 1 : 0;
        return n;
    }

private:
    std::shared_ptr<QStringList> lines_ = std::make_shared<QStringList>();
    std::shared_ptr<std::mutex> lock_ = std::make_shared<std::mutex>();
};

// Readable QString values in assertion failures.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
