/*
 * Builds a client identity from a process's start time and number, and keeps the current client
 * per thread and the set of ended clients for the whole program. `openHandle` uses the identity to
 * get a pidfd for exactly that process, and `waitForEnd` polls such a pidfd.
 */
#include "apps/helper/HelperClientProcess.h"

#include "libs/utilities/QuelboProcessTree.h"

#include <mutex>
#include <set>

#include <cerrno>
#include <poll.h>
#include <unistd.h>
// This glibc's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace HelperClientProcess {

namespace {

thread_local Id currentClient = 0;

std::mutex endedLock;
std::set<Id> ended;

// Process numbers stay below 2^22 (the kernel's largest pid_max).
constexpr int pidBits = 22;

} // namespace

Id identify(pid_t pid)
{
    if (pid <= 0 || pid >= (1 << pidBits))
        return 0;
    const auto process = QuelboProcessTree::read(pid);
    if (!process || !process->startTime)
        return 0;
    // Start time 5 and pid 1234 give 5 * 4194304 + 1234 = 20972754, and the low 22 bits give 1234
    // back. As pid is above 0, a valid identity is never 0.
    return (*process->startTime << pidBits) | quint64(pid);
}

pid_t processNumber(Id client)
{
    return pid_t(client & ((quint64(1) << pidBits) - 1));
}

Id current()
{
    return currentClient;
}

// Scopes on one thread may nest, each restoring the client it replaced.
Scope::Scope(Id client) : previous_(currentClient)
{
    currentClient = client;
}

Scope::~Scope()
{
    currentClient = previous_;
}

bool hasEnded(Id client)
{
    if (client == 0)
        return false;
    std::lock_guard guard(endedLock);
    return ended.contains(client);
}

void markEnded(Id client)
{
    if (client == 0)
        return;
    std::lock_guard guard(endedLock);
    ended.insert(client);
}

int openHandle(Id client)
{
    const pid_t pid = pid_t(client & ((quint64(1) << pidBits) - 1));
    if (client == 0 || pid <= 0) {
        errno = ESRCH;
        return -1;
    }
    const int handle = ::pidfd_open(pid, 0);
    if (handle < 0)
        return -1;
    // Read after the handle is open: a number reused before that shows here.
    if (identify(pid) != client) {
        ::close(handle);
        // Set after `close`, which could change errno itself.
        errno = ESRCH;
        return -1;
    }
    return handle;
}

bool waitForEnd(int pidfd, std::chrono::milliseconds wait)
{
    if (pidfd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{pidfd, POLLIN, 0};
        // A negative timeout would make poll wait forever, so a passed deadline becomes 0, a
        // single check. After EINTR the loop waits only for the time left.
        const int ready = ::poll(&fd, 1, int(std::max<qint64>(0, left.count())));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace HelperClientProcess
