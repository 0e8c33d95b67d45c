/*
 * Holds jobs back during a start, in two queues behind two flags that begin() raises. settle()
 * lowers the first flag and runs the waiting jobs. First-use jobs also need used() to lower the
 * second, and run from whichever call comes last.
 */
#include "QuelboAfterStart.h"

#include <QList>

namespace QuelboAfterStart {

namespace {

struct State {
    bool waiting = false;
    bool awaitingUse = false;
    QList<std::function<void()>> jobs;
    QList<std::function<void()>> firstUseJobs;
};

State &state()
{
    static State shared;
    return shared;
}

void runFirstUseJobsIfDue()
{
    State &s = state();
    if (s.waiting || s.awaitingUse)
        return;
    // Emptied before the loop: a job may itself call runOnFirstUse() and come back here, where it
    // must not find the jobs already being run.
    const QList<std::function<void()>> jobs = std::exchange(s.firstUseJobs, {});
    for (const auto &job : jobs)
        job();
}

} // namespace

void begin()
{
    state().waiting = true;
    state().awaitingUse = true;
}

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
    runFirstUseJobsIfDue();
}

bool isWaiting() { return state().waiting; }

void run(std::function<void()> job)
{
    if (state().waiting)
        state().jobs.append(std::move(job));
    else
        job();
}

void runOnFirstUse(std::function<void()> job)
{
    state().firstUseJobs.append(std::move(job));
    runFirstUseJobsIfDue();
}

void used()
{
    if (!std::exchange(state().awaitingUse, false))
        return;
    runFirstUseJobsIfDue();
}

bool awaitsUse() { return state().awaitingUse; }

} // namespace QuelboAfterStart
