/*
 * Turns a streak of quick ends into the next wait.
 */
#include "QuelboReloadBackoff.h"

std::optional<qint64> QuelboReloadBackoff::delayAfterEnd(qint64 now)
{
    const bool soon = reloadedAt_ && now - *reloadedAt_ < settledAfter;
    quickEnds_ = soon ? quickEnds_ + 1 : 0;
    if (quickEnds_ >= giveUpAfter)
        return std::nullopt;
    // Quick ends 1 to 5 wait 250, 500, 1000, 2000 and 4000 ms.
    const qint64 wait = quickEnds_ == 0 ? 0 : firstWait << (quickEnds_ - 1);
    // Counts from the planned reload, not from this end.
    reloadedAt_ = now + wait;
    return wait;
}
