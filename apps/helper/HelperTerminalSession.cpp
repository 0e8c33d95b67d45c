/*
 * Runs shells on pseudo-terminals and keeps their sessions in a store by identifier. Each session
 * has a reader thread that drains the terminal into output_, reaps the shell and then records its
 * end; lock_ guards that state and changed_ wakes those waiting for it. Input, size changes and
 * signals go to the terminal or the processes directly from the calling thread. Closing is hangUp
 * followed by finishClose, which relies on the foreground group the first one noted. The store
 * removes sessions under its own lock and closes them after releasing it.
 */
#include "apps/helper/HelperTerminalSession.h"

#include "libs/utilities/QuelboGuardedThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// All strings and pointer arrays are built before the fork. The Helper has several threads, and a
// child forked from such a process may use only async-signal-safe calls until execve: an
// allocation there could wait forever on a lock that another thread held.
std::expected<std::shared_ptr<HelperTerminalSession>, QString> HelperTerminalSession::start(const Options &options)
{
    const QByteArray shell = QFile::encodeName(options.shell);
    QByteArray argv0 = QFile::encodeName(QFileInfo(options.shell).fileName());
    if (options.loginShell)
        argv0.prepend('-'); // the shells' own convention for a login shell
    const QByteArray directory = QFile::encodeName(options.workingDirectory);
    QList<QByteArray> envStorage;
    for (const QString &entry : options.environment)
        envStorage.append(entry.toUtf8());
    std::vector<char *> envp;
    // Pointers are taken only once envStorage is complete, as a later append could move the
    // entries. The storage has to live until execve.
    for (auto &entry : envStorage)
        envp.push_back(entry.data());
    // execve finds the end of the array by this null pointer.
    envp.push_back(nullptr);
    QList<QByteArray> argStorage{argv0};
    for (const QString &argument : options.arguments)
        argStorage.append(argument.toUtf8());
    std::vector<char *> argv;
    for (auto &argument : argStorage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    int master = -1;
    // The child leads a new session with the terminal as its controlling one, so its pid is also
    // its process group. That is why kill() is used with both -pid and pid elsewhere.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0)
        return std::unexpected(QStringLiteral("Could not open a terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (pid == 0) {
        // The signal mask and ignored signals survive execve. The Helper ignores SIGPIPE, for one,
        // and without this reset every program run in the terminal would inherit that.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
            ::signal(s, SIG_DFL);
        ::close_range(3, ~0U, 0);
        // A failure past the fork cannot be returned by start, which still succeeds: it shows up
        // as the session's exit code, 126 for the folder and 127 for the shell.
        if (::chdir(directory.constData()) != 0)
            ::_exit(126);
        ::execve(shell.constData(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    std::shared_ptr<HelperTerminalSession> session(new HelperTerminalSession());
    // Both are set before the reader starts, because it uses them without the lock.
    session->pid_ = pid;
    session->master_ = master;
    // The thread gets a raw pointer: a shared one would keep the session alive from its own
    // reader. The destructor joins the thread, so the pointer stays valid as long as it is used.
    auto reader = QuelboGuardedThread::start([raw = session.get()] { raw->readLoop(); });
    if (!reader) {
        // No thread to read it or reap it: the shell goes at once.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        {
            // The shell is already reaped, so the destructor's close() must not signal its pid or
            // wait for a reader that never ran.
            std::lock_guard guard(session->lock_);
            session->running_ = false;
        }
        return std::unexpected(QStringLiteral("Could not open a terminal: no thread to read it"));
    }
    session->reader_ = std::move(*reader);
    return session;
}

HelperTerminalSession::~HelperTerminalSession()
{
    close();
    // Joined before the descriptor is closed, since the reader still polls it and the number could
    // be reused.
    if (reader_.joinable())
        reader_.join();
    if (master_ >= 0)
        ::close(master_);
}

void HelperTerminalSession::readLoop()
{
    ::pthread_setname_np(::pthread_self(), "helper-terminal");
    char chunk[16384];
    int status = 0;
    bool reaped = false;
    for (;;) {
        pollfd fd{master_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, 200);
        if (ready > 0) {
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0) {
                // The lock is taken only to store the chunk, not during poll or read, so callers
                // are not held up by a quiet terminal.
                std::lock_guard guard(lock_);
                output_.append(QByteArray(chunk, n));
                changed_.notify_all();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break; // EIO: every holder of the terminal's other side has gone
        }
        if (ready < 0 && errno != EINTR)
            break;
        // Reached only when poll brought nothing, so output the shell left behind is drained
        // before it counts as ended. It also notices a shell that exited while a background job
        // holds the terminal open, where no EIO arrives.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped = true;
            break;
        }
    }
    // After EIO the shell may not have exited yet, so this waits for it, without holding the lock.
    if (!reaped)
        ::waitpid(pid_, &status, 0);
    std::lock_guard guard(lock_);
    running_ = false;
    // An exit with 3 gives 3, and death by SIGKILL (9) gives 137, as shells report it. Set
    // together with running_ under one lock, so nobody sees an ended session without its code.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1);
    changed_.notify_all();
}

// The terminal may take the bytes in pieces. After an error the earlier pieces have already been
// delivered, and the result does not say how many.
std::expected<void, QString> HelperTerminalSession::write(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        if (!isRunning())
            return std::unexpected(QStringLiteral("The terminal session has ended."));
        pollfd fd{master_, POLLOUT, 0};
        // The two seconds apply to each wait, not to the whole input.
        const int ready = ::poll(&fd, 1, 2000);
        if (ready == 0)
            return std::unexpected(QStringLiteral("The terminal is not reading its input."));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(QStringLiteral("The terminal session has ended."));
        }
        const ssize_t n = ::write(master_, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return std::unexpected(QStringLiteral("The terminal session has ended."));
        }
        data += n;
        left -= n;
    }
    return {};
}

HelperTerminalSession::Output HelperTerminalSession::read(qint64 cursor, std::chrono::milliseconds wait)
{
    std::unique_lock guard(lock_);
    // Returns at once when there is output past the cursor or the shell has ended; otherwise it
    // sleeps for at most the given time.
    changed_.wait_for(guard, wait, [&] { return !running_ || output_.end() > cursor; });
    // Hold back a half-written character only while more output may follow.
    auto slice = output_.read(cursor, 1024 * 1024, running_);
    // Bytes are there but all were held back. They are given as they are, or a caller would get
    // the same empty answer again and again without any wait: with cursor 10 and end 11, the wait
    // above is already satisfied.
    if (slice.bytes.isEmpty() && output_.end() > std::max(cursor, output_.start()))
        slice = output_.read(cursor, 1024 * 1024, false);
    Output output;
    output.bytes = slice.bytes;
    output.cursor = slice.nextCursor;
    output.truncated = slice.truncated;
    // An ended shell still counts as running while output is left past this slice, so a caller
    // that stops at false has read everything. With nextCursor 900 and end 1000 it stays true, and
    // the exit code is withheld.
    output.running = running_ || slice.nextCursor < output_.end();
    if (!output.running)
        output.exitCode = exitCode_;
    return output;
}

std::expected<void, QString> HelperTerminalSession::resize(int columns, int rows)
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The kernel tells the foreground job (SIGWINCH) itself.
    if (::ioctl(master_, TIOCSWINSZ, &size) != 0)
        return std::unexpected(QStringLiteral("The terminal could not be resized."));
    return {};
}

