#include "libs/utilities/QuelboChildProcess.h"

#include "libs/utilities/QuelboGuardedThread.h"

#include <QFile>

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<qint64> liveProcesses{0};
std::atomic<bool> endWithParent{false};

// Every process started, so that a shutdown reaches each of them.
std::mutex startedLock;
std::vector<std::weak_ptr<QuelboChildProcess>> startedProcesses;

void remember(const std::shared_ptr<QuelboChildProcess> &process)
{
    std::lock_guard guard(startedLock);
    std::erase_if(startedProcesses, [](const auto &weak) { return weak.expired(); });
    startedProcesses.push_back(process);
}

// argv and envp are built before fork: the child may only call
// async-signal-safe functions.
struct CStrings {
    explicit CStrings(const QList<QByteArray> &values) : storage(values)
    {
        for (auto &value : storage)
            pointers.push_back(value.data());
        pointers.push_back(nullptr);
    }
    QList<QByteArray> storage;
    std::vector<char *> pointers;
};

void closePair(int fds[2])
{
    if (fds[0] >= 0)
        ::close(fds[0]);
    if (fds[1] >= 0)
        ::close(fds[1]);
}

std::pair<pid_t, int> forkHere(const std::function<pid_t()> &fork)
{
    const pid_t pid = fork();
    return {pid, pid < 0 ? errno : 0};
}

// PR_SET_PDEATHSIG fires when the thread that forked the child ends, not when
// the process does, and request threads come and go. Children that must die
// with us are therefore forked by one thread that lasts as long as the
// process (its state is never freed: it outlives static destruction).
std::pair<pid_t, int> forkOnLastingThread(const std::function<pid_t()> &fork)
{
    struct Spawner {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
    };
    static Spawner *const spawner = new Spawner;
    static std::mutex starting;
    static bool started = false;
    {
        // Started on first use; when no thread can be had, this fork is
        // refused and a later one tries again.
        std::lock_guard guard(starting);
        if (!started) {
            started = QuelboGuardedThread::startDetached([state = spawner] {
                ::pthread_setname_np(::pthread_self(), "child-spawner");
                for (;;) {
                    std::function<void()> job;
                    {
                        std::unique_lock guard(state->lock);
                        state->wake.wait(guard, [&] { return !state->jobs.empty(); });
                        job = std::move(state->jobs.front());
                        state->jobs.pop_front();
                    }
                    job();
                }
            });
            if (!started)
                return {-1, EAGAIN};
        }
    }
    std::promise<std::pair<pid_t, int>> done;
    auto result = done.get_future();
    {
        std::lock_guard guard(spawner->lock);
        spawner->jobs.push_back([&] { done.set_value(forkHere(fork)); });
    }
    spawner->wake.notify_one();
    return result.get();
}

} // namespace

QByteArray quelboDroppedOutputNotice()
{
    return QStringLiteral("… earlier output was dropped …\n").toUtf8();
}

