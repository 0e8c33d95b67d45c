#include "apps/quelbo/foundation/QuelboReloadBackoff.h"

#include <gtest/gtest.h>

#include <vector>

// A page that ends again and again right after each reload is waited for
// longer each time and then given up; one that lived a while starts over.
TEST(ReloadBackoff, WaitsLongerAfterEachQuickEndThenGivesUp)
{
    struct Step {
        qint64 endsAt;
        std::optional<qint64> wait;
    };
    const std::vector<Step> steps = {
        {1'000, 0},          // the first end reloads at once
        {1'008, 250},        // ended 8 ms after: wait
        {1'300, 500},        //   each end soon after its reload doubles the wait
        {1'900, 1'000},
        {3'000, 2'000},
        {5'100, 4'000},
        {9'200, std::nullopt}, // the sixth quick end in a row: no more reloads
    };
    QuelboReloadBackoff backoff;
    for (const Step &step : steps)
        EXPECT_EQ(backoff.delayAfterEnd(step.endsAt), step.wait) << "end at " << step.endsAt;

    QuelboReloadBackoff lived;
    EXPECT_EQ(lived.delayAfterEnd(0), 0);
    EXPECT_EQ(lived.delayAfterEnd(100), 250);
    // Alive for longer than the settling time after its reload: a first end again.
    EXPECT_EQ(lived.delayAfterEnd(350 + QuelboReloadBackoff::settledAfter), 0);
    EXPECT_EQ(lived.quickEnds(), 0);
}
