/*
 * Sends requests to a separate Helper process over a local socket and pairs each reply with its
 * request by id, so many requests can share one connection. A request takes the cached connection
 * or makes one, which may start or restart the Helper. It is then entered in a table of pending
 * replies, given a time-out and written as a frame. A detached reader thread takes frames off the
 * socket and resolves the matching entries, while a timer thread resolves those that run out of
 * time. The shared state sits behind one lock that is released before any blocking step and before
 * a caller is resumed. Threads and timers hold weak references to that state, so a waiting read or
 * timer does not keep it alive.
 */
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"

#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/helper_client/QuelboHelperClientLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <sys/socket.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Resumes the waiting caller; called exactly once.
using Continuation = std::function<void(QuelboHelperTransportResult)>;

// One thread that fires the time-outs of every request of a transport. The
// thread shares its state with the scheduler, so an action that ends up
// destroying the transport (and the scheduler with it) cannot pull the state
// out from under the running loop.
class TimeoutScheduler {
public:
    // The thread's lambda takes its own share of the state, which is why state_ must be declared,
    // and so constructed, before thread_.
    TimeoutScheduler() : state_(std::make_shared<State>()), thread_([state = state_] { run(*state); }) {}
    // Time-outs still waiting are dropped without firing, while one already running is waited for
    // by the join. When the destructor itself runs inside an action, on the timer thread, joining
    // would mean waiting for itself, so the thread is detached and leaves its loop once the action
    // returns.
    ~TimeoutScheduler()
    {
        {
            std::lock_guard guard(state_->lock);
            state_->stopping = true;
        }
        state_->wake.notify_all();
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }

    // Returns a token for cancel(), counted up from 1. The action runs later on the timer thread,
    // so it must not block for long: every other time-out waits behind it. A delay of zero is
    // allowed and fires as soon as the thread gets to it.
    quint64 schedule(std::chrono::nanoseconds delay, std::function<void()> action)
    {
        std::lock_guard guard(state_->lock);
        const quint64 token = ++state_->nextToken;
        const auto deadline = Clock::now() + delay;
        state_->entries.emplace(token, Entry{deadline, std::move(action)});
        // Equal deadlines are inserted after the existing ones, so the new entry comes first only
        // when the map was empty or its deadline is strictly earlier. With 5 s waiting, adding 3 s
        // wakes the thread and adding 8 s does not.
        auto at = state_->byDeadline.emplace(deadline, token);
        // Wake the thread only when its next deadline moved closer.
        if (at == state_->byDeadline.begin())
            state_->wake.notify_all();
        return token;
    }

    // A token that has fired, was cancelled or is unknown is ignored. An action that is already
    // running is not waited for, so it may still be at work when this returns.
    void cancel(quint64 token)
    {
        // Declared before the guard and therefore destroyed after it: whatever the action captured
        // may run its destructor without this lock held.
        std::function<void()> dropped; // destroyed outside the lock
        std::lock_guard guard(state_->lock);
        auto it = state_->entries.find(token);
        if (it == state_->entries.end())
            return;
        // Several requests can share one deadline, so the token picks out the right entry among
        // the equal ones.
        auto range = state_->byDeadline.equal_range(it->second.deadline);
        for (auto d = range.first; d != range.second; ++d) {
            if (d->second == token) {
                state_->byDeadline.erase(d);
                break;
            }
        }
        dropped = std::move(it->second.action);
        state_->entries.erase(it);
    }

private:
    struct Entry {
        Clock::time_point deadline;
        std::function<void()> action;
    };
    // The two containers are kept in step under the lock: a waiting token is in both or in
    // neither. One gives the next deadline, the other finds an entry by token.
    struct State {
        std::mutex lock;
        std::condition_variable wake;
        std::multimap<Clock::time_point, quint64> byDeadline;
        std::unordered_map<quint64, Entry> entries;
        quint64 nextToken = 0;
        bool stopping = false;
    };

    // Each pass looks at everything afresh after a wait, so a spurious wake-up, a cancelled entry
    // or an earlier deadline needs no special handling.
    static void run(State &state)
    {
        std::unique_lock guard(state.lock);
        while (!state.stopping) {
            if (state.byDeadline.empty()) {
                state.wake.wait(guard);
                continue;
            }
            const auto first = state.byDeadline.begin();
            // The front entry may be cancelled, or overtaken by an earlier one, during this wait,
            // so the loop starts again instead of firing the entry it waited for.
            if (Clock::now() < first->first) {
                state.wake.wait_until(guard, first->first);
                continue;
            }
            const quint64 token = first->second;
            // The token leaves both containers before the lock is released, so a cancel() that
            // arrives while the action runs finds nothing and returns.
            state.byDeadline.erase(first);
            auto entry = state.entries.extract(token);
            if (entry.empty())
                continue;
            std::function<void()> action = std::move(entry.mapped().action);
            // Never fire under the lock: the action resolves a reply.
            guard.unlock();
            action();
            // The captures are released before the lock is taken again, so their destructors may
            // call back into the scheduler. If the action destroyed the scheduler, the loop
            // condition now sees stopping in the state this thread still shares.
            action = nullptr;
            guard.lock();
        }
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Owns the descriptor and closes it when the last share goes. Reader and writers each hold a
// share, so the descriptor number cannot be closed and reused for something else while one of them
// is using it.
struct Connection {
    explicit Connection(int descriptor) : fd(descriptor) {}
    ~Connection() { ::close(fd); }
    // Ends the traffic in both directions but leaves the descriptor open. That wakes a reader
    // blocked on the socket, which then lets go of its share.
    void shutdown() { ::shutdown(fd, SHUT_RDWR); }

    const int fd;
    // Held while a frame is written; waited for only until the request's deadline.
    std::timed_mutex writeLock;
};

} // namespace

// One outstanding request. Resolved exactly once, by whichever comes first:
// the Helper's reply, the time-out or the end of the connection.
struct QuelboHelperSocketReply {
    QuelboHelperSocketReply(QString replyId, Continuation resume, std::function<void(const QString &)> resolved)
        : id(std::move(replyId)), continuation(std::move(resume)), didResolve(std::move(resolved))
    {
    }

