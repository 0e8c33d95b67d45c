#pragma once

#include <functional>
#include <optional>
#include <thread>

// The one way threads are started in the Helper and the libraries it links.
// A thread the system cannot give (a low process limit, no memory for a
// stack) is a refusal, never an exception that ends the process: the first
// one is logged, and the thread that asked is told (refusedHere), so a
// request served on it can answer that the Helper is busy.
namespace QuelboGuardedThread {

// A joinable thread running body, or nothing when none can be had.
std::optional<std::thread> start(std::function<void()> body);

// A detached thread running body; false when none can be had.
bool startDetached(std::function<void()> body);

// At most this many threads started here run at once; 0 (the default) sets
// no bound of our own, only the system's. Lets a test play a low process limit.
void setLimit(int threads);

// True when a start on this thread was refused since the last clearRefusals().
bool refusedHere();
void clearRefusals();

} // namespace QuelboGuardedThread
