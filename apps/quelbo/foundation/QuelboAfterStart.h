#pragma once

#include <functional>

// Work the first window does not need (the interpreter, the language
// server) waits until the start has settled, so it does not compete with
// that window for the main thread and the processors. The start settles when
// the first editor has its document on screen, or a while after the first
// window painted when no editor reports (the shell sees to that). Main
// thread only.
namespace QuelboAfterStart {

// A start begins: jobs wait from here until it settles.
void begin();
// The start has settled: the waiting jobs run, in order; later calls do nothing.
void settle();
// True from begin() until the start settles.
bool isWaiting();
// Runs `job` once the start has settled, or at once when no start is under way.
void run(std::function<void()> job);

} // namespace QuelboAfterStart
