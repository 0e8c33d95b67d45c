#pragma once

#include <QtGlobal>

#include <optional>

// When to bring back something that ended on its own (the editor page's
// renderer): at once the first time, then after a wait that doubles each
// time it ends again soon after coming back, and never again after it has
// failed that way several times in a row. Ending long after it came back
// counts as a first time again. Times are milliseconds of one clock.
class QuelboReloadBackoff {
public:
    // How long to wait before reloading after an end at `now`; none: give up.
    std::optional<qint64> delayAfterEnd(qint64 now);
    // The number of ends in a row that came soon after a reload.
    int quickEnds() const { return quickEnds_; }

    // A reload that lives this long has worked.
    static constexpr qint64 settledAfter = 10'000;
    static constexpr qint64 firstWait = 250;
    // Ends in a row, each soon after its reload, before reloading stops.
    static constexpr int giveUpAfter = 6;

private:
    std::optional<qint64> reloadedAt_;
    int quickEnds_ = 0;
};