    // The first caller takes the continuation out under the lock and every later one finds it
    // empty. The rest runs without the reply's lock, but didResolve takes the Core's lock, so the
    // caller must not hold that one. The scheduler may be null when the Core is already gone.
    void resolve(QuelboHelperTransportResult result, TimeoutScheduler *scheduler)
    {
        Continuation resume;
        std::optional<quint64> timer;
        {
            std::lock_guard guard(lock);
            if (!continuation)
                return; // already resolved: a late result is dropped
            resume = std::move(continuation);
            continuation = nullptr;
            // May still be empty when a result arrives before perform() has stored the token;
            // perform() then cancels the timer itself.
            timer = timeoutTimer;
            timeoutTimer.reset();
        }
        if (timer && scheduler)
            scheduler->cancel(*timer);
        // Leave the table first, so a caller that wakes finds no trace of its request.
        if (didResolve)
            didResolve(id);
        resume(std::move(result));
    }

    const QString id;
    // Guards continuation and timeoutTimer. An empty continuation is the mark of a resolved reply.
    std::mutex lock;
    Continuation continuation;
    std::optional<quint64> timeoutTimer;
    std::function<void(const QString &)> didResolve;
};

// The state behind the transport, held through a shared pointer because pool tasks keep it alive
// while they connect. Reader threads and timers hold it weakly and lock it for the moment they
// need it.
struct QuelboHelperSocketTransport::Core : std::enable_shared_from_this<QuelboHelperSocketTransport::Core> {
    explicit Core(EndpointProvider provider) : endpoint(std::move(provider)) {}

    // Shutting the socket down makes the detached reader return from its read. The descriptor is
    // closed once the reader, too, has dropped its share.
    ~Core()
    {
        std::shared_ptr<Connection> connection;
        {
            std::lock_guard guard(lock);
            connection = std::move(activeConnection);
        }
        if (connection)
            connection->shutdown();
    }

    std::expected<std::shared_ptr<Connection>, QuelboExternalHelperError> connection(Clock::time_point deadline);
    std::expected<std::shared_ptr<Connection>, QuelboExternalHelperError> establish(Clock::time_point deadline);
    void perform(const QuelboHelperRequest &request, const std::shared_ptr<Connection> &connection,
                 Continuation resume, Clock::time_point deadline);
    void start(const QuelboHelperRequest &request, Continuation resume);
    void deliver(const QString &id, QuelboHelperTransportResult result);
    void connectionDidEnd(const std::shared_ptr<Connection> &ended, bool failPending);
    bool endedWhileIdle(const std::shared_ptr<Connection> &ended);
    void notifyObservers(bool connected);
    static void readLoop(std::shared_ptr<Connection> connection, std::weak_ptr<Core> core);

    EndpointProvider endpoint;
    TimeoutScheduler scheduler;
    mutable std::mutex lock; // guards activeConnection, pendingReplies and the connecting state
    std::shared_ptr<Connection> activeConnection;
    // One request connects (without the lock) while the others wait for it,
    // each no longer than its own deadline.
    bool connecting = false;
    // Counts finished attempts, good or bad. Waiters compare it with the value they saw at first
    // to tell that the attempt they waited for is over.
    quint64 connectAttempts = 0;
    std::optional<QuelboExternalHelperError> lastConnectError;
    std::condition_variable connectDone;
    std::unordered_map<QString, std::shared_ptr<QuelboHelperSocketReply>> pendingReplies;
    std::atomic<quint64> connectionsMade{0};
    // When the Helper was started lately (within a minute), and why the last
    // start or connection failed; both under `lock`.
    std::deque<Clock::time_point> recentStarts;
    std::optional<QString> startFailure;
    // The program file being uninstalled (device and inode): never started.
    std::optional<std::pair<quint64, quint64>> heldProgram;
    void setStartFailure(const std::optional<QString> &failure)
    {
        std::lock_guard guard(lock);
        startFailure = failure;
    }
    // Its own lock: observers are called with it held, so that removing one
    // never races a call, and never with `lock` held.
    std::mutex observersLock;
    // Ordered by token, so observers are called in the order they were added.
    std::map<quint64, ConnectionObserver> observers;
    quint64 nextObserver = 0;
};

namespace {

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

// Identifies a file by device and inode instead of by name. A new file put in place under the same
// path has another identity; none is returned for an empty path or a file that cannot be examined.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair(quint64(info.st_dev), quint64(info.st_ino));
}

} // namespace