std::expected<void, QString> HelperTerminalSession::signal(int signalNumber)
{
    if (!isRunning())
        return std::unexpected(QStringLiteral("The terminal session has ended."));
    // The job in the foreground gets it, as if typed on a keyboard.
    pid_t group = ::tcgetpgrp(master_);
    // With no foreground group to be had, the shell's own group gets the signal.
    if (group <= 0)
        group = pid_;
    if (::kill(-group, signalNumber) != 0 && ::kill(pid_, signalNumber) != 0)
        return std::unexpected(QStringLiteral("The signal could not be delivered."));
    return {};
}

void HelperTerminalSession::close()
{
    hangUp();
    finishClose(std::chrono::steady_clock::now() + std::chrono::seconds(2));
}

// Acts once: a later call must not replace foreground_, because the terminal may no longer name
// the job after its shell has gone.
void HelperTerminalSession::hangUp()
{
    std::lock_guard guard(lock_);
    if (hungUp_)
        return;
    hungUp_ = true;
    // A job the shell runs in the foreground has a process group of its own.
    const pid_t group = ::tcgetpgrp(master_);
    // With shell 500 and a job in group 512 this keeps 512. At the prompt the group is 500 itself
    // and -1 is kept, so finishClose has no second group to wait for.
    foreground_ = group > 0 && group != pid_ ? group : -1;
    if (running_) {
        ::kill(-pid_, SIGHUP);
        ::kill(pid_, SIGHUP);
    }
    if (foreground_ > 0) {
        ::kill(-foreground_, SIGHUP);
        ::kill(-foreground_, SIGCONT); // a stopped job must run to receive it
    }
}

