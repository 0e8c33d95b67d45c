/*
 * Turns a failed std::thread construction into an empty result and a flag on the calling thread.
 * start() compares the shared count of running threads with an optional limit before it creates
 * one, and startDetached() builds on it. The flag stays set until clearRefusals() runs on that
 * same thread.
 */
#include "libs/utilities/QuelboGuardedThread.h"

#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboUtilitiesLogging.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

namespace QuelboGuardedThread {

namespace {

thread_local bool refused = false;
std::atomic<bool> loggedOnce{false};
std::atomic<int> limit{0};
std::atomic<int> live{0};

struct LiveCount {
    LiveCount() { ++live; }
    ~LiveCount() { --live; }
};

void noteRefusal(const std::system_error &error)
{
    refused = true;
    // Under a limit every later start fails too: one line says it.
    if (!loggedOnce.exchange(true))
        ALog(quelboUtilitiesLog())
            .logError(QStringLiteral("Could not start a thread (%1); the work that needed it is refused.")
                          .arg(QString::fromLocal8Bit(error.what())));
}

} // namespace

std::optional<std::thread> start(std::function<void()> body)
{
    try {
        const int most = limit.load();
        if (most > 0 && live.load() >= most)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        // The count is taken before the thread exists. If construction throws, destroying the
        // closure releases the last pointer and gives the count back.
        auto counted = std::make_shared<LiveCount>();
        return std::thread([counted = std::move(counted), body = std::move(body)]() mutable {
            body();
            body = nullptr; // what it holds goes while the thread still counts
        });
    } catch (const std::system_error &error) {
        noteRefusal(error);
        return std::nullopt;
    }
}

bool startDetached(std::function<void()> body)
{
    auto thread = start(std::move(body));
    if (!thread)
        return false;
    thread->detach();
    return true;
}

void setLimit(int threads)
{
    // A negative value becomes 0, which means no limit. Threads already running go on; only later
    // starts are measured against it.
    limit = std::max(0, threads);
}

bool refusedHere()
{
    return refused;
}

void clearRefusals()
{
    refused = false;
}

} // namespace QuelboGuardedThread
