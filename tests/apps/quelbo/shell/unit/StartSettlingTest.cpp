// When the start's process tree counts as quiet, and how its CPU time is read.
#include "apps/quelbo/shell/QuelboStartSettling.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using QuelboStartSettling::CpuSample;
using QuelboStartSettling::quietSince;

TEST(StartSettling, TheTreeIsQuietFromTheFirstHalfSecondWithAtMostOneTick)
{
    const struct {
        const char *name;
        std::vector<CpuSample> samples;
        qint64 notBeforeMs;
        std::optional<qint64> quiet;
    } cases[] = {
        {"busy throughout", {{0, 0}, {250, 10}, {500, 20}, {750, 30}, {1000, 40}}, 0, std::nullopt},
        {"quiet after a busy start", {{0, 0}, {250, 10}, {500, 20}, {750, 20}, {1000, 21}, {1250, 21}}, 0, 500},
        {"a single tick is still quiet", {{0, 5}, {500, 6}}, 0, 0},
        {"two ticks are not", {{0, 5}, {500, 7}, {1000, 9}}, 0, std::nullopt},
        {"not yet half a second of samples", {{0, 5}, {100, 5}, {400, 5}}, 0, std::nullopt},
        {"a quiet stretch before the window mapped does not count",
         {{0, 0}, {500, 0}, {750, 10}, {1000, 20}, {1500, 20}}, 700, 1000},
        {"uneven samples measure from the latest one a window back",
         {{0, 0}, {100, 0}, {450, 30}, {700, 30}, {1000, 30}}, 0, 450},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quietSince(c.samples, 500, 1, c.notBeforeMs), c.quiet);
    }
}

// A child that works counts towards its parent's tree, and keeps counting
// once it has ended and been waited for.
TEST(StartSettling, TheTreesTicksTakeInAChildThatWorks)
{
    const qint64 self = ::getpid();
    const qint64 before = QuelboStartSettling::processTreeTicks({self});
    QProcess busy;
    busy.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    ASSERT_TRUE(busy.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QuelboStartSettling::processTreeTicks({busy.processId()}) >= 5; }, 60000));
    EXPECT_GE(QuelboStartSettling::processTreeTicks({self}) - before, 5);
    busy.kill();
    busy.waitForFinished();
    EXPECT_GE(QuelboStartSettling::processTreeTicks({self}) - before, 5);
    EXPECT_EQ(QuelboStartSettling::processTreeTicks({-1}), 0);
}

} // namespace
