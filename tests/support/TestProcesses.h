#pragma once

#include <QtGlobal>

#include <functional>

// True once the process has ended (a zombie nobody reaped counts as ended).
bool processEnded(qint64 pid);

// The parent of a process; 0 once it is gone.
qint64 parentOf(qint64 pid);

// Polls until the condition holds or the generous limit passes.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 20000);
