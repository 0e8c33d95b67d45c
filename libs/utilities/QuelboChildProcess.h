#pragma once

#include "libs/utilities/QuelboOutputBuffer.h"
#include "libs/utilities/QuelboProcessTree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>

// One child program: argv only, never a shell. It runs in a process group of
// its own so that stopping it also stops what it started (pytest workers,
// pip's build steps, and what those put in groups of their own, such as the
// program a debugger's launcher starts). Its two output streams are read by a thread of its own
// into bounded buffers, so it needs no event loop and never stalls on a full
// pipe. The Helper's children and the application's bounded tool runs use it;
// the terminal's pty is separate.
class QuelboChildProcess {
public:
    struct Spec {
        QString program;          // absolute path
        QStringList arguments;    // after argv[0]
        QString workingDirectory;
        QStringList environment;  // complete, "NAME=value"
        bool keepInputOpen = false; // else standard input is /dev/null
        qint64 outputLimit = 8 * 1024 * 1024;
    };

    struct Output {
        QByteArray stdoutBytes;
        QByteArray stderrBytes;
        qint64 stdoutCursor = 0;
        qint64 stderrCursor = 0;
        bool finished = false;  // exited and both streams drained
        int exitCode = 0;       // valid when finished
    };

    static std::expected<std::shared_ptr<QuelboChildProcess>, QString> start(const Spec &spec);
    ~QuelboChildProcess();
    QuelboChildProcess(const QuelboChildProcess &) = delete;
    QuelboChildProcess &operator=(const QuelboChildProcess &) = delete;

    // Waits until there is output past a cursor or the process finished, at
    // most until the deadline; then returns what there is.
    Output read(qint64 stdoutCursor, qint64 stderrCursor, std::chrono::milliseconds wait,
                qint64 maxBytesPerStream = 1024 * 1024);
    // Blocks until the process has exited and its output is drained.
    void waitFinished();
    // The same with a limit; false when it is still running.
    bool waitFinished(std::chrono::milliseconds timeout);
    bool isFinished() const;
    int exitCode() const;
    // Everything still kept of each stream (a notice marks dropped output).
    QByteArray allStdout() const;
    QByteArray allStderr() const;

    // Writes to standard input; fails when the process no longer reads it or
    // has taken nothing for `stall`.
    std::expected<void, QString> writeInput(const QByteArray &bytes,
                                            std::chrono::milliseconds stall = std::chrono::seconds(5));
    // Ends standard input, so a program reading it to its end goes on.
    // Not while another thread writes.
    void closeInput();
    // Terminates the process group and what its members started; kills
    // them when they have not gone after a grace period. The process counts
    // as finished only once they have gone.
    void stop();
    bool wasStopped() const { return stopped_.load(); }
    pid_t pid() const { return pid_; }

    static qint64 liveCount();
    // From now on every program started is killed when this process dies,
    // also by SIGKILL, when nothing of ours runs to stop it. For the Helper.
    static void endChildrenWithThisProcess();
    // Ends every program still running, whether or not a request names it:
    // SIGTERM to each process group, SIGKILL to what is left after the grace.
    // For the Helper's shutdown, which must not leave children behind.
    static void stopAll(std::chrono::milliseconds grace);

private:
    QuelboChildProcess(qint64 limit) : stdout_(limit), stderr_(limit) {}
    void readLoop();

    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int stdoutFd_ = -1;
    int stderrFd_ = -1;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    QuelboOutputBuffer stdout_;
    QuelboOutputBuffer stderr_;
    bool finished_ = false;
    int exitCode_ = 0;
    std::atomic<bool> stopped_{false};
    std::optional<std::chrono::steady_clock::time_point> killAt_;
    QuelboProcessHandles tree_; // what a stop reached, killed after the grace
    bool ending_ = false;       // the program has exited; its leftovers are being ended
    std::thread reader_;
};

// The notice put before output that was kept only in part.
QByteArray quelboDroppedOutputNotice();
