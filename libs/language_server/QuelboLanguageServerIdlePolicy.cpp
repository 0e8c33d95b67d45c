/*
 * Decides from one snapshot, with no clock or state of its own, whether a server ends now or when
 * to ask again. Memory pressure comes first, then window use, then the long limit.
 */
#include "QuelboLanguageServerIdlePolicy.h"

#include <algorithm>

namespace QuelboLanguageServerIdlePolicy {

std::optional<std::chrono::milliseconds> keepFor(const Situation &situation, const Limits &limits)
{
    using std::chrono::milliseconds;
    if (situation.memoryPressure && situation.idleFor >= limits.pressureIdle)
        return std::nullopt;
    // Looked at again at least this often, so that memory pressure is seen
    // while the window is in use.
    const milliseconds shortest = std::max(milliseconds(1), limits.pressureIdle - situation.idleFor);
    const milliseconds glance = situation.memoryPressure ? shortest : std::max(milliseconds(1), limits.pressureIdle);
    if (situation.windowInUse)
        return glance;
    const milliseconds unused = situation.unusedFor.value_or(milliseconds::max());
    const milliseconds idleLeft = limits.longIdle - situation.idleFor;
    const milliseconds unusedLeft = unused >= limits.longIdle ? milliseconds(0) : limits.longIdle - unused;
    // Both times must run out. With longIdle 30 min, idle for 20 and unused for 25, 10 and 5 are
    // left, so 10 counts.
    const milliseconds left = std::max(idleLeft, unusedLeft);
    if (left <= milliseconds(0))
        return std::nullopt;
    return std::min(left, glance);
}

} // namespace QuelboLanguageServerIdlePolicy
