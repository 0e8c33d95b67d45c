// The shared test main fails a GoogleTest test whose Qt checks failed, with
// Qt's message at the check's line, and blames no other test.
#include "support/QtChecks.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

// The probe runs as a child process because some of its tests fail on purpose and would fail this
// suite if they ran in it. Both output channels are merged, so a text is found whichever one it
// was written to, and colour is off so that escape codes cannot split the verdict lines.
ProbeRun runProbe(const QStringList &arguments = {})
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(QT_CHECKS_PROBE), QStringList{QStringLiteral("--gtest_color=no")} + arguments);
    // Also false when the probe could not be started; the error string tells that from a timeout.
    EXPECT_TRUE(probe.waitForFinished(120000)) << probe.errorString().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    return {probe.exitCode(), QString::fromUtf8(probe.readAll())};
}

} // namespace

TEST(QtChecksTest, FailedChecksFailTheirOwnTestWithQtsMessageAtTheLine)
{
    const ProbeRun run = runProbe();
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    struct Case {
        const char *test;
        bool passes;
        QStringList said; // in the run's output
    };
    // The numbers after "QtChecksProbe.cpp:" are the lines of the checks in the probe's source, so
    // adding or removing a line above a check there means changing them here. The label and the
    // value of "Actual" are looked for separately because Qt pads the shorter label to line up the
    // colons.
    const Case cases[] = {
        {"FailingVerify", false, {"QtChecksProbe.cpp:8: Failure", "'sum == 3' returned FALSE."}},
        {"PassesAfterAFailedOne", true, {}},
        {"FailingTryCompare", false, {"QtChecksProbe.cpp:22: Failure", "Actual   (ticks): 1", "Expected (2)"}},
        {"WithoutQtChecks", true, {}},
        {"FailingCompareOfTexts", false, {"QtChecksProbe.cpp:33: Failure", "Actual   (name)", ": \"alpha\"",
                                          "Expected (QStringLiteral(\"beta\")): \"beta\""}},
    };
    for (const Case &c : cases) {
        // The passing tests run between failing ones, so their OK verdicts show that a failure is
        // not carried over to the next test.
        const QString verdict = (c.passes ? QStringLiteral("[       OK ] QtChecksProbe.") : QStringLiteral("[  FAILED  ] QtChecksProbe."))
                                + QLatin1String(c.test);
        EXPECT_TRUE(run.output.contains(verdict)) << c.test << "\n" << run.output.toStdString();
        for (const QString &text : c.said)
            EXPECT_TRUE(run.output.contains(text)) << c.test << ": " << text.toStdString() << "\n" << run.output.toStdString();
    }
    // The probe adds this failure right after its failing QVERIFY; its absence shows that the
    // check left the test body.
    EXPECT_FALSE(run.output.contains(QStringLiteral("a failed QVERIFY returns from the test")));
}

TEST(QtChecksTest, PassingChecksLeaveTheRunGreen)
{
    const ProbeRun run = runProbe({QStringLiteral("--gtest_filter=QtChecksProbe.PassesAfterAFailedOne:QtChecksProbe.WithoutQtChecks")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The count goes with the two tests named in the filter.
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 2 tests."))) << run.output.toStdString();
}

TEST(QtChecksTest, ReadsFailuresOutOfQtsPlainLog)
{
    struct Case {
        const char *name;
        std::string log;
        std::vector<QtCheckFailure> failures;
    };
    const std::vector<Case> cases = {
        {"heading and passes only",
         "********* Start testing of QObject *********\nConfig: Using QtTest library 6.4.2\nPASS   : QObject::f()\n",
         {}},
        {"a verify, then a compare with its values",
         "FAIL!  : QObject::UnknownTestFunc() 'ok' returned FALSE. ()\n"
         "   Loc: [/src/a_test.cpp(12)]\n"
         "FAIL!  : QObject::UnknownTestFunc() Compared values are not the same\n"
         "   Actual   (x): 1\n"
         "   Expected (2): 2\n"
         "   Loc: [/src/b (copy).cpp(7)]\n",
         {{"'ok' returned FALSE. ()", "/src/a_test.cpp", 12},
          {"Compared values are not the same\n   Actual   (x): 1\n   Expected (2): 2", "/src/b (copy).cpp", 7}}},
        {"an unexpected pass; a failure without a place",
         "XPASS  : QObject::UnknownTestFunc() 'x' returned TRUE unexpectedly. ()\n   Loc: [t.cpp(3)]\n"
         "QWARN  : QObject::UnknownTestFunc() not a failure\n"
         "FAIL!  : QObject::UnknownTestFunc() Not all expected messages were received\n"
         "Totals: 0 passed, 2 failed\n",
         {{"'x' returned TRUE unexpectedly. ()", "t.cpp", 3}, {"Not all expected messages were received", "", 0}}},
    };
    for (const Case &c : cases) {
        const auto failures = parseQtCheckFailures(c.log);
        // Fatal, unlike the checks below: the loop indexes both lists by the size of one.
        ASSERT_EQ(failures.size(), c.failures.size()) << c.name;
        for (size_t i = 0; i < failures.size(); ++i) {
            EXPECT_EQ(failures[i].message, c.failures[i].message) << c.name;
            EXPECT_EQ(failures[i].file, c.failures[i].file) << c.name;
            EXPECT_EQ(failures[i].line, c.failures[i].line) << c.name;
        }
    }
}
