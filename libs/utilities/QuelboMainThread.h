#pragma once

#include <functional>

// Runs work on the main thread.
class QuelboMainThread {
public:
    // On the main thread the block runs at once, before this returns;
    // elsewhere it is queued to the main thread (in call order, after what
    // is already queued there) and this returns without waiting.
    static void post(std::function<void()> block);
};
