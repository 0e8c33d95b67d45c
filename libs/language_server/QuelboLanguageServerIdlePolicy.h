#pragma once

#include <chrono>
#include <optional>

// When an idle language server is ended. Its first analysis of a big
// project takes many seconds, so a server whose window is in use is kept
// however long it idles; one whose window has not been used for a long
// while goes, to give its memory back, and so does any idle server while
// the system runs short of memory.
namespace QuelboLanguageServerIdlePolicy {

struct Limits {
    std::chrono::milliseconds longIdle;      // idle, and the window unused, this long: ended
    std::chrono::milliseconds pressureIdle;  // idle this long under memory pressure: ended
};

struct Situation {
    std::chrono::milliseconds idleFor{0};  // since the server answered its last request
    bool windowInUse = false;
    // Since a window of the project was last in use; absent: none ever was
    // (a server with no window, such as the Helper's).
    std::optional<std::chrono::milliseconds> unusedFor;
    bool memoryPressure = false;
};

// Absent: end the server now. Otherwise, how long until it is asked again.
std::optional<std::chrono::milliseconds> keepFor(const Situation &situation, const Limits &limits);

} // namespace QuelboLanguageServerIdlePolicy