// Returns the cached connection or makes one, with at most one attempt under way at a time. If ten
// requests arrive at once, one connects and nine wait, and all ten then share the connection or
// the error. A waiter whose own deadline comes first gives up as timed out without disturbing the
// attempt.
std::expected<std::shared_ptr<Connection>, QuelboExternalHelperError>
QuelboHelperSocketTransport::Core::connection(Clock::time_point deadline)
{
    std::unique_lock guard(lock);
    while (!activeConnection && connecting) {
        // Another request is connecting: share its connection, or its failure.
        const quint64 attempt = connectAttempts;
        if (!connectDone.wait_until(guard, deadline, [&] { return activeConnection || connectAttempts != attempt; }))
            return std::unexpected(QuelboExternalHelperError::timedOut());
        // With neither a connection nor an error, the new connection was made but has already
        // ended again. The loop then decides anew, and this request may become the one that
        // connects.
        if (!activeConnection && lastConnectError)
            return std::unexpected(*lastConnectError);
    }
    if (activeConnection)
        return activeConnection;
    // Set under the same lock that showed there was no connection, so two requests cannot both get
    // here. It must be cleared on the way out, or later requests would wait until their deadlines.
    connecting = true;
    guard.unlock();
    // Connecting (and starting the Helper) may take a while: never under the lock.
    auto made = establish(deadline);
    guard.lock();
    connecting = false;
    ++connectAttempts;
    lastConnectError.reset();
    if (made) {
        try {
            // The reader starts while the lock is held. Should the socket end at once, the reader
            // has to wait for the lock before it can report that, and by then activeConnection is
            // set and can be cleared properly. The constructor throws when the system has no
            // thread to give; the connection is then given up, as nobody would read its replies.
            std::thread(&Core::readLoop, *made, weak_from_this()).detach();
            activeConnection = *made;
            ++connectionsMade;
        } catch (const std::system_error &) {
            made = std::unexpected(QuelboExternalHelperError::unavailable());
        }
    }
    if (!made)
        lastConnectError = made.error();
    // Waiters and observers are told without the lock, since both may go straight on to use the
    // transport.
    guard.unlock();
    connectDone.notify_all();
    if (made)
        notifyObservers(true);
    return made;
}

