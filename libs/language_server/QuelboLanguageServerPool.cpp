/*
 * Keeps one session per launch key on a single worker thread and takes requests for them from
 * other threads. A request first tries the session's shared input straight from the calling
 * thread; without an input, or when that declines, it is queued to the worker, where sessionFor()
 * finds or creates the session. One mutex guards the running flag and the inputs, a second one
 * window use and activity, and neither is taken while the other is held. Calls that wait for the
 * worker must not come from the worker itself, or they wait forever.
 */
#include "QuelboLanguageServerPool.h"

#include "QuelboLanguageServerIdlePolicy.h"
#include "QuelboLanguageServerSession.h"
#include "QuelboMemoryPressure.h"
#include "libs/platform/QuelboFileStamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <future>
#include <mutex>

namespace {

// The line a serving script carries near its top.
constexpr QByteArrayView serveDeclaration = "quelbo-language-server-protocol: 1";

} // namespace

// Queued calls and session callbacks hold a plain pointer to this, so it must outlive the thread;
// the pool's destructor sees to that through shutdown(), which joins the thread.
struct QuelboLanguageServerPool::State {
    QThread thread;
    QObject *home = nullptr;  // lives on the thread; parent of the sessions
    QHash<QString, QuelboLanguageServerSession *> sessions;  // on the thread only
    // Atomic because setIdleLimit() writes it without taking a lock.
    std::atomic<qint64> idleLimitMs{std::chrono::milliseconds(defaultIdleLimit).count()};
    std::mutex lock;  // guards `running` and `inputs`
    bool running = true;
    // The inputs of the sessions by launch key, for the threads that ask.
    QHash<QString, std::shared_ptr<QuelboLanguageServerSession::Input>> inputs;

    // Guards what follows, asked and told from any thread.
    mutable std::mutex useLock;
    // A new entry has a zero `since`, which setProjectInUse() reads as "never told".
    struct Use {
        bool inUse = false;
        std::chrono::steady_clock::time_point since;  // of the last change
        // For a user that only says now and then that it is in use: in use
        // until then, unused since.
        std::optional<std::chrono::steady_clock::time_point> until;
    };
    QHash<QString, Use> uses;  // by clean project folder
    std::function<bool()> memoryPressure = [] { return QuelboMemoryPressure::now(); };
    QHash<QString, QuelboLanguageServerActivity> activities;  // by clean project folder
    QHash<int, ActivityWatcher> watchers;
    int nextWatch = 1;
    // On the thread only: since when each session analyses.
    QHash<QuelboLanguageServerSession *, std::chrono::steady_clock::time_point> analysing;

    // Handed to each session as its callback: turns what is known of the project's windows into a
    // Situation for the policy. A project with no entry leaves unusedFor absent, which the policy
    // counts as unused for long enough.
    std::optional<std::chrono::milliseconds> keepIdle(const QString &project, std::chrono::milliseconds idleFor)
    {
        using namespace std::chrono;
        QuelboLanguageServerIdlePolicy::Situation situation;
        situation.idleFor = idleFor;
        std::function<bool()> pressure;
        {
            std::lock_guard guard(useLock);
            if (const auto use = uses.constFind(project); use != uses.cend()) {
                const auto now = steady_clock::now();
                // A lapsed promise counts as unused from its end, not its start: in use for 60 s
                // from second 0 and asked at second 90, the project has been unused for 30 s.
                const bool lapsed = use->inUse && use->until && now >= *use->until;
                situation.windowInUse = use->inUse && !lapsed;
                if (!situation.windowInUse)
                    situation.unusedFor = duration_cast<milliseconds>(now - (lapsed ? *use->until : use->since));
            }
            // Copied out so that the probe runs with the lock released; it may take its time or
            // call the pool.
            pressure = memoryPressure;
        }
        situation.memoryPressure = pressure && pressure();
        const milliseconds longIdle(idleLimitMs.load());
        // The pressure limit is held to at most the long one, so a short limit set through
        // setIdleLimit() also holds under pressure.
        return QuelboLanguageServerIdlePolicy::keepFor(
            situation, {longIdle, std::min(longIdle, duration_cast<milliseconds>(pressureIdleLimit))});
    }

