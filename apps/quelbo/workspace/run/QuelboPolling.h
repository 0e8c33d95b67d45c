#pragma once

#include <functional>
#include <optional>

class QObject;

// Waiting on the main thread for a state another task reaches later (a
// shell's prompt, the console's bootstrap, a session start under way) by
// looking again after short pauses.
namespace QuelboPolling {

// The pause between two looks; also how long the terminal read loop waits
// after the Helper had nothing new.
inline constexpr int pauseMilliseconds = 50;
// How many pauses a shell or the console gets to become ready (eight seconds).
inline constexpr int readinessPauses = 160;

// Calls `done` with the first answer `check` gives, or with false once
// `pausesLeft` pauses have passed without one; a negative count waits for as
// long as it takes. The first look is made at once. The pauses run on
// `context`: once it is gone, nothing more is called.
void waitUntil(QObject *context, std::function<std::optional<bool>()> check, int pausesLeft,
               std::function<void(bool)> done);

} // namespace QuelboPolling