namespace {

// The running Helper is an older copy of the configured program: the file was
// replaced while it ran, so the kernel names its program "<path> (deleted)".
bool runsAReplacedCopyOf(int fd, const QString &executablePath)
{
    // Asks the kernel who is at the other end, and goes no further for a process of another user.
    // The installed program must exist, as its canonical path is empty otherwise. For a program at
    // /opt/h the running copy must be named exactly "/opt/h (deleted)".
    const auto credentials = QuelboHelperSocket::peerCredentials(fd);
    if (!credentials || credentials->uid != ::getuid())
        return false;
    const QString expected = QFileInfo(executablePath).canonicalFilePath();
    return !expected.isEmpty() && QuelboHelperSocket::processExecutable(credentials->pid) == expected + QStringLiteral(" (deleted)");
}

// The environment a process was started with, as the kernel keeps it; none
// when it cannot be read.
std::optional<QMap<QString, QString>> startEnvironment(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QMap<QString, QString> variables;
    for (const QByteArray &entry : file.readAll().split('\0')) {
        // Splits at the first equals sign, so "A=b=c" gives A the value "b=c". Entries without a
        // name are skipped, among them the empty one after the last zero byte.
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            variables.insert(QString::fromLocal8Bit(entry.left(equals)), QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
    return variables;
}

// Parsed by the same rules as startEnvironment(), so that the two maps can be compared entry by
// entry.
QMap<QString, QString> ownEnvironment()
{
    QMap<QString, QString> variables;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray text(*entry);
        const qsizetype equals = text.indexOf('=');
        if (equals > 0)
            variables.insert(QString::fromLocal8Bit(text.left(equals)), QString::fromLocal8Bit(text.mid(equals + 1)));
    }
    return variables;
}

// Sleeps a short while, but never past the deadline.
void pause(Clock::time_point deadline)
{
    std::this_thread::sleep_until(std::min(deadline, Clock::now() + std::chrono::milliseconds(25)));
}

} // namespace

// Connects, starts the Helper when nothing listens, and checks who answers. Runs without the lock
// and takes it briefly for the shared fields. On each way out the descriptor has either been
// closed or belongs to the returned Connection.
std::expected<std::shared_ptr<Connection>, QuelboExternalHelperError>
QuelboHelperSocketTransport::Core::establish(Clock::time_point deadline)
{
    const QuelboHelperEndpoint where = endpoint();
    if (where.socketPath.isEmpty()) {
        ALog(quelboHelperClientLog()).logWarn(QStringLiteral("[Helper] No private folder for the Helper socket."));
        return std::unexpected(QuelboExternalHelperError::unavailable());
    }
    const bool mayStart = where.startOnDemand && isExecutableFile(where.executablePath);
    auto failure = [](QuelboHelperSocket::ConnectError error) {
        return error == QuelboHelperSocket::ConnectError::timedOut ? QuelboExternalHelperError::timedOut()
                                                                   : QuelboExternalHelperError::unavailable();
    };
    // Each of these flags lets its remedy be used once per call. A pass that does not return sets
    // one of the last two, so the outer loop runs at most three times and cannot go on restarting
    // a Helper that stays unsuitable.
    bool started = false;
    bool replacedOneAlready = false;
    bool restartedForEnvironment = false;
    // Ends the Helper process `pid` (it frees the socket and stops its
    // commands) and waits until nothing listens on the socket.
    const auto endAndWait = [&](pid_t pid) -> bool {
        ::kill(pid, SIGTERM);
        for (;;) {
            // The socket is the test, not the process: a new Helper can be started once connecting
            // reports that nothing listens. A probe that gets through means the old one is still
            // there, and its descriptor is closed straight away.
            auto probe = QuelboHelperSocket::connectTo(where.socketPath, deadline);
            if (!probe && probe.error() == QuelboHelperSocket::ConnectError::notListening)
                return true;
            if (probe)
                ::close(*probe);
            if (Clock::now() >= deadline)
                return false;
            pause(deadline);
        }
    };
    for (;;) {
        auto fd = QuelboHelperSocket::connectTo(where.socketPath, deadline);
        // Other errors do not lead to a start, because something may then be listening that is
        // merely slow. After a start in this call no second one is tried.
        if (!fd && fd.error() == QuelboHelperSocket::ConnectError::notListening && mayStart && !started) {
            // Started the way a service manager starts an agent on demand:
            // detached, then connected to once its socket accepts; but not
            // again and again for a Helper that keeps ending.
            qsizetype startsLately = 0;
            bool held = false;
            {
                std::lock_guard guard(lock);
                // Compares the file and not the path: a program newly installed under the same
                // path has another identity and may be started. With nothing held the comparison
                // is skipped.
                held = heldProgram && heldProgram == fileIdentity(where.executablePath);
            }
            if (held) {
                ALog(quelboHelperClientLog()).logInfo(QStringLiteral("[Helper] Not starting %1: it is being uninstalled.").arg(where.executablePath));
                return std::unexpected(QuelboExternalHelperError::unavailable());
            }
            {
                std::lock_guard guard(lock);
                const auto now = Clock::now();
                // Keeps the starts of the last minute. With starts 70, 40 and 10 seconds ago the
                // first is dropped, startsLately becomes 2 and this would be start 3. The start is
                // noted before it is tried, so a launch that fails counts as well.
                while (!recentStarts.empty() && now - recentStarts.front() > std::chrono::minutes(1))
                    recentStarts.pop_front();
                startsLately = qsizetype(recentStarts.size());
                if (startsLately < startsPerMinute)
                    recentStarts.push_back(now);
            }
            if (startsLately >= startsPerMinute) {
                const QString why = QStringLiteral("Quelbo Helper ended %1 times within a minute, so Quelbo stopped starting it.")
                                        .arg(startsPerMinute);
                ALog(quelboHelperClientLog()).logWarn(QStringLiteral("[Helper] ") + why);
                setStartFailure(why);
                return std::unexpected(QuelboExternalHelperError::unavailable());
            }
            // An earlier connection shows that a Helper was running before; this changes the
            // wording and level of the log and nothing else.
            if (connectionsMade.load() > 0)
                ALog(quelboHelperClientLog()).logWarn(QStringLiteral("[Helper] Quelbo Helper had ended; starting %1 again (start %2 of at most %3 within a minute).")
                                                          .arg(where.executablePath).arg(startsLately + 1).arg(startsPerMinute));
            else
                ALog(quelboHelperClientLog()).logInfo(QStringLiteral("[Helper] Starting %1.").arg(where.executablePath));
            // The new process inherits this application's environment, which is why the
            // environment check below is skipped after a start.
            started = QProcess::startDetached(where.executablePath, {});
            if (!started) {
                setStartFailure(QStringLiteral("Quelbo could not start %1.").arg(where.executablePath));
                return std::unexpected(QuelboExternalHelperError::unavailable());
            }
            // The Helper gets its own start wait, cut short by the request's deadline. A wait of
            // 1000 ms gives at most about 40 tries at 25 ms apart, and at least one try is made
            // however short the wait is.
            const auto until = std::min(deadline, Clock::now() + std::chrono::milliseconds(where.startWaitMilliseconds));
            do {
                pause(until);
                fd = QuelboHelperSocket::connectTo(where.socketPath, deadline);
            } while (!fd && fd.error() == QuelboHelperSocket::ConnectError::notListening && Clock::now() < until);
            if (!fd && fd.error() == QuelboHelperSocket::ConnectError::notListening)
                setStartFailure(QStringLiteral("Quelbo Helper was started but did not open its socket within %1 seconds.")
                                    .arg(where.startWaitMilliseconds / 1000.0));
        }
        if (!fd) {
            // Nothing listening counts as unavailable, unless the request's time is used up as
            // well: then the caller is told that it timed out.
            if (fd.error() == QuelboHelperSocket::ConnectError::notListening && Clock::now() >= deadline)
                return std::unexpected(QuelboExternalHelperError::timedOut());
            return std::unexpected(failure(fd.error()));
        }
        QString reason;
        // Connecting proves only that something listens there, so the peer is checked before a
        // request is sent to it. The reason text is used for the log and for startFailure.
        const auto check = QuelboHelperSocket::checkPeer(*fd, where.executablePath, &reason, deadline);
        if (check == QuelboHelperSocket::PeerCheck::trusted) {
            // A Helper some earlier start left running keeps the environment
            // of that start; its tools would go on answering with another
            // PATH or DOCKER_HOST than this application's. One that differs
            // is ended and started again from here (and so with ours).
            std::optional<QuelboHelperSocket::PeerCredentials> credentials;
            // The environment is compared only when the Helper could be started again from here.
            // Otherwise ending it would leave nothing to connect to.
            if (mayStart && !started && !restartedForEnvironment)
                if (auto peer = QuelboHelperSocket::peerCredentials(*fd))
                    credentials = *peer;
            // An environment that cannot be read counts as no difference, so the running Helper is
            // kept.
            const auto theirs = credentials ? startEnvironment(credentials->pid) : std::nullopt;
            const QStringList differing = theirs ? environmentDifference(*theirs, ownEnvironment()) : QStringList();
            if (differing.isEmpty()) {
                // A good connection clears the last failure, so startFailure() describes a problem
                // that still stands. From here the Connection owns the descriptor.
                setStartFailure(std::nullopt);
                return std::make_shared<Connection>(*fd);
            }
            ::close(*fd);
            ALog(quelboHelperClientLog()).logInfo(QStringLiteral("[Helper] The running Helper was started with another %1; starting it again with this application's.")
                                                      .arg(differing.join(QStringLiteral(", "))));
            restartedForEnvironment = true;
            if (!endAndWait(credentials->pid))
                return std::unexpected(QuelboExternalHelperError::timedOut());
            continue;
        }
        // A busy Helper is neither restarted nor recorded as a start failure; the request simply
        // ends as timed out.
        if (check == QuelboHelperSocket::PeerCheck::notAccepted) {
            ::close(*fd);
            ALog(quelboHelperClientLog()).logInfo(QStringLiteral("[Helper] The Helper is busy: %1.").arg(reason));
            return std::unexpected(QuelboExternalHelperError::timedOut());
        }
        // Both questions go to the kernel through the open socket, so they have to be asked before
        // the descriptor is closed below.
        const bool replaced = mayStart && !replacedOneAlready && runsAReplacedCopyOf(*fd, where.executablePath);
        const auto credentials = QuelboHelperSocket::peerCredentials(*fd);
        ::close(*fd);
        // Without proof that this is an older copy of the installed program, the process is left
        // running and the connection refused. The same happens when a second replaced copy turns
        // up in one call.
        if (!replaced || !credentials) {
            ALog(quelboHelperClientLog()).logWarn(QStringLiteral("[Helper] Refused the program behind %1: %2").arg(where.socketPath, reason));
            setStartFailure(QStringLiteral("The program answering on the Helper socket is not the installed Quelbo Helper: %1").arg(reason));
            return std::unexpected(QuelboExternalHelperError::unavailable());
        }
        // The installed Helper was updated while an older copy ran: end the
        // older one and start the installed program in its place.
        ALog(quelboHelperClientLog()).logInfo(QStringLiteral("[Helper] The running Helper was replaced by a new installation; restarting it."));
        replacedOneAlready = true;
        if (!endAndWait(credentials->pid))
            return std::unexpected(QuelboExternalHelperError::timedOut());
    }
}

// Registers the reply, arms its time-out and writes the frame, in that order. The outcome reaches
// the caller through the continuation, possibly before this returns.
void QuelboHelperSocketTransport::Core::perform(const QuelboHelperRequest &request,
                                             const std::shared_ptr<Connection> &connection,
                                             Continuation resume, Clock::time_point deadline)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::weak_ptr<Core> weakCore = weak_from_this();
    // The reply refers back to the Core weakly, since the Core's table already holds the reply and
    // a strong reference would form a cycle.
    auto reply = std::make_shared<QuelboHelperSocketReply>(id, std::move(resume), [weakCore](const QString &resolvedId) {
        if (auto core = weakCore.lock()) {
            std::lock_guard guard(core->lock);
            core->pendingReplies.erase(resolvedId);
        }
    });
    {
        std::lock_guard guard(lock);
        // Entered before the frame is written: the Helper may answer at once, and a reply whose id
        // is not in the table is dropped.
        pendingReplies.emplace(id, reply);
    }

