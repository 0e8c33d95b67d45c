#include "libs/utilities/QuelboChildProcess.h"
#include "libs/utilities/QuelboProcessTree.h"
#include "support/TestProcesses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using QuelboProcessTree::Entry;

TEST(QuelboProcessTree, ReadsTheFieldsAfterTheLastParenthesisOfTheName)
{
    struct Case {
        const char *text;
        std::optional<Entry> expected;
    };
    const Case cases[] = {
        {"4321 (python3.11) S 4000 4321 3900 34816 4321 4194560 ...", Entry{4321, 4000, 4321, 3900}},
        // A program may name itself with spaces and parentheses.
        {"77 (a) b (c)) R 7 8 9 0 -1", Entry{77, 7, 8, 9}},
        {"12 (sleep) Z 1 12 12", Entry{12, 1, 12, 12}},
        {"garbage", std::nullopt},
        {"12 (cut short) S 1", std::nullopt},
        {"x (name) S 1 2 3", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto entry = QuelboProcessTree::parseStat(c.text);
        ASSERT_EQ(entry.has_value(), c.expected.has_value()) << c.text;
        if (entry) {
            EXPECT_EQ(entry->pid, c.expected->pid) << c.text;
            EXPECT_EQ(entry->parent, c.expected->parent) << c.text;
            EXPECT_EQ(entry->group, c.expected->group) << c.text;
            EXPECT_EQ(entry->session, c.expected->session) << c.text;
        }
    }
}

TEST(QuelboProcessTree, ReadsTheStateAndTheStartTimeThatNameOneProcess)
{
    struct Case {
        const char *text;
        char state;
        std::optional<quint64> startTime;
    };
    // After the name: state, parent, group, session, then fields up to the
    // start time, the 22nd of the line.
    const Case cases[] = {
        {"4242 (a) (b) S 1 4242 4242 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 987654 1000 250 18446744073709551615",
         'S', 987654},
        // A name may look like the end of a name followed by more fields.
        {"4242 (x) 9 9 9 (y) Z 1 4242 4242 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 31337 0 0", 'Z', 31337},
        {"4242 (sleep) R 1 4242 4242 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0", 'R', std::nullopt},
        {"4242 (sleep) R 1 4242 4242 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 soon", 'R', std::nullopt},
    };
    for (const Case &c : cases) {
        const auto entry = QuelboProcessTree::parseStat(c.text);
        ASSERT_TRUE(entry) << c.text;
        EXPECT_EQ(entry->pid, 4242) << c.text;
        EXPECT_EQ(entry->parent, 1) << c.text;
        EXPECT_EQ(entry->group, 4242) << c.text;
        EXPECT_EQ(entry->state, c.state) << c.text;
        EXPECT_EQ(entry->startTime, c.startTime) << c.text;
    }
    EXPECT_FALSE(QuelboProcessTree::parseStat("4242 (sleep) Run 1 4242 4242"));
}

TEST(QuelboProcessTree, ReadsLiveProcessesFromProc)
{
    const auto self = QuelboProcessTree::read(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->pid, ::getpid());
    EXPECT_EQ(self->parent, ::getppid());
    EXPECT_EQ(self->group, ::getpgrp());
    EXPECT_EQ(self->session, ::getsid(0));
    EXPECT_EQ(self->state, 'R');
    ASSERT_TRUE(self->startTime);

    // A child started later has a later (or, within one tick, the same) start
    // time; once it ended and before it is reaped, it is a zombie.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitUntil([&] {
        const auto entry = QuelboProcessTree::read(child);
        return entry && entry->state == 'Z';
    }));
    const auto ended = QuelboProcessTree::read(child);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->parent, ::getpid());
    ASSERT_TRUE(ended->startTime);
    EXPECT_GE(*ended->startTime, *self->startTime);
    EXPECT_FALSE(QuelboProcessTree::read(child));

    const QList<QuelboProcessTree::Entry> everyone = QuelboProcessTree::all();
    EXPECT_TRUE(std::any_of(everyone.begin(), everyone.end(),
                            [](const QuelboProcessTree::Entry &e) { return e.pid == ::getpid(); }));
}