std::expected<std::shared_ptr<QuelboChildProcess>, QString> QuelboChildProcess::start(const Spec &spec)
{
    QList<QByteArray> argv{QFile::encodeName(spec.program)};
    for (const QString &argument : spec.arguments)
        argv.append(argument.toUtf8());
    QList<QByteArray> envp;
    for (const QString &entry : spec.environment)
        envp.append(entry.toUtf8());
    CStrings args(argv), env(envp);
    const QByteArray directory = QFile::encodeName(spec.workingDirectory);
    const QByteArray program = QFile::encodeName(spec.program);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, status[2] = {-1, -1};
    if ((spec.keepInputOpen && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0
        || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(status, O_CLOEXEC) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        closePair(in), closePair(out), closePair(err), closePair(status);
        return std::unexpected(reason);
    }

    const pid_t parent = ::getpid();
    const bool tiedToParent = endWithParent.load();
    auto forkChild = [&]() -> pid_t {
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        ::setpgid(0, 0);
        if (tiedToParent) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) // it died before the request took hold
                ::_exit(127);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        // Descriptors another thread opened without close-on-exec (a
        // terminal's master side, a client's socket) stay out of the program.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        int input = spec.keepInputOpen ? in[0] : ::open("/dev/null", O_RDONLY);
        ::dup2(input, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (::chdir(directory.constData()) == 0)
            ::execve(program.constData(), args.pointers.data(), env.pointers.data());
        const int error = errno;
        [[maybe_unused]] ssize_t ignored = ::write(status[1], &error, sizeof error);
        ::_exit(127);
    };
    const auto [pid, forkError] = tiedToParent ? forkOnLastingThread(forkChild) : forkHere(forkChild);
    if (pid < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(forkError));
        closePair(in), closePair(out), closePair(err), closePair(status);
        return std::unexpected(reason);
    }

    ::close(status[1]);
    if (spec.keepInputOpen)
        ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(status[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    ::close(status[0]);
    if (got == sizeof childError) {
        ::waitpid(pid, nullptr, 0);
        if (spec.keepInputOpen)
            ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return std::unexpected(QStringLiteral("Could not start %1: %2")
                                   .arg(spec.program, QString::fromLocal8Bit(std::strerror(childError))));
    }

    std::shared_ptr<QuelboChildProcess> process(new QuelboChildProcess(spec.outputLimit));
    process->pid_ = pid;
    process->stdinFd_ = spec.keepInputOpen ? in[1] : -1;
    // Writes never block past their stall limit; the program's end of the
    // pipe stays blocking.
    if (spec.keepInputOpen)
        ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    process->stdoutFd_ = out[0];
    process->stderrFd_ = err[0];
    ++liveProcesses;
    auto reader = QuelboGuardedThread::start([raw = process.get()] { raw->readLoop(); });
    if (!reader) {
        --liveProcesses;
        // Nobody could read its output or reap it: the program goes at once.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(out[0]);
        ::close(err[0]);
        process->stdoutFd_ = process->stderrFd_ = -1;
        std::lock_guard guard(process->lock_);
        process->finished_ = true;
        process->exitCode_ = -SIGKILL;
        return std::unexpected(QStringLiteral("Could not start %1: no thread to read its output").arg(spec.program));
    }
    process->reader_ = std::move(*reader);
    remember(process);
    return process;
}

QuelboChildProcess::~QuelboChildProcess()
{
    if (!isFinished())
        stop();
    if (reader_.joinable())
        reader_.join();
    if (stdinFd_ >= 0)
        ::close(stdinFd_);
}

void QuelboChildProcess::readLoop()
{
    // Its own name, not the name of the thread that started the process.
    ::pthread_setname_np(::pthread_self(), "child-output");
    using Clock = std::chrono::steady_clock;
    bool outOpen = true, errOpen = true, exited = false;
    int status = 0;
    std::optional<Clock::time_point> drainUntil;
    char chunk[65536];
    std::chrono::milliseconds reapWait(1);
    for (;;) {
        pollfd fds[2];
        nfds_t count = 0;
        int outIndex = -1, errIndex = -1;
        if (outOpen) {
            outIndex = int(count);
            fds[count++] = {stdoutFd_, POLLIN, 0};
        }
        if (errOpen) {
            errIndex = int(count);
            fds[count++] = {stderrFd_, POLLIN, 0};
        }
        if (count > 0)
            ::poll(fds, count, 50);
        auto drain = [&](int index, int fd, bool &open, QuelboOutputBuffer &buffer) {
            if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR)))
                return;
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                return;
            if (n <= 0) {
                open = false;
                ::close(fd);
                return;
            }
            std::lock_guard guard(lock_);
            buffer.append(QByteArray(chunk, n));
            changed_.notify_all();
        };
        if (count > 0) {
            drain(outIndex, stdoutFd_, outOpen, stdout_);
            drain(errIndex, stderrFd_, errOpen, stderr_);
        }
        if (!exited) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited = true;
                // Something the program started may keep the pipes open: give
                // its output a moment, then stop waiting for the end of file.
                drainUntil = Clock::now() + std::chrono::milliseconds(300);
            } else {
                std::lock_guard guard(lock_);
                if (killAt_ && Clock::now() >= *killAt_) {
                    tree_.addTree(pid_);
                    tree_.signal(pid_, SIGKILL);
                    killAt_.reset();
                }
            }
        }
        if (exited && ((!outOpen && !errOpen) || Clock::now() >= *drainUntil))
            break;
        // Both pipes closed before the program was reaped: it is almost
        // always exiting, so look again soon, then less often (a program
        // that closed its output and runs on is checked every 20 ms).
        if (count == 0) {
            std::this_thread::sleep_for(reapWait);
            reapWait = std::min(reapWait * 2, std::chrono::milliseconds(20));
        }
    }
    if (outOpen)
        ::close(stdoutFd_);
    if (errOpen)
        ::close(stderrFd_);
    // Leftovers go with it: what is left of the group (a daemon the program
    // forked), what its members started, and what a stop reached before,
    // which may have been orphaned since. After a stop they get the rest of
    // its grace to end on their own.
    std::optional<Clock::time_point> grace;
    {
        std::lock_guard guard(lock_);
        ending_ = true;
        if (::kill(-pid_, 0) == 0)
            tree_.addTree(pid_);
        grace = killAt_;
    }
    // The tree is this thread's alone from here on: stop() leaves it.
    if (!tree_.isEmpty()) {
        if (grace)
            tree_.waitEnded(*grace);
        tree_.signal(pid_, SIGKILL);
        tree_.clear();
    }
    ::kill(-pid_, SIGKILL);
    --liveProcesses;
    std::lock_guard guard(lock_);
    finished_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? -WTERMSIG(status) : -1);
    changed_.notify_all();
}

