#include "apps/quelbo/foundation/QuelboAfterStart.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Each test leaves no start under way, as a process without one has.
class AfterStartTest : public ::testing::Test {
protected:
    void TearDown() override { QuelboAfterStart::settle(); }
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

} // namespace
