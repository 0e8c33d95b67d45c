#pragma once

// Milestones of the start, for timing it from outside (bench/shell_launch).
// With QUELBO_STARTUP_TRACE set in the environment, each milestone is written
// once to standard error as "quelbo-startup <milestone> <nanoseconds>", read
// from CLOCK_MONOTONIC, so whoever started the program can subtract its own
// start time. Without the variable nothing is written.
namespace QuelboStartupTrace {

bool enabled();
// Repeated marks of one milestone are ignored; safe from any thread.
void mark(const char *milestone);

} // namespace QuelboStartupTrace
