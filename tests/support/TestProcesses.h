#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// True once the process has ended (a zombie nobody reaped counts as ended).
bool processEnded(qint64 pid);

// The parent of a process; 0 once it is gone.
qint64 parentOf(qint64 pid);

// Polls until the condition holds or the generous limit passes.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 20000);

// Ends every process of this user whose program lies inside folder (a
// Helper that a test's temporary home started on demand, detached, outlives
// the test otherwise): asked to end, then killed when it will not.
void endProcessesRunFrom(const QString &folder);

// The most memory the process has held so far (VmHWM), in bytes; -1 when
// the process is gone.
qint64 peakMemoryOf(qint64 pid);
// Starts the process's peak over from the memory it holds now.
void resetPeakMemoryOf(qint64 pid);
// The memory the process holds now (VmRSS), in bytes; -1 when it is gone.
qint64 residentMemoryOf(qint64 pid);