    // Arm the time-out at the request's deadline (connecting took part of it).
    std::weak_ptr<QuelboHelperSocketReply> weakReply = reply;
    // Connecting may have used up all the time, so a negative remainder is raised to zero and the
    // time-out fires at once. The action holds weak references, so a timer that is still waiting
    // keeps neither the reply nor the Core alive.
    const quint64 token = scheduler.schedule(
        std::max(std::chrono::nanoseconds(0), std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now())),
        [weakReply, weakCore] {
            auto target = weakReply.lock();
            auto core = weakCore.lock();
            if (target)
                target->resolve(std::unexpected(QuelboExternalHelperError::timedOut()), core ? &core->scheduler : nullptr);
        });
    {
        // The reply may have been resolved since the timer was armed, by the timer itself or by
        // the connection ending. Its resolve() could not know the token, so the timer is cancelled
        // here; otherwise the token is stored for resolve() to use.
        std::unique_lock guard(reply->lock);
        if (!reply->continuation) {
            guard.unlock();
            scheduler.cancel(token);
        } else {
            reply->timeoutTimer = token;
        }
    }

    QuelboHelperRequestEnvelope envelope;
    envelope.id = id;
    envelope.method = request.method.isEmpty() ? QStringLiteral("GET") : request.method;
    // Of the URL only the path goes into the envelope. An absent body is sent the same way as an
    // empty one.
    envelope.path = request.url.path();
    envelope.body = request.body.value_or(QByteArray());
    envelope.headers = request.headers;
    const QByteArray frame = QuelboHelperFrame::encode(envelope.toJson());

    // Writing waits for other writers and for a Helper that reads slowly,
    // never past the deadline.
    std::unique_lock writing(connection->writeLock, std::defer_lock);
    if (!writing.try_lock_until(deadline)) {
        // Goes through the table: if the timer was quicker, the id is gone and this does nothing.
        deliver(id, std::unexpected(QuelboExternalHelperError::timedOut()));
        return;
    }
    qsizetype sent = 0;
    const auto written = QuelboHelperSocket::writeAll(connection->fd, frame, deadline, &sent);
    // Released before anything is delivered, so a resumed caller can send its next request on this
    // connection.
    writing.unlock();
    if (written)
        return;
    // Tells whether the stream survives. With 0 of 500 bytes sent the next frame can follow
    // normally; with 200 sent the Helper would take the next frame for the missing 300 bytes.
    if (written.error() == QuelboHelperSocket::WriteError::timedOut && sent == 0) {
        // Nothing of it went out: the connection is still in step.
        deliver(id, std::unexpected(QuelboExternalHelperError::timedOut()));
        return;
    }
    // This request fails with its own cause first: ending the connection
    // fails whatever is still pending (its reader may do so at once) as
    // unavailable.
    deliver(id, std::unexpected(written.error() == QuelboHelperSocket::WriteError::timedOut ? QuelboExternalHelperError::timedOut()
                                                                                           : QuelboExternalHelperError::unavailable()));
    // A frame cut short (or a failed write) leaves the stream unusable.
    connection->shutdown();
    // The reader notices the shutdown and reports the same end. Whichever comes second finds the
    // connection no longer active and changes nothing.
    connectionDidEnd(connection, true);
}

