#include "apps/quelbo/foundation/QuelboAfterStart.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Each test leaves no start under way, as a process without one has.
class AfterStartTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QuelboAfterStart::settle();
        QuelboAfterStart::used();
    }
    QStringList ran;
};

TEST_F(AfterStartTest, WithoutAStartWorkRunsAtOnce)
{
    QuelboAfterStart::run([this] { ran << "job"; });
    EXPECT_EQ(ran, QStringList{"job"});
    EXPECT_FALSE(QuelboAfterStart::isWaiting());
}

TEST_F(AfterStartTest, WorkWaitsForTheStartToSettleAndRunsInOrderOnce)
{
    QuelboAfterStart::begin();
    QuelboAfterStart::run([this] { ran << "interpreter"; });
    QuelboAfterStart::run([this] { ran << "language server"; });
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(QuelboAfterStart::isWaiting());

    QuelboAfterStart::settle();
    EXPECT_EQ(ran, (QStringList{"interpreter", "language server"}));
    EXPECT_FALSE(QuelboAfterStart::isWaiting());

    // A second report of the settled start (another editor, the fallback) runs nothing again.
    QuelboAfterStart::settle();
    EXPECT_EQ(ran.size(), 2);
    QuelboAfterStart::run([this] { ran << "later"; });
    EXPECT_EQ(ran.last(), "later");
}

TEST_F(AfterStartTest, AJobAskingForMoreWorkGetsItRunAtOnce)
{
    QuelboAfterStart::begin();
    QuelboAfterStart::run([this] {
        ran << "first";
        QuelboAfterStart::run([this] { ran << "asked by first"; });
    });
    QuelboAfterStart::run([this] { ran << "second"; });
    QuelboAfterStart::settle();
    EXPECT_EQ(ran, (QStringList{"first", "asked by first", "second"}));
}

// Work for a window in use waits for the settled start and the user's first
// act, whichever comes last, in either order.
TEST_F(AfterStartTest, FirstUseWorkWaitsForBothTheSettledStartAndTheUsersFirstAct)
{
    for (const bool usedFirst : {false, true}) {
        ran.clear();
        QuelboAfterStart::begin();
        QuelboAfterStart::run([this] { ran << "settled"; });
        QuelboAfterStart::runOnFirstUse([this] { ran << "server"; });
        QuelboAfterStart::runOnFirstUse([this] { ran << "worker"; });
        if (usedFirst) {
            QuelboAfterStart::used();
            EXPECT_TRUE(ran.isEmpty()) << "a key before the start settled runs nothing yet";
            QuelboAfterStart::settle();
        } else {
            QuelboAfterStart::settle();
            EXPECT_EQ(ran, QStringList{"settled"}) << "a window only looked at starts no server";
            EXPECT_TRUE(QuelboAfterStart::awaitsUse());
            QuelboAfterStart::used();
        }
        EXPECT_EQ(ran, (QStringList{"settled", "server", "worker"})) << usedFirst;
        QuelboAfterStart::used();
        QuelboAfterStart::runOnFirstUse([this] { ran << "later"; });
        EXPECT_EQ(ran.size(), 4) << "runs once, and later work at once";
    }
}

} // namespace
