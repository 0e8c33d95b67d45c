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

// What only a window in use needs (the language server's first analysis,
// the warm process for runs) waits for the user's first act after a start
// as well: a window that is only looked at, or left open unused, never pays
// for it. Runs once the start has settled and the user has acted, in order;
// at once when both happened or no start is under way.
void runOnFirstUse(std::function<void()> job);
// The user acted: a key, a click, a wheel turn or an intent handed over.
void used();
// True from begin() until used().
bool awaitsUse();

} // namespace QuelboAfterStart