TEST(QuelboProcessTree, TakesTheGroupAndWhatItStartedInItsSessionOnly)
{
    // pid, parent, group, session
    const QList<Entry> processes{
        {1, 0, 1, 1},
        {50, 1, 50, 50},       // the program that started the child
        {100, 50, 100, 50},    // the child, leader of its group
        {101, 100, 100, 50},   // a member of the group
        {102, 101, 102, 50},   // started by a member in a group of its own: ours
        {103, 102, 103, 50},   // and what that one started
        {104, 100, 104, 104},  // detached into a session of its own: not ours
        {105, 104, 104, 104},  // nor what it started
        {106, 1, 100, 50},     // a member whose parent has gone
        {107, 106, 107, 50},   // and its child
        {200, 50, 200, 50},    // a sibling of the child, not its descendant
    };
    auto sorted = [](QList<pid_t> pids) {
        std::ranges::sort(pids);
        return pids;
    };
    EXPECT_EQ(sorted(QuelboProcessTree::members(100, processes)), (QList<pid_t>{100, 101, 102, 103, 106, 107}));
    EXPECT_EQ(QuelboProcessTree::members(300, processes), QList<pid_t>{});
    // Never the whole system, whatever a caller passes.
    EXPECT_EQ(QuelboProcessTree::members(1, processes), QList<pid_t>{});
    EXPECT_EQ(QuelboProcessTree::members(0, processes), QList<pid_t>{});
}

// A program shaped like a debugger's: it starts a launcher in its own group,
// the launcher starts the debugged program in a group of its own, and that
// program ignores SIGTERM. It also starts a helper that detached into a
// session of its own. It says "ready" once all of them have written their pid.
const char *treeProgram = R"(
import os, signal, sys, time
def fork(body):
    pid = os.fork()
    if pid == 0:
        try:
            body()
        finally:
            os._exit(0)
    return pid
def say_pid(name):
    open(name + '.tmp', 'w').write(str(os.getpid()))
    os.rename(name + '.tmp', name)
def program():
    os.setpgrp()
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    say_pid('program.pid')
    time.sleep(600)
def launcher():
    say_pid('launcher.pid')
    fork(program)
    time.sleep(600)
def detached():
    os.setsid()
    say_pid('detached.pid')
    time.sleep(600)
fork(launcher)
fork(detached)
while not all(os.path.exists(name) for name in ('program.pid', 'launcher.pid', 'detached.pid')):
    time.sleep(0.02)
print('ready', flush=True)
if sys.argv[1] == 'wait':
    time.sleep(600)
)";

qint64 pidIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toLongLong() : 0;
}

class QuelboChildProcessTree : public ::testing::TestWithParam<bool> {};

// Stopped or ended on its own, the program takes what it started with it,
// also a process in a group of its own that ignores SIGTERM; a process that
// detached into a session of its own stays.
TEST_P(QuelboChildProcessTree, LeavesNothingButWhatDetachedOnPurpose)
{
    const bool stopped = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QuelboChildProcess::Spec spec;
    spec.program = QStringLiteral("/usr/bin/python3.11");
    spec.arguments = {QStringLiteral("-c"), QString::fromUtf8(treeProgram), stopped ? QStringLiteral("wait") : QStringLiteral("end")};
    spec.workingDirectory = folder.path();
    spec.environment = {QStringLiteral("PATH=/usr/bin:/bin")};
    auto process = QuelboChildProcess::start(spec);
    ASSERT_TRUE(process.has_value()) << process.error().toStdString();
    QByteArray output;
    qint64 cursor = 0, errorCursor = 0;
    ASSERT_TRUE(waitUntil([&] {
        const auto read = (*process)->read(cursor, errorCursor, std::chrono::milliseconds(200));
        output += read.stdoutBytes;
        cursor = read.stdoutCursor;
        errorCursor = read.stderrCursor;
        return output.contains("ready") || read.finished;
    }, 60000));
    ASSERT_TRUE(output.contains("ready")) << (*process)->allStderr().toStdString();
    const qint64 program = pidIn(QDir(folder.path()).filePath(QStringLiteral("program.pid")));
    const qint64 launcher = pidIn(QDir(folder.path()).filePath(QStringLiteral("launcher.pid")));
    const qint64 detached = pidIn(QDir(folder.path()).filePath(QStringLiteral("detached.pid")));
    ASSERT_GT(program, 0);
    ASSERT_GT(launcher, 0);
    ASSERT_GT(detached, 0);

    if (stopped)
        (*process)->stop();
    ASSERT_TRUE((*process)->waitFinished(std::chrono::seconds(60)));
    EXPECT_TRUE(waitUntil([&] { return processEnded(launcher); }, 60000)) << "the launcher was left running";
    EXPECT_TRUE(waitUntil([&] { return processEnded(program); }, 60000)) << "the program in its own group was left running";
    EXPECT_FALSE(processEnded(detached)) << "a process that detached on purpose was ended";
    // Nothing of the test stays behind, whatever the outcome.
    for (const qint64 pid : {detached, program, launcher})
        if (!processEnded(pid))
            ::kill(pid_t(pid), SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Ends, QuelboChildProcessTree, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Stopped" : "EndedOnItsOwn"; });

} // namespace