// Runs one request from start to end and calls resume exactly once on each path. It blocks the
// calling thread while connecting and writing, but not while waiting for the reply.
void QuelboHelperSocketTransport::Core::start(const QuelboHelperRequest &request, Continuation resume)
{
    if (!request.url.isValid() || request.url.isEmpty()) {
        resume(std::unexpected(QuelboExternalHelperError::invalidResponse()));
        return;
    }
    // Every step, connecting included, ends by the request's deadline: never
    // sooner than one second.
    const auto deadline = Clock::now()
                          + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(1.0, request.timeoutInterval)));
    auto connected = connection(deadline);
    if (!connected) {
        resume(std::unexpected(connected.error()));
        return;
    }
    perform(request, *connected, std::move(resume), deadline);
}

// Looks the reply up under the lock but resolves it outside, because resolving takes the same lock
// again to remove the entry. An unknown id, such as that of a reply arriving after its time-out,
// is ignored.
void QuelboHelperSocketTransport::Core::deliver(const QString &id, QuelboHelperTransportResult result)
{
    std::shared_ptr<QuelboHelperSocketReply> reply;
    {
        std::lock_guard guard(lock);
        auto it = pendingReplies.find(id);
        if (it != pendingReplies.end())
            reply = it->second;
    }
    if (reply)
        reply->resolve(std::move(result), &scheduler);
}

// May be called by the reader and by a failed writer for the same connection; the first call does
// the work. The caller must not hold the lock.
void QuelboHelperSocketTransport::Core::connectionDidEnd(const std::shared_ptr<Connection> &ended, bool failPending)
{
    std::vector<std::shared_ptr<QuelboHelperSocketReply>> failed;
    {
        std::lock_guard guard(lock);
        // An older connection ending while a newer one is cached changes nothing.
        if (activeConnection != ended)
            return;
        activeConnection.reset();
        if (failPending) {
            // The replies are moved out and resolved after the lock is released, since each
            // resolve() takes the lock and resumes a caller, who may send again at once.
            for (auto &entry : pendingReplies)
                failed.push_back(std::move(entry.second));
            pendingReplies.clear();
        }
    }
    for (auto &reply : failed)
        reply->resolve(std::unexpected(QuelboExternalHelperError::unavailable()), &scheduler);
    notifyObservers(false);
}

// Runs on whichever thread made or lost the connection, so an observer must cope with being called
// from different threads. The lock is not recursive: an observer must not add or remove observers
// during the call.
void QuelboHelperSocketTransport::Core::notifyObservers(bool connected)
{
    std::lock_guard guard(observersLock);
    for (const auto &[token, observer] : observers)
        observer(connected);
}

// Holds the connection strongly and the Core weakly. The Core is locked anew for each frame and
// let go before the next read, so a reader waiting on a quiet socket does not keep it alive.
void QuelboHelperSocketTransport::Core::readLoop(std::shared_ptr<Connection> connection, std::weak_ptr<Core> weakCore)
{
    QuelboHelperFrameReader reader(connection->fd, QuelboHelperFrame::maximumReplyPayloadSize);
    for (;;) {
        auto next = reader.next();
        if (next.status == QuelboHelperFrameReader::Status::closed)
            break;
        if (next.status != QuelboHelperFrameReader::Status::frame) {
            // The stream cannot be resynchronised: end the connection.
            ALog(quelboHelperClientLog()).logError(QStringLiteral("[Helper] The Helper sent a corrupt stream; reconnecting."));
            break;
        }
        auto core = weakCore.lock();
        if (!core)
            return;
        if (!next.object) {
            // The frame itself was complete, so the stream is still in step and the next frame can
            // be read.
            ALog(quelboHelperClientLog()).logWarn(QStringLiteral("[Helper] Ignored a reply that is not a JSON object."));
            continue;
        }
        auto envelope = QuelboHelperReplyEnvelope::fromJson(*next.object);
        if (envelope) {
            core->deliver(envelope->id, QuelboHelperTransportReply{envelope->body, QuelboHelperTransportResponse{envelope->status}});
            continue;
        }
        // A reply we can attribute but not read fails only its own request.
        const QJsonValue id = next.object->value(QStringLiteral("id"));
        ALog(quelboHelperClientLog()).logWarn(QStringLiteral("[Helper] Malformed reply: %1").arg(envelope.error()));
        if (id.isString())
            core->deliver(id.toString(), std::unexpected(QuelboExternalHelperError::invalidResponse()));
    }
    // Needed after a corrupt frame, where the socket is still open: it makes writers on this
    // connection fail and tells the Helper that it is over.
    connection->shutdown();
    // The idle check comes first, as connectionDidEnd() would tell the observers of a loss.
    if (auto core = weakCore.lock()) {
        if (!core->endedWhileIdle(connection))
            core->connectionDidEnd(connection, true);
    }
}

