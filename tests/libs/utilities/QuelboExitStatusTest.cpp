#include "libs/utilities/QuelboExitStatus.h"

#include <csignal>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Wording = QuelboExitStatus::Wording;

// The status of a real child that ends by `end`, as waitpid() gives it.
template <class End>
int waitStatusOfChild(End end)
{
    const pid_t child = fork();
    if (child == 0) {
        end();
        _exit(100);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return status;
}

// Every road reports the end in its own shape; all of them read alike.
TEST(QuelboExitStatus, EveryRoadWordsTheSameEndTheSameWay)
{
    struct Case {
        const char *road;
        QuelboExitStatus status;
        const char *finishLine;
        const char *errorResult;
        const char *summary;
    };
    const Case cases[] = {
        // The embedded interpreter gives the SystemExit status; a traceback is 1.
        {"embedded, success", QuelboExitStatus::exited(0), "Process finished", "Python exited with code 0.", "exit 0"},
        {"embedded, traceback", QuelboExitStatus::exited(1), "Process finished with exit code 1",
         "Python exited with code 1.", "exit 1"},
        {"embedded, sys.exit(-1)", QuelboExitStatus::exited(-1), "Process finished with exit code -1",
         "Python exited with code -1.", "exit -1"},
        // A worker process is waited for.
        {"worker, os._exit(3)", QuelboExitStatus::fromWaitStatus(waitStatusOfChild([] { _exit(3); })),
         "Process finished with exit code 3", "Python exited with code 3.", "exit 3"},
        {"worker, segfault", QuelboExitStatus::fromWaitStatus(waitStatusOfChild([] { std::raise(SIGSEGV); })),
         "Process killed by signal 11 (SIGSEGV)", "Python exited with signal 11 (SIGSEGV).", "signal 11 (SIGSEGV)"},
        // The Helper and the tool runs report a signal as a negative code.
        {"Helper, segfault", QuelboExitStatus::fromReportedCode(-11), "Process killed by signal 11 (SIGSEGV)",
         "Python exited with signal 11 (SIGSEGV).", "signal 11 (SIGSEGV)"},
        {"Helper, killed", QuelboExitStatus::fromReportedCode(-9), "Process killed by signal 9 (SIGKILL)",
         "Python exited with signal 9 (SIGKILL).", "signal 9 (SIGKILL)"},
        {"Helper, code 3", QuelboExitStatus::fromReportedCode(3), "Process finished with exit code 3",
         "Python exited with code 3.", "exit 3"},
        // A negative code no signal has stays a code.
        {"tool, code -1000", QuelboExitStatus::fromReportedCode(-1000), "Process finished with exit code -1000",
         "Python exited with code -1000.", "exit -1000"},
        // The debug adapter's exit code; tests give pytest's.
        {"debugger, code 2", QuelboExitStatus::fromReportedCode(2), "Process finished with exit code 2",
         "Python exited with code 2.", "exit 2"},
        {"tests, failures", QuelboExitStatus::fromReportedCode(1), "Process finished with exit code 1",
         "Python exited with code 1.", "exit 1"},
        {"stopped by the user", QuelboExitStatus::stoppedByUser(), "Process stopped", "Process stopped.", "stopped"},
        {"unnamed signal", QuelboExitStatus::killedBySignal(63), "Process killed by signal 63",
         "Python exited with signal 63.", "signal 63"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.road);
        EXPECT_EQ(c.status.text(Wording::finishLine), QString::fromUtf8(c.finishLine));
        EXPECT_EQ(c.status.text(Wording::errorResult), QString::fromUtf8(c.errorResult));
        EXPECT_EQ(c.status.text(Wording::summary), QString::fromUtf8(c.summary));
    }
}

} // namespace
