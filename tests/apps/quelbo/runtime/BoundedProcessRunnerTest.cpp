#include "apps/quelbo/runtime/QuelboBoundedProcessRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

using QuelboBoundedProcessRunner::run;

namespace {
const QString sh = QStringLiteral("/bin/sh");
QStringList script(const char *text) { return {QStringLiteral("-c"), QString::fromUtf8(text)}; }

// The process id a script wrote to the file, once there.
pid_t writtenPid(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }
} // namespace

TEST(BoundedProcessRunner, ReturnsBothStreamsAndTheExitStatus)
{
    auto output = run(sh, script("echo o; echo e >&2; exit 3"), QDir::tempPath(), std::nullopt, 30);
    ASSERT_TRUE(output) << output.error().errorDescription().toStdString();
    EXPECT_EQ(output->exitCode, 3);
    EXPECT_EQ(output->stdoutBytes, "o\n");
    EXPECT_EQ(output->stderrBytes, "e\n");
}

TEST(BoundedProcessRunner, InputPresentAbsentOrEmpty)
{
    struct Case {
        std::optional<QByteArray> input;
        QByteArray echoed;
    };
    // Absent input must not connect the child to ours: cat sees end of input at once.
    for (const Case &c : {Case{std::nullopt, ""}, Case{QByteArray(), ""}, Case{QByteArray("fed\n\0x", 6), QByteArray("fed\n\0x", 6)}}) {
        auto output = run(QStringLiteral("/bin/cat"), {}, QDir::tempPath(), c.input, 10);
        ASSERT_TRUE(output) << output.error().errorDescription().toStdString();
        EXPECT_EQ(output->stdoutBytes, c.echoed);
        EXPECT_EQ(output->exitCode, 0);
    }
}

TEST(BoundedProcessRunner, RunsInTheGivenFolderWithArgumentsUnsplit)
{
    QTemporaryDir dir;
    auto output = run(sh, {QStringLiteral("-c"), QStringLiteral("pwd; printf '[%s]' \"$1\""), QStringLiteral("x"),
                           QStringLiteral("a b; $HOME")},
                      dir.path(), std::nullopt, 10);
    ASSERT_TRUE(output);
    EXPECT_EQ(QString::fromUtf8(output->stdoutBytes), dir.path() + QStringLiteral("\n[a b; $HOME]"));
}

TEST(BoundedProcessRunner, LargeOutputOnBothStreamsWhileBeingFedNeverDeadlocks)
{
    const qsizetype twentyMB = 20 * 1024 * 1024;
    const QByteArray input(5 * 1024 * 1024, 'i');
    // Both streams are written in full before the input is read.
    auto output = run(sh, script("head -c 20971520 /dev/zero >&2 & head -c 20971520 /dev/zero; wait; wc -c"),
                      QDir::tempPath(), input, 120);
    ASSERT_TRUE(output) << output.error().errorDescription().toStdString();
    EXPECT_EQ(output->exitCode, 0);
    EXPECT_EQ(output->stderrBytes.size(), twentyMB);
    ASSERT_GE(output->stdoutBytes.size(), twentyMB);
    EXPECT_EQ(output->stdoutBytes.mid(twentyMB).trimmed(), "5242880");
}

TEST(BoundedProcessRunner, OverrunIsTerminatedAndReportedAsTimedOut)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    QElapsedTimer clock;
    clock.start();
    auto output = run(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$1\"; exec sleep 60"),
                                                    QStringLiteral("bash"), pidFile},
                      QDir::tempPath(), std::nullopt, 2);
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().code, QuelboBoundedProcessErrorCode::timedOut);
    EXPECT_EQ(output.error().errorDescription(), QStringLiteral("bash did not finish within 2 seconds."));
    EXPECT_GE(clock.elapsed(), 2000);
    // Ended, not waited for: the sleep is gone when the call returns.
    const pid_t sleeper = writtenPid(pidFile);
    ASSERT_GT(sleeper, 0);
    EXPECT_FALSE(alive(sleeper));
}