namespace {

// Sends one status request over a connection of its own and takes any whole frame as a yes; status
// and content are not looked at. Connecting, writing and the wait for the first bytes share three
// seconds.
bool answersStatus(const QString &socketPath)
{
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    auto fd = QuelboHelperSocket::connectTo(socketPath, deadline);
    if (!fd)
        return false;
    // A fixed id is enough, as this connection carries a single request and does not touch the
    // table of pending replies.
    QuelboHelperRequestEnvelope request{QStringLiteral("idle-check"), QStringLiteral("GET"), QStringLiteral("/v1/status"), {}, {}};
    qsizetype sent = 0;
    bool answered = false;
    if (QuelboHelperSocket::writeAll(*fd, QuelboHelperFrame::encode(request.toJson()), deadline, &sent)) {
        // The wait gets what is left: if connecting and writing took 1.2 seconds, poll waits up to
        // 1800 ms. With nothing left the answer is no.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd wait{*fd, POLLIN, 0};
        if (left > 0 && ::poll(&wait, 1, int(left)) > 0) {
            QuelboHelperFrameReader reader(*fd, QuelboHelperFrame::maximumReplyPayloadSize);
            answered = reader.next().status == QuelboHelperFrameReader::Status::frame;
        }
    }
    ::close(*fd);
    return answered;
}

} // namespace

// Returns true when there is nothing more to do for the ended connection, and false when
// connectionDidEnd() has to handle it. The check with the Helper can take seconds and runs without
// the lock, so both conditions are tested again afterwards.
bool QuelboHelperSocketTransport::Core::endedWhileIdle(const std::shared_ptr<Connection> &ended)
{
    {
        std::lock_guard guard(lock);
        if (activeConnection != ended || !pendingReplies.empty())
            return false;
    }
    // The Helper ends a connection that carried nothing for a while. When it
    // still answers a status request on a new connection, it is there: the
    // connection is dropped without telling anyone it went away, and the
    // next request connects again. (A socket that merely accepts proves
    // nothing: a Helper that is exiting closes its connections first.)
    if (!answersStatus(endpoint().socketPath))
        return false;
    std::lock_guard guard(lock);
    // Something else dealt with the connection during the check, so the reader has nothing left to
    // clear.
    if (activeConnection != ended)
        return true;
    // A request was registered during the check. It has to be failed along with the connection, or
    // it would wait for its time-out.
    if (!pendingReplies.empty())
        return false;
    activeConnection.reset();
    return true;
}

QuelboHelperSocketTransport::QuelboHelperSocketTransport() : QuelboHelperSocketTransport(&QuelboHelperSocketTransport::defaultEndpoint) {}

QuelboHelperSocketTransport::QuelboHelperSocketTransport(EndpointProvider endpoint)
    : core_(std::make_shared<Core>(std::move(endpoint)))
    , connectWorkers_(std::make_unique<QThreadPool>())
{
}

// Fails what is still pending as unavailable, so that callers waiting in data() or on a future are
// released. The table is emptied first and the replies resolved after the lock is released, since
// resolving takes it again.
QuelboHelperSocketTransport::~QuelboHelperSocketTransport()
{
    std::vector<std::shared_ptr<QuelboHelperSocketReply>> failed;
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard guard(core_->lock);
        connection = std::move(core_->activeConnection);
        for (auto &entry : core_->pendingReplies)
            failed.push_back(std::move(entry.second));
        core_->pendingReplies.clear();
    }
    if (connection)
        connection->shutdown();
    for (auto &reply : failed)
        reply->resolve(std::unexpected(QuelboExternalHelperError::unavailable()), &core_->scheduler);
}

// Tells whether a start would be considered at all. It does not look at the limit on starts per
// minute, so a start can still be refused when this returns true.
bool QuelboHelperSocketTransport::mayStartHelper() const
{
    if (!core_->endpoint)
        return false;
    const QuelboHelperEndpoint where = core_->endpoint();
    if (!where.startOnDemand || !isExecutableFile(where.executablePath))
        return false;
    // Examined before the lock is taken, so that a slow file system does not hold up other
    // requests.
    const auto identity = fileIdentity(where.executablePath);
    std::lock_guard guard(core_->lock);
    return !core_->heldProgram || core_->heldProgram != identity;
}

std::optional<QString> QuelboHelperSocketTransport::startFailure() const
{
    std::lock_guard guard(core_->lock);
    return core_->startFailure;
}

// Forgets the recent starts, so the limit per minute counts from zero. A held program stays held,
// and startFailure() keeps its text until a connection succeeds.
void QuelboHelperSocketTransport::allowStartingAgain()
{
    std::lock_guard guard(core_->lock);
    core_->recentStarts.clear();
}

// Remembers the file now installed instead of its path, so a later installation under the same
// path can be started. If the file does not exist nothing is held, and an earlier hold is
// replaced.
void QuelboHelperSocketTransport::holdStarts()
{
    const auto identity = core_->endpoint ? fileIdentity(core_->endpoint().executablePath) : std::nullopt;
    std::lock_guard guard(core_->lock);
    core_->heldProgram = identity;
}

