// Qt checks that fail and pass on purpose, under the shared test main.
#include <QTest>
#include <gtest/gtest.h>

TEST(QtChecksProbe, FailingVerify)
{
    const int sum = 1 + 1;
    QVERIFY(sum == 3);
    ADD_FAILURE() << "a failed QVERIFY returns from the test";
}

TEST(QtChecksProbe, PassesAfterAFailedOne)
{
    const int two = 2;
    QCOMPARE(two, 2);
    QTRY_VERIFY(two > 1);
}

TEST(QtChecksProbe, FailingTryCompare)
{
    int ticks = 1;
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 2, 50);
}

TEST(QtChecksProbe, WithoutQtChecks)
{
    EXPECT_TRUE(true);
}

TEST(QtChecksProbe, FailingCompareOfTexts)
{
    const QString name = QStringLiteral("alpha");
    QCOMPARE(name, QStringLiteral("beta"));
}
