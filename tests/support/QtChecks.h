#pragma once

// QVERIFY, QCOMPARE, QFAIL and the QTRY_ waits report to QTest's own log,
// which GoogleTest never reads: inside a GoogleTest test a failing check only
// returns from the test, which then passes. QtChecks gives QTest a plain-text
// log in a file and fails the GoogleTest test whose run wrote a failure to
// it, with Qt's own message at the check's file and line.
#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <string>
#include <vector>

// One failure as QTest's plain-text log words it.
struct QtCheckFailure {
    std::string message; // "Compared values are not the same\n   Actual   (x): 1…"
    std::string file;    // empty when QTest gave no location
    int line = 0;
};

// The failures ("FAIL!" and the unexpected passes, "XPASS") in a stretch of
// QTest's plain-text log, in order.
std::vector<QtCheckFailure> parseQtCheckFailures(const std::string &log);

class QtCheckListener final : public ::testing::EmptyTestEventListener {
public:
    // Starts QTest's log once per process (QTest allows one) and hands
    // GoogleTest the listener, which GoogleTest then owns. Call after
    // InitGoogleTest, before RUN_ALL_TESTS.
    static QtCheckListener *install(const char *programName);
    // Closes QTest's log; the failures it holds that no test claimed (a
    // check outside any test) are printed, and make this false.
    bool finish();

    void OnTestStart(const ::testing::TestInfo &) override;
    void OnTestEnd(const ::testing::TestInfo &) override;

private:
    QtCheckListener() = default;
    std::string unread();

    QTemporaryFile log_;
    qint64 read_ = 0;
    std::string stray_; // written between tests
};