TEST(BoundedProcessRunner, ChildIgnoringTerminateIsKilledAfterTheGrace)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    QElapsedTimer clock;
    clock.start();
    // The ignored signal is inherited by sleep, so only the kill ends it.
    auto output = run(sh, {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo $$ > \"$1\"; exec sleep 60"),
                           QStringLiteral("sh"), pidFile},
                      QDir::tempPath(), std::nullopt, 2);
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().code, QuelboBoundedProcessErrorCode::timedOut);
    EXPECT_GE(clock.elapsed(), 3000); // the deadline plus a grace before the kill
    const pid_t sleeper = writtenPid(pidFile);
    ASSERT_GT(sleeper, 0);
    EXPECT_FALSE(alive(sleeper)) << "the call returned before the kill";
}

TEST(BoundedProcessRunner, BackgroundDescendantNeitherHoldsTheCallNorOutlivesIt)
{
    // Had the call waited for the descendant's hold on the output, it would
    // have run out of its time instead of succeeding.
    auto output = run(sh, script("sleep 100 & echo $!; exit 0"), QDir::tempPath(), std::nullopt, 30);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->exitCode, 0);
    const pid_t descendant = output->stdoutBytes.trimmed().toInt();
    ASSERT_GT(descendant, 0);
    QElapsedTimer gone;
    gone.start();
    // It may linger a moment as a zombie until its new parent reaps it.
    while (alive(descendant) && gone.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(alive(descendant)) << "the group's sleep is still alive";
}

TEST(BoundedProcessRunner, LaunchFailuresComeBackAtOnce)
{
    auto missing = run(QStringLiteral("/nonexistent/tool"), {}, QDir::tempPath(), std::nullopt, 30);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, QuelboBoundedProcessErrorCode::launchFailed);
    EXPECT_EQ(missing.error().errorDescription(), QStringLiteral("The file “tool” doesn’t exist."));

    auto badFolder = run(sh, script("true"), QStringLiteral("/nonexistent/folder"), std::nullopt, 30);
    ASSERT_FALSE(badFolder);
    EXPECT_EQ(badFolder.error().code, QuelboBoundedProcessErrorCode::launchFailed);
}

TEST(BoundedProcessRunner, TimeOutTextDropsTheFraction)
{
    struct Case {
        const char *executable;
        double seconds;
        const char *text;
    };
    for (const Case &c : {Case{"node", 30, "node did not finish within 30 seconds."},
                          Case{"node", 30.9, "node did not finish within 30 seconds."},
                          Case{"ruff", 0.5, "ruff did not finish within 0 seconds."}}) {
        QuelboBoundedProcessError error{QuelboBoundedProcessErrorCode::timedOut, QString::fromUtf8(c.executable), c.seconds, {}};
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(c.text));
    }
}

TEST(BoundedProcessRunner, IndependentRunsOnPlainThreads)
{
    // No event loop on these threads: the runner must not need one.
    std::vector<std::thread> threads;
    std::vector<QByteArray> outputs(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i, &outputs] {
            auto output = run(sh, {QStringLiteral("-c"), QStringLiteral("sleep 0.2; echo %1").arg(i)}, QDir::tempPath(),
                              std::nullopt, 30);
            if (output)
                outputs[i] = output->stdoutBytes;
        });
    for (auto &thread : threads)
        thread.join();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(outputs[i], QByteArray::number(i) + "\n");
}

// More input than a pipe holds, to a child that never reads it: the write
// gives up at the deadline and the run is a time-out, not a hang.
TEST(BoundedProcessRunner, InputTheChildNeverReadsEndsAtTheDeadline)
{
    auto output = run(sh, script("exec sleep 60"), QDir::tempPath(), QByteArray(4 * 1024 * 1024, 'x'), 1);
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().code, QuelboBoundedProcessErrorCode::timedOut);
}