    // The project's activity worked out again from its sessions; its
    // watchers hear of a change.
    void updateActivity(const QString &project)
    {
        QuelboLanguageServerActivity now;
        for (QuelboLanguageServerSession *session : std::as_const(sessions)) {
            if (QDir::cleanPath(session->launch().projectPath) != project)
                continue;
            now.running = now.running || session->processId() != 0;
            // With several sessions analysing, the earliest start is the one shown.
            if (const auto since = analysing.constFind(session); since != analysing.cend())
                now.analysingSince = now.analysingSince ? std::min(*now.analysingSince, *since) : *since;
        }
        QList<ActivityWatcher> told;
        {
            std::lock_guard guard(useLock);
            // An unknown project reads as the default activity, so one that was and stays idle is
            // no news.
            if (activities.value(project) == now)
                return;
            if (now == QuelboLanguageServerActivity())
                activities.remove(project);
            else
                activities.insert(project, now);
            // Copied so that watchers are called without the lock and may call activity() or
            // stopWatchingActivity(). A watcher removed in between can therefore still be called
            // once more.
            told = watchers.values();
        }
        for (const ActivityWatcher &watcher : told)
            watcher(project);
    }

    // Runs work on the pool's thread and waits for it; false once shut down.
    template <typename Work>
    bool runThere(Work &&work)
    {
        std::promise<void> done;
        {
            std::lock_guard guard(lock);
            if (!running)
                return false;
            // Capturing by reference works because the caller's frame waits below until the work
            // is done. Posting under the lock puts the work ahead of the closing step that
            // shutdown() queues.
            QMetaObject::invokeMethod(home, [&] {
                work();
                done.set_value();
            }, Qt::QueuedConnection);
        }
        // The lock is released before the wait: work that makes a session emit ended() runs a
        // handler that takes the same lock.
        done.get_future().wait();
        return true;
    }

    // Must run on the pool's thread, as `sessions` has no lock. It registers a new session in both
    // maps and connects the handlers that take it out again.
    QuelboLanguageServerSession *sessionFor(const QuelboLanguageServerLaunch &launch)
    {
        const QString key = launch.key();
        if (auto *existing = sessions.value(key))
            return existing;
        const QString project = QDir::cleanPath(launch.projectPath);
        auto *session = new QuelboLanguageServerSession(
            launch, std::chrono::milliseconds(idleLimitMs.load()),
            [this, project](std::chrono::milliseconds idleFor) { return keepIdle(project, idleFor); }, home);
        sessions.insert(key, session);
        QObject::connect(session, &QuelboLanguageServerSession::analysingChanged, home, [this, session, project] {
            if (session->analysing()) {
                // A repeated signal during one analysis keeps the first start time.
                if (!analysing.contains(session))
                    analysing.insert(session, std::chrono::steady_clock::now());
            } else {
                analysing.remove(session);
            }
            updateActivity(project);
        });
        {
            std::lock_guard guard(lock);
            // From here on askRequest() finds the input and can send without going through this
            // thread.
            inputs.insert(key, session->input());
        }
        QObject::connect(session, &QuelboLanguageServerSession::ended, home, [this, key, session, project] {
            analysing.remove(session);
            // Compared by identity, because the key may already belong to a newer session, whose
            // entries must stay. The same holds for the input below.
            if (sessions.value(key) == session) {
                sessions.remove(key);
                std::lock_guard guard(lock);
                if (inputs.value(key) == session->input())
                    inputs.remove(key);
            }
            // Not deleted at once, since this handler runs during the session's own signal.
            session->deleteLater();
            updateActivity(project);
        });
        return session;
    }

