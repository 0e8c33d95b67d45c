// What the window learns from Quelbo Helper, end to end through the real
// stand-in Helper: whether it runs, and the project's packages.
#include "ExecutionFixture.h"

namespace {

class HelperFeaturesTest : public ExecutionTest {};

TEST_F(HelperFeaturesTest, HelperStatusFollowsTheHelperProcessWithoutARequest)
{
    open(true);
    ASSERT_TRUE(model->helper().helperAvailable);
    int changes = 0;
    QObject::connect(&model->helperStatus(), &QuelboHelperStatusModel::changed, [&] { ++changes; });

    helper.process().kill();
    ASSERT_TRUE(spinUntil([&] { return !model->helper().helperAvailable; })) << "still on after the Helper was killed";
    EXPECT_GT(changes, 0);

    // Started again and reached by anyone (here a status check of another
    // part of the application), the Helper is back on.
    if (helper.process().state() != QProcess::NotRunning) {
        ASSERT_TRUE(helper.process().waitForFinished(30000));
    }
    ASSERT_TRUE(helper.start());
    ASSERT_TRUE(TestHelperClients::standIn().status().has_value());
    EXPECT_TRUE(spinUntil([&] { return model->helper().helperAvailable; })) << "still off after the Helper came back";
}

TEST_F(HelperFeaturesTest, PackageRefreshReadsTheProjectEnvironment)
{
    auto &execution = open(true);
    auto done = execution.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
    // The window's own refresh after the Helper check may start later and
    // take over; the newest refresh publishes the snapshot.
    ASSERT_TRUE(spinUntil([&] { return model->helper().projectNeedSnapshot.has_value(); }));
    EXPECT_TRUE(model->helper().helperAvailable);
    EXPECT_EQ(model->helper().environmentStatus, QStringLiteral("Project .venv not created"));
}

} // namespace
