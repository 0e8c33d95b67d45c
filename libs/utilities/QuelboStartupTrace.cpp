/*
 * Writes each startup milestone once to standard error, if the environment asks for it.
 */
#include "QuelboStartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <time.h>

namespace QuelboStartupTrace {

bool enabled()
{
    // Decided at the first call and kept; unset, empty and "0" all mean off.
    static const bool on = [] {
        const char *value = std::getenv("QUELBO_STARTUP_TRACE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return on;
}

void mark(const char *milestone)
{
    if (!enabled())
        return;
    // Read before taking the lock, so waiting for another thread does not delay the time.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    static std::mutex lock;
    static std::set<std::string> marked;
    const std::lock_guard guard(lock);
    if (!marked.insert(milestone).second)
        return;
    std::fprintf(stderr, "quelbo-startup %s %lld\n", milestone, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

} // namespace QuelboStartupTrace