    // After another thread used a session's input: the session takes it in.
    void inputUsed(const QString &key, const std::shared_ptr<QuelboLanguageServerSession::Input> &input)
    {
        // This call was queued, so the session may have ended or been replaced since; only the one
        // that owns this input is told.
        if (auto *session = sessions.value(key); session && session->input() == input)
            session->inputUsed();
    }
};

QuelboLanguageServerPool::QuelboLanguageServerPool() : state_(std::make_unique<State>())
{
    state_->thread.setObjectName(QStringLiteral("Quelbo language servers"));
    state_->home = new QObject;
    // An object can be moved to another thread only while it has no parent, so `home` is created
    // without one.
    state_->home->moveToThread(&state_->thread);
    // Pending deletions are still carried out as the thread finishes, so `home` and the sessions
    // under it are destroyed there.
    QObject::connect(&state_->thread, &QThread::finished, state_->home, &QObject::deleteLater);
    state_->thread.start();
}

QuelboLanguageServerPool::~QuelboLanguageServerPool()
{
    shutdown();
}

QuelboLanguageServerPool &QuelboLanguageServerPool::shared()
{
    static QuelboLanguageServerPool *pool = [] {
        auto *created = new QuelboLanguageServerPool;
        // The servers must not outlive the application; the pool object
        // itself stays, shut down, for late callers.
        qAddPostRoutine([] { QuelboLanguageServerPool::shared().shutdown(); });
        return created;
    }();
    return *pool;
}

bool QuelboLanguageServerPool::scriptServes(const QString &scriptPath)
{
    // Asked on every request: the script is read again only when it is
    // another file than the one read last (its size or time changed).
    // (A stamp, not QFileInfo: the file's time as a local date would look
    // up the time zone on every request.)
    struct Read {
        QuelboFileStamp stamp;
        bool serves = false;
    };
    static QMutex lock;
    static QHash<QString, Read> read;
    // Taken before the file is read: if the script changes in between, the older stamp is stored,
    // fails to match next time and the script is read again.
    const QuelboFileStamp now = QuelboFileStamp::of(scriptPath);
    if (!now.isRegularFile())
        return false;
    {
        const QMutexLocker locker(&lock);
        const auto known = read.constFind(scriptPath);
        if (known != read.constEnd() && known->stamp == now)
            return known->serves;
    }
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 4096 bytes count; a declaration further down is not seen. The lock is not
    // held while reading, so two threads may both read the file and store their result.
    const bool serves = file.read(4096).contains(serveDeclaration);
    const QMutexLocker locker(&lock);
    read.insert(scriptPath, {now, serves});
    return serves;
}

std::expected<QByteArray, QuelboLanguageServerFailure>
QuelboLanguageServerPool::send(const QuelboLanguageServerLaunch &launch, const QJsonObject &request,
                               std::chrono::milliseconds limit)
{
    const QJsonValue content = request.value(QStringLiteral("content"));
    // A request without a text is passed on as nullopt, which keeps it distinct from one whose
    // text is empty.
    if (!content.isString())
        return sendRequest(launch, request, std::nullopt, limit);
    QJsonObject rest = request;
    rest.remove(QStringLiteral("content"));
    return sendRequest(launch, rest, content.toString(), limit);
}

std::expected<QByteArray, QuelboLanguageServerFailure>
QuelboLanguageServerPool::send(const QuelboLanguageServerLaunch &launch, const QJsonObject &request,
                               const QString &content, std::chrono::milliseconds limit)
{
    return sendRequest(launch, request, content, limit);
}

std::expected<QByteArray, QuelboLanguageServerFailure>
QuelboLanguageServerPool::sendRequest(const QuelboLanguageServerLaunch &launch, const QJsonObject &request,
                                      const std::optional<QString> &content, std::chrono::milliseconds limit)
{
    // The caller blocks until the answer comes, and the pool's thread may be the one that has to
    // produce it.
    Q_ASSERT(QThread::currentThread() != &state_->thread);
    // A promise can only be moved; behind a shared pointer the handler holding it can be copied.
    // It must be called exactly once: a second set_value() throws, and without a first the caller
    // never wakes.
    auto answer = std::make_shared<std::promise<std::expected<QByteArray, QuelboLanguageServerFailure>>>();
    auto future = answer->get_future();
    askRequest(launch, request, content, limit, [answer](auto result) { answer->set_value(std::move(result)); });
    return future.get();
}

