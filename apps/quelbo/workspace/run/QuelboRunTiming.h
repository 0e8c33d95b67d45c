#pragma once

#include <QtGlobal>

#include <chrono>

// Durations of runs and tasks, on the monotonic clock.
namespace QuelboRunTiming {

inline qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double secondsSince(qint64 startedAt)
{
    return double(now() - startedAt) / 1e9;
}

} // namespace QuelboRunTiming
