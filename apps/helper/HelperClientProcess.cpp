#include "apps/helper/HelperClientProcess.h"

#include "libs/utilities/QuelboProcessTree.h"

#include <mutex>
#include <set>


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
    return (*process->startTime << pidBits) | quint64(pid);
}

Id current()
{
    return currentClient;
}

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

} // namespace HelperClientProcess