QuelboChildProcess::Output QuelboChildProcess::read(qint64 stdoutCursor, qint64 stderrCursor,
                                                    std::chrono::milliseconds wait, qint64 maxBytesPerStream)
{
    std::unique_lock guard(lock_);
    // A half-written character is no news yet: its other bytes follow.
    auto hasNews = [&] {
        return finished_ || stdout_.completeEnd() > stdoutCursor || stderr_.completeEnd() > stderrCursor;
    };
    changed_.wait_for(guard, wait, hasNews);
    Output output;
    // While running, a half-written character waits for its other bytes.
    const bool whole = !finished_;
    const auto out = stdout_.read(stdoutCursor, maxBytesPerStream, whole);
    const auto err = stderr_.read(stderrCursor, maxBytesPerStream, whole);
    output.stdoutBytes = out.bytes;
    output.stderrBytes = err.bytes;
    output.stdoutCursor = out.nextCursor;
    output.stderrCursor = err.nextCursor;
    output.finished = finished_ && out.nextCursor == stdout_.end() && err.nextCursor == stderr_.end();
    output.exitCode = exitCode_;
    return output;
}

void QuelboChildProcess::waitFinished()
{
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return finished_; });
}

bool QuelboChildProcess::waitFinished(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return finished_; });
}

bool QuelboChildProcess::isFinished() const
{
    std::lock_guard guard(lock_);
    return finished_;
}

int QuelboChildProcess::exitCode() const
{
    std::lock_guard guard(lock_);
    return exitCode_;
}

QByteArray QuelboChildProcess::allStdout() const
{
    std::lock_guard guard(lock_);
    return stdout_.droppedAny() ? quelboDroppedOutputNotice() + stdout_.all() : stdout_.all();
}

QByteArray QuelboChildProcess::allStderr() const
{
    std::lock_guard guard(lock_);
    return stderr_.droppedAny() ? quelboDroppedOutputNotice() + stderr_.all() : stderr_.all();
}

std::expected<void, QString> QuelboChildProcess::writeInput(const QByteArray &bytes, std::chrono::milliseconds stall)
{
    if (stdinFd_ < 0 || isFinished())
        return std::unexpected(QStringLiteral("The program is no longer running."));
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        pollfd fd{stdinFd_, POLLOUT, 0};
        const int ready = ::poll(&fd, 1, int(std::clamp<qint64>(stall.count(), 0, std::numeric_limits<int>::max())));
        if (ready == 0)
            return std::unexpected(QStringLiteral("The program is not reading its input."));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fd.revents & (POLLERR | POLLHUP)))
            return std::unexpected(QStringLiteral("The program closed its input."));
        const ssize_t n = ::write(stdinFd_, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return std::unexpected(QStringLiteral("The program closed its input."));
        }
        data += n;
        left -= n;
    }
    return {};
}

void QuelboChildProcess::closeInput()
{
    if (stdinFd_ >= 0) {
        ::close(stdinFd_);
        stdinFd_ = -1;
    }
}

void QuelboChildProcess::stop()
{
    stopped_ = true;
    std::lock_guard guard(lock_);
    if (finished_ || ending_)
        return;
    tree_.addTree(pid_);
    tree_.signal(pid_, SIGTERM);
    // A program that ignores the request is killed after two seconds.
    if (!killAt_)
        killAt_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
}

void QuelboChildProcess::stopAll(std::chrono::milliseconds grace)
{
    std::vector<std::shared_ptr<QuelboChildProcess>> running;
    {
        std::lock_guard guard(startedLock);
        for (const auto &weak : startedProcesses)
            if (auto process = weak.lock(); process && !process->isFinished())
                running.push_back(process);
    }
    for (auto &process : running)
        process->stop();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (auto &process : running) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!process->waitFinished(std::max(left, std::chrono::milliseconds(0))))
            ::kill(-process->pid(), SIGKILL);
    }
    for (auto &process : running)
        process->waitFinished(std::chrono::seconds(1));
}

void QuelboChildProcess::endChildrenWithThisProcess()
{
    endWithParent = true;
}

qint64 QuelboChildProcess::liveCount()
{
    return liveProcesses.load();
}