// The deadline is a point in time, so the shell and then the job share it. One already past still
// spares a shell that has ended.
void HelperTerminalSession::finishClose(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock guard(lock_);
    if (!changed_.wait_until(guard, deadline, [&] { return !running_; })) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
    }
    const pid_t foreground = foreground_;
    // Released before the sleeps below, so that reads of the session and the reader thread can go
    // on.
    guard.unlock();
    // Negating -1 below would address process 1, and 0 the Helper's own process group.
    if (foreground <= 0)
        return;
    // The foreground job gets the rest of the grace to end on its own.
    while (::kill(-foreground, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(-foreground, SIGKILL);
}

// Takes lock_, which is not recursive, so code that already holds it has to read running_
// directly.
bool HelperTerminalSession::isRunning() const
{
    std::lock_guard guard(lock_);
    return running_;
}

HelperTerminalStore &HelperTerminalStore::shared()
{
    static HelperTerminalStore store;
    return store;
}

std::expected<QString, QString> HelperTerminalStore::add(std::shared_ptr<HelperTerminalSession> session)
{
    // If closeOwnedBy has already run for this client, a session added now would be missed by it.
    if (HelperClientProcess::hasEnded(HelperClientProcess::current()))
        return std::unexpected(QStringLiteral("The application that asked for the terminal has quit."));
    // The store's lock is taken first and each session's inside it, through isRunning(). Sessions
    // do not call the store, which keeps that order one-way.
    std::lock_guard guard(lock_);
    // Sessions whose shell ended and that nobody closed yet do not count.
    qint64 running = 0;
    for (auto &entry : sessions_)
        running += entry.second->isRunning() ? 1 : 0;
    if (running >= sessionLimit)
        return std::unexpected(
            QStringLiteral("Quelbo Helper allows %1 terminal sessions at a time. Close one, then try again.").arg(sessionLimit));
    // The lookup compares exactly, so the identifier has to come back in this upper-case form.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    sessions_.emplace(id, std::move(session));
    owners_.emplace(id, HelperClientProcess::current());
    return id;
}

// Returns a shared pointer, so the session outlives its removal from the store while the caller
// uses it.
std::shared_ptr<HelperTerminalSession> HelperTerminalStore::find(const QString &id)
{
    std::lock_guard guard(lock_);
    auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : it->second;
}

// Hands the session over without closing it; that is left to the caller.
std::shared_ptr<HelperTerminalSession> HelperTerminalStore::take(const QString &id)
{
    std::lock_guard guard(lock_);
    auto it = sessions_.find(id);
    if (it == sessions_.end())
        return nullptr;
    auto session = std::move(it->second);
    sessions_.erase(it);
    owners_.erase(id);
    return session;
}

qint64 HelperTerminalStore::count()
{
    std::lock_guard guard(lock_);
    qint64 running = 0;
    for (auto &entry : sessions_)
        running += entry.second->isRunning() ? 1 : 0;
    return running;
}

void HelperTerminalStore::closeAll()
{
    // Moved out first and closed after the lock is released: closing can take two seconds, during
    // which add and find would otherwise block.
    std::vector<std::shared_ptr<HelperTerminalSession>> all;
    {
        std::lock_guard guard(lock_);
        for (auto &entry : sessions_)
            all.push_back(std::move(entry.second));
        sessions_.clear();
        owners_.clear();
    }
    closeTogether(all);
}

void HelperTerminalStore::closeOwnedBy(HelperClientProcess::Id client)
{
    std::vector<std::shared_ptr<HelperTerminalSession>> owned;
    {
        std::lock_guard guard(lock_);
        for (auto it = owners_.begin(); it != owners_.end();) {
            if (it->second != client) {
                ++it;
                continue;
            }
            if (auto session = sessions_.find(it->first); session != sessions_.end()) {
                owned.push_back(std::move(session->second));
                sessions_.erase(session);
            }
            // erase() returns the next entry, since the iterator to the erased one is no longer
            // valid.
            it = owners_.erase(it);
        }
    }
    closeTogether(owned);
}

void HelperTerminalStore::closeTogether(const std::vector<std::shared_ptr<HelperTerminalSession>> &sessions)
{
    // Hung up together, then each given what is left of one grace period.
    for (auto &session : sessions)
        session->hangUp();
    // One deadline for all: sixteen shells that ignore SIGHUP take about two seconds together, not
    // thirty-two.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (auto &session : sessions)
        session->finishClose(deadline);
}
