#include "QuelboAfterStart.h"

#include <QList>

namespace QuelboAfterStart {

namespace {

struct State {
    bool waiting = false;
    QList<std::function<void()>> jobs;
};

State &state()
{
    static State shared;
    return shared;
}

} // namespace

void begin() { state().waiting = true; }

void settle()
{
    State &s = state();
    if (!s.waiting)
        return;
    s.waiting = false;
    // A job that asks for another gets it run at once.
    const QList<std::function<void()>> jobs = std::exchange(s.jobs, {});
    for (const auto &job : jobs)
        job();
}

bool isWaiting() { return state().waiting; }

void run(std::function<void()> job)
{
    if (state().waiting)
        state().jobs.append(std::move(job));
    else
        job();
}

} // namespace QuelboAfterStart
