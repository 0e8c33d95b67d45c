#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>
#include <vector>

// The start settles (QuelboAfterStart) when the first editor has its
// document on screen. For a start where none reports (another editor engine,
// no file to open, only the launcher) it settles a while after the first
// window of the application painted, or after a longer while when none
// paints. Main thread only.
//
// When a start has gone quiet is told from outside (bench/): a sampler of
// the process tree's CPU time inside the application would be part of what
// it measures.
namespace QuelboStartSettling {

// Begins the start (QuelboAfterStart::begin()) and watches for that.
void begin();

// CPU time in clock ticks used so far by the given processes and all their
// descendants (the children each has waited for included).
qint64 processTreeTicks(const QList<qint64> &roots);

struct CpuSample {
    qint64 atMs = 0;   // since any fixed moment, ascending
    qint64 ticks = 0;  // processTreeTicks then
};
// When the first stretch of `windowMs` began, at or after `notBeforeMs`,
// in which the tree used at most `allowedTicks`; nothing while none has.
std::optional<qint64> quietSince(const std::vector<CpuSample> &samples, qint64 windowMs, qint64 allowedTicks,
                                 qint64 notBeforeMs = 0);

// Half a second with at most one clock tick of CPU: the tree is quiet.
inline constexpr qint64 quietWindowMs = 500;
inline constexpr qint64 quietTicks = 1;

} // namespace QuelboStartSettling