void QuelboLanguageServerPool::ask(const QuelboLanguageServerLaunch &launch, const QJsonObject &request,
                                   const QString &content, std::chrono::milliseconds limit, Answer answer)
{
    askRequest(launch, request, content, limit, std::move(answer));
}

// The answer may be called on the calling thread, before this returns, as happens once the pool is
// shut down.
void QuelboLanguageServerPool::askRequest(const QuelboLanguageServerLaunch &launch, const QJsonObject &request,
                                          const std::optional<QString> &content, std::chrono::milliseconds limit,
                                          Answer answer)
{
    const QString key = launch.key();
    std::shared_ptr<QuelboLanguageServerSession::Input> input;
    {
        std::lock_guard guard(state_->lock);
        // The shared pointer keeps the input alive after the lock is released, even if its session
        // ends meanwhile.
        input = state_->inputs.value(key);
    }
    // To a running server the request goes from here, at once; the pool's
    // thread learns of it afterwards, off the request's way.
    std::optional<QString> text = content;
    using Sent = QuelboLanguageServerSession::Input::Sent;
    // After Sent::no, `text` and `answer` are used again below, so sendNow() must leave both
    // intact in that case.
    if (const Sent sent = input ? input->sendNow(request, text, limit, answer) : Sent::no; sent != Sent::no) {
        std::lock_guard guard(state_->lock);
        if (sent == Sent::tellSession && state_->running) {
            QMetaObject::invokeMethod(state_->home, [state = state_.get(), key, input] { state->inputUsed(key, input); },
                                      Qt::QueuedConnection);
        }
        return;
    }
    {
        // Queued while the lock is held, so that a shutdown closes it with the rest.
        std::lock_guard guard(state_->lock);
        if (state_->running) {
            QMetaObject::invokeMethod(state_->home, [state = state_.get(), launch, request, text = std::move(text), limit,
                                                     answer = std::move(answer)]() mutable {
                state->sessionFor(launch)->ask(request, std::move(text), limit, std::move(answer));
            }, Qt::QueuedConnection);
            return;
        }
    }
    // Reached only when nothing was queued, so `answer` has not been moved from. It is called with
    // the lock released, as it may call the pool again.
    answer(std::unexpected(QuelboLanguageServerFailure::closed));
}

// Returns without waiting and reports nothing; after shutdown the call is dropped. The session is
// created here if the launch has none yet.
void QuelboLanguageServerPool::prepare(const QuelboLanguageServerLaunch &launch, const QJsonObject &request)
{
    std::lock_guard guard(state_->lock);
    if (!state_->running)
        return;
    QMetaObject::invokeMethod(state_->home, [state = state_.get(), launch, request] {
        state->sessionFor(launch)->prepare(request);
    }, Qt::QueuedConnection);
}

// Closes the project's sessions for every interpreter and waits until each has been told to close.
// After shutdown it does nothing.
void QuelboLanguageServerPool::closeProject(const QString &projectPath)
{
    const QString project = QDir::cleanPath(projectPath);
    state_->runThere([&] {
        // A copy of the values, because the ended() handler removes entries from the hash while
        // this loop may still be running.
        const auto sessions = state_->sessions.values();
        for (QuelboLanguageServerSession *session : sessions) {
            if (QDir::cleanPath(session->launch().projectPath) == project)
                session->close();
        }
    });
}