// Compares the variables that steer the Helper's tools and returns the sorted names of those that
// differ. The rest of the environment is ignored, so a different TERM, for example, does not cause
// a restart.
QStringList QuelboHelperSocketTransport::environmentDifference(const QMap<QString, QString> &helper, const QMap<QString, QString> &application)
{
    static const QStringList named{QStringLiteral("PATH"), QStringLiteral("DOCKER_HOST"), QStringLiteral("DOCKER_CONTEXT"),
                                   QStringLiteral("KUBECONFIG"), QStringLiteral("CLOUDSDK_CONFIG")};
    const auto matters = [](const QString &name) { return named.contains(name) || name.startsWith(QStringLiteral("AWS_")); };
    QStringList names;
    // Collects names from both sides, so a variable set on one side alone is found too, and each
    // name is listed once.
    for (const QMap<QString, QString> *side : {&helper, &application})
        for (auto it = side->cbegin(); it != side->cend(); ++it)
            if (matters(it.key()) && !names.contains(it.key()))
                names.append(it.key());
    QStringList differing;
    // value() gives an empty string for a missing name, so presence is compared as well:
    // DOCKER_HOST set to nothing on one side and absent on the other counts as different.
    for (const QString &name : std::as_const(names))
        if (helper.value(name) != application.value(name) || helper.contains(name) != application.contains(name))
            differing.append(name);
    differing.sort();
    return differing;
}

// With a data folder of ~/.local/share this gives ~/.local/share/QuelboHelper/bin/quelbo-helper.
// The file need not exist.
QString QuelboHelperSocketTransport::defaultExecutablePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("QuelboHelper/bin/quelbo-helper"));
}

// Asked again for each connection attempt, so a changed setting takes effect with the next one.
// Fields not set here keep the defaults of QuelboHelperEndpoint.
QuelboHelperEndpoint QuelboHelperSocketTransport::defaultEndpoint()
{
    QuelboHelperEndpoint endpoint;
    endpoint.socketPath = QuelboHelperSocket::defaultSocketPath();
    endpoint.executablePath = QuelboSettingsStore::standard().string(QStringLiteral("Quelbo.Helper.ExecutablePath"));
    if (endpoint.executablePath.isEmpty())
        endpoint.executablePath = defaultExecutablePath();
    return endpoint;
}

QString QuelboHelperSocketTransport::serviceName() const
{
    return QString::fromLatin1(QuelboHelperSocket::serviceName);
}

QString QuelboHelperSocketTransport::socketPath() const
{
    return core_->endpoint ? core_->endpoint().socketPath : QString();
}

// Blocks until the request is resolved. The wait has no limit of its own and relies on the
// request's time-out or the end of the connection. Calling it from a continuation that runs on the
// timer or reader thread would hold up the very thread meant to resolve it.
QuelboHelperTransportResult QuelboHelperSocketTransport::data(const QuelboHelperRequest &request)
{
    // The caller waits on its own condition variable: no event loop needed.
    struct Waiter {
        std::mutex lock;
        std::condition_variable done;
        std::optional<QuelboHelperTransportResult> result;
    };
    // Shared with the continuation, because the caller can see the result and return before the
    // other thread has reached notify_all(); a Waiter on the stack would be gone by then.
    auto waiter = std::make_shared<Waiter>();
    core_->start(request, [waiter](QuelboHelperTransportResult result) {
        {
            std::lock_guard guard(waiter->lock);
            waiter->result = std::move(result);
        }
        waiter->done.notify_all();
    });
    std::unique_lock guard(waiter->lock);
    // The predicate also covers a result that is already there, for instance when start() refuses
    // an invalid URL before this wait begins.
    waiter->done.wait(guard, [&] { return waiter->result.has_value(); });
    return std::move(*waiter->result);
}

// Returns a future that is finished by whichever thread resolves the request. With a connection at
// hand the frame is written on the calling thread, which may wait for other writers.
QFuture<QuelboHelperTransportResult> QuelboHelperSocketTransport::dataAsync(const QuelboHelperRequest &request)
{
    auto promise = std::make_shared<QPromise<QuelboHelperTransportResult>>();
    QFuture<QuelboHelperTransportResult> future = promise->future();
    promise->start();
    Continuation resume = [promise](QuelboHelperTransportResult result) {
        promise->addResult(std::move(result));
        promise->finish();
    };
    // A snapshot that may be out of date once the lock is released. start() looks again, so a
    // stale answer changes which thread connects and not whether the request is handled.
    bool connected;
    {
        std::lock_guard guard(core_->lock);
        connected = core_->activeConnection != nullptr;
    }
    if (connected) {
        core_->start(request, std::move(resume));
    } else {
        // Connecting may start the Helper and wait for it: keep that off the caller.
        connectWorkers_->start([core = core_, request, resume]() mutable {
            core->start(request, std::move(resume));
        });
    }
    return future;
}

// Reports later changes only: a connection that already exists is not announced to a new observer.
// Tokens start at 1.
quint64 QuelboHelperSocketTransport::addConnectionObserver(ConnectionObserver observer)
{
    std::lock_guard guard(core_->observersLock);
    const quint64 token = ++core_->nextObserver;
    core_->observers.emplace(token, std::move(observer));
    return token;
}

// Waits for a round of calls in progress, so once this returns the observer is not called again
// and what it refers to can be destroyed. An unknown token is ignored.
void QuelboHelperSocketTransport::removeConnectionObserver(quint64 token)
{
    std::lock_guard guard(core_->observersLock);
    core_->observers.erase(token);
}

qsizetype QuelboHelperSocketTransport::pendingRequestCount() const
{
    std::lock_guard guard(core_->lock);
    return qsizetype(core_->pendingReplies.size());
}

bool QuelboHelperSocketTransport::hasActiveConnection() const
{
    std::lock_guard guard(core_->lock);
    return core_->activeConnection != nullptr;
}

// Counts every connection made so far, reconnections included, and does not go down when one ends.
// The short status checks are not counted.
quint64 QuelboHelperSocketTransport::connectionCount() const
{
    return core_->connectionsMade.load();
}
