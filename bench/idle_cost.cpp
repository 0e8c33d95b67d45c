// links: quelbo_shell
// What the application costs while nothing runs: a project window left alone
// on an Xvfb display with the Helper running, two minutes after it settled,
// each process's CPU time over a minute read from /proc/<pid>/stat and how
// often its threads woke (voluntary context switches), next to a bare Qt
// window and a bare web-engine window (bench/programs/) left alone as long.
// The project is a real library, QUELBO_BENCH_LIBRARY=<a clone of one>, with
// its first ten Python files open (a small written project without it). Each
// share is the percentage of one core: the application itself; its web
// engine (every QtWebEngineProcess under it: zygotes and renderers); the
// language server (node); the Python worker; the Helper with everything it
// started; the total of the tree. The goal is under 1 % in total. The
// proportional memory of the application's tree with the files open is
// reported beside it. QUELBO_IDLE_SECONDS shortens the two minutes;
// QUELBO_COMPARE_PROGRAM=<another build>/bin/quelbo adds that build's project
// window to the same run (a branch point, say). Run from build/bench/ with
// everything built.
#include "SettledWindows.h"


#include <benchmark/benchmark.h>

namespace {

using namespace projectwindow;

constexpr int measuredSeconds = 60;

// After the window settled: the start's own background work (the Helper's
// status, the package list, the language server's first analysis) is long
// done, as it is for a window a user left open.
int idleSeconds()
{
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("QUELBO_IDLE_SECONDS", &given);
    return given && seconds >= 0 ? seconds : 120;
}

struct Share {
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
};

// The CPU each part of the tree used over the measured seconds, as a
// percentage of one core, and how often it woke. A process that came or went
// meanwhile counts for the time it was seen at both ends only.
std::map<Part, Share> measure(pid_t application, pid_t helper)
{
    const QList<pid_t> roots{application, helper};
    const auto before = processTree(roots);
    QThread::sleep(measuredSeconds);
    const auto after = processTree(roots);
    const double scale = 100.0 / (double(::sysconf(_SC_CLK_TCK)) * measuredSeconds);
    std::map<Part, Share> shares;
    for (const auto &[pid, stat] : after) {
        const auto earlier = before.find(pid);
        const bool seen = earlier != before.end() && earlier->second.name == stat.name;
        Share &share = shares[partOf(pid, stat, application, after, helper)];
        share.cpuPercent += double(stat.ticks - (seen ? earlier->second.ticks : 0)) * scale;
        share.wakeUpsPerSecond += double(stat.wakeUps - (seen ? earlier->second.wakeUps : 0)) / measuredSeconds;
    }
    return shares;
}

// The proportional set size of the application and everything under it, in
// megabytes.
double treeMemoryMB(pid_t application)
{
    double kilobytes = 0;
    for (const auto &[pid, stat] : processTree({application})) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                kilobytes += line.mid(4).trimmed().split(' ').value(0).toDouble();
    }
    return kilobytes / 1024;
}

void reportIdle(benchmark::State &state, QProcess &process, const Home &home)
{
    // Nothing reads its standard error from here on; it must not block on it.
    process.setStandardErrorFile(QProcess::nullDevice());
    QThread::sleep(idleSeconds());
    const pid_t application = pid_t(process.processId());
    const auto shares = measure(application, pid_t(home.helper.processId()));
    state.SetIterationTime(measuredSeconds);
    Share total;
    for (const auto &[part, name] : partNames) {
        const auto found = shares.find(part);
        const Share share = found == shares.end() ? Share() : found->second;
        state.counters[std::string(name) + "_cpu_percent"] = share.cpuPercent;
        state.counters[std::string(name) + "_wakeups_per_s"] = share.wakeUpsPerSecond;
        total.cpuPercent += share.cpuPercent;
        total.wakeUpsPerSecond += share.wakeUpsPerSecond;
    }
    state.counters["total_cpu_percent"] = total.cpuPercent;
    state.counters["total_wakeups_per_s"] = total.wakeUpsPerSecond;
    state.counters["tree_pss_mb"] = treeMemoryMB(application);
}

} // namespace

int main(int argc, char **argv)
{
    projectwindow::registerSettledWindows("BM_IdleProjectWindow", "BM_ReferenceIdleBareQtWindow", "BM_ReferenceIdleBareWebWindow", reportIdle);
    return projectwindow::runSettledWindowBenches(argc, argv);
}