void QuelboLanguageServerPool::shutdown()
{
    std::promise<void> done;
    {
        // Requests queued before this are taken first, then closed with the rest.
        std::lock_guard guard(state_->lock);
        if (!state_->running)
            return;
        // Cleared under the same lock that guards posting, so no request can be queued behind the
        // closing step.
        state_->running = false;
        QMetaObject::invokeMethod(state_->home, [state = state_.get(), &done] {
            const auto sessions = state->sessions.values();
            for (QuelboLanguageServerSession *session : sessions)
                session->close();
            done.set_value();
        }, Qt::QueuedConnection);
    }
    // Waits unlocked, as the handlers that run during closing need the lock. The thread is told to
    // quit only after every session was closed, and joined so that no callback uses State
    // afterwards.
    done.get_future().wait();
    state_->thread.quit();
    state_->thread.wait();
}

bool QuelboLanguageServerPool::isShutDown() const
{
    std::lock_guard guard(state_->lock);
    return !state_->running;
}

void QuelboLanguageServerPool::setIdleLimit(std::chrono::milliseconds limit)
{
    // Running sessions meet the new limit the next time they call keepIdle().
    state_->idleLimitMs = limit.count();
}

void QuelboLanguageServerPool::setProjectInUse(const QString &projectPath, bool inUse)
{
    std::lock_guard guard(state_->useLock);
    State::Use &use = state_->uses[QDir::cleanPath(projectPath)];
    // Being told the same again must not restart the count of unused time. The test for zero lets
    // the first call through even when it says "not in use", which a new entry already holds.
    if (use.inUse == inUse && !use.until && use.since.time_since_epoch().count() != 0)
        return;
    use.inUse = inUse;
    // A plain statement replaces a promise with an end, so the use no longer lapses by itself.
    use.until.reset();
    use.since = std::chrono::steady_clock::now();
}

void QuelboLanguageServerPool::setProjectInUseFor(const QString &projectPath, std::chrono::milliseconds lapse)
{
    std::lock_guard guard(state_->useLock);
    State::Use &use = state_->uses[QDir::cleanPath(projectPath)];
    const auto now = std::chrono::steady_clock::now();
    // `since` moves only when a new spell of use begins. With a lapse of 30 s, calls at seconds 0
    // and 20 keep it at 0 and set the end to 50; a call at 60 starts anew.
    if (!use.inUse || (use.until && now >= *use.until))
        use.since = now;
    use.inUse = true;
    use.until = now + lapse;
}

// An empty probe is accepted and counts as no memory pressure.
void QuelboLanguageServerPool::setMemoryPressureProbe(std::function<bool()> probe)
{
    std::lock_guard guard(state_->useLock);
    state_->memoryPressure = std::move(probe);
}

// Answers from the stored map without waiting for the pool's thread; a project with no entry gives
// the default, idle activity.
QuelboLanguageServerActivity QuelboLanguageServerPool::activity(const QString &projectPath) const
{
    std::lock_guard guard(state_->useLock);
    return state_->activities.value(QDir::cleanPath(projectPath));
}

// The watcher is called on the pool's thread, and only for later changes, so it must not call
// closeProject(), serverProcessIds() or a blocking send. The number returned is not used again for
// another watcher.
int QuelboLanguageServerPool::watchActivity(ActivityWatcher watcher)
{
    std::lock_guard guard(state_->useLock);
    const int watch = state_->nextWatch++;
    state_->watchers.insert(watch, std::move(watcher));
    return watch;
}

void QuelboLanguageServerPool::stopWatchingActivity(int watch)
{
    std::lock_guard guard(state_->useLock);
    state_->watchers.remove(watch);
}

// Waits for the pool's thread. The list is empty after shutdown, and sessions whose process id is
// 0 are left out.
QList<qint64> QuelboLanguageServerPool::serverProcessIds() const
{
    QList<qint64> ids;
    state_->runThere([&] {
        for (QuelboLanguageServerSession *session : std::as_const(state_->sessions)) {
            if (const qint64 pid = session->processId())
                ids.append(pid);
        }
    });
    return ids;
}
