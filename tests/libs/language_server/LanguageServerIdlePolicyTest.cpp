/*
 * Tests two decisions on plain values, with no process and no clock. The idle policy turns a
 * server's situation and the limits into the time until it should be looked at again, or into
 * nothing when the server should be ended. The memory check turns the text of meminfo into short,
 * not short, or unknown.
 */
#include "libs/language_server/QuelboLanguageServerIdlePolicy.h"
#include "libs/language_server/QuelboMemoryPressure.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

namespace Policy = QuelboLanguageServerIdlePolicy;

// The idle limit comes first, then the limit under memory pressure, which also caps the wait
// between two looks.
constexpr Policy::Limits limits{20min, 1min};

// A situation lists the time since the server was last busy, whether its window is in use, how
// long the window has been unused (nothing if that is not known), and whether memory is short.
struct Case {
    const char *what;
    Policy::Situation situation;
    std::optional<milliseconds> keepFor;
};

} // namespace

TEST(LanguageServerIdlePolicy, KeepsAServerWhileItsWindowIsInUseAndEndsItAfterALongIdleOrUnderPressure)
{
    // Without pressure, the shorter of the idle and the unused time counts against 20 minutes.
    // Idle for an hour with the window unused for 19 min 54 s leaves 6 s. Under pressure only the
    // idle time counts, against 1 minute: 20 s idle leaves 40 s.
    const Case cases[] = {
        {"in use, idle for hours: kept, looked at again within the pressure limit", {5h, true, std::nullopt, false}, 1min},
        {"in use, just answered", {0ms, true, std::nullopt, false}, 1min},
        {"no window ever, idle the whole limit: ended", {20min, false, std::nullopt, false}, std::nullopt},
        {"no window ever, idle 5 minutes: asked again when the limit is up", {5min, false, std::nullopt, false}, 1min},
        {"no window ever, idle 19.5 minutes: the rest of the limit", {19min + 30s, false, std::nullopt, false}, 30s},
        {"window unused 30 minutes, idle 20: ended", {20min, false, 30min, false}, std::nullopt},
        {"window unused 2 minutes, idle for an hour: kept until the window is unused the limit",
         {1h, false, 2min, false}, 1min},
        {"window unused 19.9 minutes, idle for an hour", {1h, false, 19min + 54s, false}, 6s},
        {"window unused an hour, idle 19 minutes", {19min, false, 1h, false}, 1min},
        {"under pressure, in use, idle 1 minute: ended", {1min, true, std::nullopt, true}, std::nullopt},
        {"under pressure, in use, idle 20 s: asked again when the minute is up", {20s, true, std::nullopt, true}, 40s},
        {"under pressure, unused, idle 10 s", {10s, false, 1h, true}, 50s},
        {"under pressure, just answered", {0ms, false, std::nullopt, true}, 1min},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Policy::keepFor(c.situation, limits), c.keepFor) << c.what;
}

TEST(LanguageServerIdlePolicy, AShortLimitIsNeverAskedAgainAtOnce)
{
    // Limits below the pressure limit, as tests set them.
    const Policy::Limits tiny{200ms, 200ms};
    // In use and already idle for the whole limit: the wait is the full 200 ms, since a wait of
    // zero would have the caller ask in a tight loop.
    EXPECT_EQ(Policy::keepFor({200ms, true, std::nullopt, false}, tiny), 200ms);
    EXPECT_EQ(Policy::keepFor({199ms, false, std::nullopt, false}, tiny), 1ms);
    EXPECT_EQ(Policy::keepFor({200ms, false, std::nullopt, false}, tiny), std::nullopt);
}

// Exactly a tenth is still enough: 1600000 of 16000000 kB is not short, 1500000 is. A missing or
// unreadable figure gives no answer rather than a guess.
TEST(MemoryPressure, ShortWhenLessThanATenthIsAvailable)
{
    const struct {
        const char *meminfo;
        std::optional<bool> pressure;
    } cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:          100000 kB\nMemAvailable:    8000000 kB\n", false},
        {"MemTotal:       16000000 kB\nMemFree:         1500000 kB\nMemAvailable:    1500000 kB\n", true},
        {"MemTotal:       16000000 kB\nMemAvailable:    1600000 kB\n", false},
        // Free memory alone says nothing: the page cache is freed on demand.
        {"MemTotal:       16000000 kB\nMemFree:           10000 kB\nMemAvailable:   12000000 kB\n", false},
        {"MemTotal:       16000000 kB\nMemFree:         1000000 kB\n", std::nullopt},
        {"MemTotal: lots\nMemAvailable: 10 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboMemoryPressure::fromMeminfo(c.meminfo), c.pressure) << c.meminfo;
}
