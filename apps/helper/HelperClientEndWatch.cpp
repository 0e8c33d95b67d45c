/*
 * One detached thread polls a pidfd for each watched client plus a wake pipe, and reports a client
 * through `ended` when its process finishes or through `livedOn` when its time runs out first.
 * `watch` adds or extends entries under `lock` and writes a byte to the pipe so that the thread
 * rebuilds its poll set. The thread shares ownership of the state, so the owner can be destroyed
 * without joining it. The destructor sets `stopping`, wakes the thread and clears the callbacks.
 */
#include "apps/helper/HelperClientEndWatch.h"

#include "apps/helper/HelperRequestPool.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    int pidfd = -1; // our own copy
    Clock::time_point until;
};

} // namespace

struct HelperClientEndWatch::State {
    std::mutex lock;
    std::map<HelperClientProcess::Id, Watched> watched;
    bool threadRuns = false;
    bool stopping = false;
    int wake[2] = {-1, -1};
    // Held while `ended` runs, so the owner can wait for a call to finish.
    std::mutex calling;
    Ended ended;
    Ended livedOn;

    // Runs when the last owner lets go, which may be the watch object or the thread.
    ~State()
    {
        for (auto &[client, entry] : watched)
            ::close(entry.pidfd);
        if (wake[0] >= 0) {
            ::close(wake[0]);
            ::close(wake[1]);
        }
    }

    void run()
    {
        ::pthread_setname_np(::pthread_self(), "helper-watch");
        std::vector<pollfd> fds;
        std::vector<HelperClientProcess::Id> clients;
        for (;;) {
            int timeout = -1;
            {
                std::lock_guard guard(lock);
                if (stopping)
                    return;
                fds.assign(1, pollfd{wake[0], POLLIN, 0});
                // Slot 0 is the pipe; the dummy client 0 keeps `clients[i]` in step with `fds[i]`.
                clients.assign(1, 0);
                const auto now = Clock::now();
                for (const auto &[client, entry] : watched) {
                    fds.push_back({entry.pidfd, POLLIN, 0});
                    clients.push_back(client);
                    // The cast drops fractions, so one millisecond is added: 2.4 ms left becomes
                    // 3. Without it, 0.4 ms would become a timeout of 0 and the loop would spin
                    // until the deadline.
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(entry.until - now).count() + 1;
                    timeout = timeout < 0 ? int(std::max<qint64>(0, left)) : std::min(timeout, int(std::max<qint64>(0, left)));
                }
            }
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
                return;
            if (fds[0].revents & POLLIN) {
                char drained[64];
                while (::read(wake[0], drained, sizeof drained) > 0) {
                }
            }
            std::vector<HelperClientProcess::Id> gone;
            std::vector<HelperClientProcess::Id> outlived;
            {
                std::lock_guard guard(lock);
                const auto now = Clock::now();
                for (size_t i = 1; i < fds.size(); ++i) {
                    // The entry is looked up again because `watch` may have moved its deadline
                    // during the poll. A client added meanwhile has no slot yet and waits for the
                    // next round.
                    const auto found = watched.find(clients[i]);
                    if (found == watched.end())
                        continue;
                    const bool finished = fds[i].revents & (POLLIN | POLLHUP | POLLERR);
                    if (finished)
                        gone.push_back(clients[i]);
                    else if (found->second.until <= now)
                        outlived.push_back(clients[i]);
                    if (finished || found->second.until <= now) {
                        ::close(found->second.pidfd);
                        watched.erase(found);
                    }
                }
            }
            // `lock` is free by now, so a callback may call `watch`. It must not destroy the watch
            // object, whose destructor waits for `calling`.
            std::lock_guard call(calling);
            for (const HelperClientProcess::Id client : gone) {
                if (ended)
                    ended(client);
            }
            for (const HelperClientProcess::Id client : outlived) {
                if (livedOn)
                    livedOn(client);
            }
        }
    }
};

HelperClientEndWatch::HelperClientEndWatch(Ended ended, Ended livedOn) : state_(std::make_shared<State>())
{
    state_->ended = std::move(ended);
    state_->livedOn = std::move(livedOn);
    ::pipe2(state_->wake, O_CLOEXEC | O_NONBLOCK);
}

HelperClientEndWatch::~HelperClientEndWatch()
{
    {
        std::lock_guard guard(state_->lock);
        state_->stopping = true;
    }
    [[maybe_unused]] ssize_t ignored = ::write(state_->wake[1], "x", 1);
    // Waits for a running round of callbacks; a later round finds both functions empty.
    std::lock_guard call(state_->calling);
    state_->ended = nullptr;
    state_->livedOn = nullptr;
}

void HelperClientEndWatch::watch(HelperClientProcess::Id client, int pidfd, std::chrono::milliseconds wait)
{
    if (client == 0 || pidfd < 0)
        return;
    const auto until = Clock::now() + wait;
    std::lock_guard guard(state_->lock);
    if (state_->stopping)
        return;
    auto found = state_->watched.find(client);
    if (found != state_->watched.end()) {
        found->second.until = std::max(found->second.until, until);
    } else {
        const int copy = ::fcntl(pidfd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return; // out of descriptors: this one is not watched
        state_->watched.emplace(client, Watched{copy, until});
    }
    if (!state_->threadRuns)
        state_->threadRuns = HelperRequestPool::startDetachedThread([state = state_] { state->run(); });
    // If the pipe is full the write fails harmlessly, since unread bytes already wake the thread.
    [[maybe_unused]] ssize_t ignored = ::write(state_->wake[1], "x", 1);
}
