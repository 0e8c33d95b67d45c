#pragma once

// Runs tests of this very binary on a private X server of their own, as a
// user's display runs the application (the xcb platform, its key bindings
// and real window activation), for tests the offscreen platform cannot show.
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

// Whether this process is such a child, started with `childVariable` set.
inline bool runsOnPrivateDisplay(const char *childVariable) { return !qEnvironmentVariableIsEmpty(childVariable); }

// Starts Xvfb, runs the tests `filter` names in a child with
// `childVariable` set, and expects them to pass: `passed` of them.
inline void runOnPrivateDisplay(const char *childVariable, const QString &filter, int passed, int timeoutMs = 240000)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess xvfb;
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1400x900x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted());
    QByteArray number;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (number += xvfb.readAllStandardOutput()).contains('\n'); }, 60000));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert(childVariable, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ASSERT_TRUE(child.waitForStarted());
    const bool finished = child.waitForFinished(timeoutMs);
    if (!finished)
        child.kill();
    const QByteArray output = child.readAll();
    xvfb.kill();
    xvfb.waitForFinished();
    ASSERT_TRUE(finished) << output.right(6000).constData();
    EXPECT_EQ(child.exitCode(), 0) << output.right(6000).constData();
    const QByteArray summary = "[  PASSED  ] " + QByteArray::number(passed) + (passed == 1 ? " test" : " tests");
    EXPECT_TRUE(output.contains(summary)) << output.right(6000).constData();
}
