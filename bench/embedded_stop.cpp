// links: quelbo_runtime
//
// Stop and output floods in the embedded interpreter, a timed harness run by
// hand (build/bench/bench_embedded_stop):
//  - Stop table: for each kind of program, the time from Stop to the end of
//    its run (goal: under 1 s each) and the main thread's longest stall
//    meanwhile (Stop itself included);
//  - flood: 2,000,000 lines of 80 characters through the runtime, next to
//    `/usr/bin/python3.11 flood.py > /dev/null` with Python's default
//    buffering; the process's memory at the end and at its peak, and the
//    event loop's longest stall during the flood.
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The application with a timer around each event it delivers: the slowest,
// what received it, and the main thread's own processor time in it (far
// below the wall time: the thread waited for a processor, as on a loaded
// machine, rather than worked).
struct TimedApplication : QCoreApplication {
    using QCoreApplication::QCoreApplication;
    // How many deliveries on the main thread are under way; above one while a handler sends
    // another event or turns a nested loop.
    int depth = 0;
    double slowest = 0;
    double slowestProcessor = 0;
    QByteArray slowestReceiver;
    static double threadProcessorSeconds()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    bool notify(QObject *receiver, QEvent *event) override
    {
        // Only the main thread's events: other threads deliver theirs here too.
        if (QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        const auto start = Clock::now();
        const double processor = threadProcessorSeconds();
        ++depth;
        // Named first: a receiver may delete itself in its handler.
        const char *receiverClass = receiver->metaObject()->className();
        const int eventType = int(event->type());
        const bool result = QCoreApplication::notify(receiver, event);
        --depth;
        const double wall = seconds(Clock::now() - start);
        // Only the outermost delivery counts, since its wall time already holds the nested ones.
        // An 80 ms handler that sends a 50 ms event inside it is recorded as 80 ms under the outer
        // receiver; the inner one returns with depth still 1 and is passed over.
        if (depth == 0 && wall > slowest) {
            slowest = wall;
            slowestProcessor = threadProcessorSeconds() - processor;
            slowestReceiver = QByteArray(receiverClass) + " event " + QByteArray::number(eventType);
        }
        return result;
    }
    // Starts a new measurement. slowestReceiver keeps its old text until the next outermost event
    // that takes more than zero time replaces it.
    void reset() { slowest = slowestProcessor = 0; }
};

// The cast is unchecked: it holds because main() makes a TimedApplication the application object
// before anything here runs.
TimedApplication *timedApplication() { return static_cast<TimedApplication *>(QCoreApplication::instance()); }

// Spins the event loop until done() holds; returns the longest single turn.
// `each` runs between turns.
template <class F, class G = void (*)()>
double spin(F done, G each = [] {})
{
    // There is no time limit: the loop ends only when done() holds, and the result is 0 if it
    // holds at once.
    double longest = 0;
    while (!done()) {
        const auto start = Clock::now();
        // This does not wait for events, so the loop keeps polling done() even when nothing is
        // pending. The 5 ms bound is looked at between events only; a single long handler runs
        // past it, and that overrun is the stall being measured.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Taken before each() runs, so the work of the caller's hook is not counted as a stall.
        longest = std::max(longest, seconds(Clock::now() - start));
        each();
    }
    return longest;
}

// Reads one number from the process's status in procfs. `field` includes the colon: for "VmRSS:" a
// line "VmRSS:   61440 kB" loses its first 6 characters, is trimmed to "61440 kB" and gives 61440.
// The result is -1 when the file cannot be opened or has no such field.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Wall time from the spawn to the exit of the reference interpreter, or -1 when it could not be
// spawned.
double runSubprocess(const QString &script)
{
    // With PYTHONUNBUFFERED inherited, the reference would write each line separately and be
    // slower than a plain run, so the variable is left out of the copy.
    std::vector<QByteArray> env;
    for (char **entry = environ; *entry; ++entry)
        if (!QByteArray(*entry).startsWith("PYTHONUNBUFFERED="))
            env.emplace_back(*entry);
    std::vector<char *> envp;
    // envp points into the byte arrays of env, which must therefore stay alive and unchanged until
    // the spawn. The closing null pointer ends the list.
    for (QByteArray &text : env)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is redirected in the child directly, so no shell start is part of the time.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const QByteArray path = script.toLocal8Bit();
    char *argv[] = {const_cast<char *>("/usr/bin/python3.11"), const_cast<char *>(path.constData()), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    // Blocks the main thread without turning the event loop, so this must not run while a stall is
    // being measured.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return seconds(Clock::now() - start);
}

void stopTable()
{
    // Each program prints "ready" and flushes it before its endless or blocking part, which is how
    // the table knows that the run has really started.
    const struct {
        const char *name;
        const char *code;
    } programs[] = {
        {"busy loop", "print('ready', flush=True)\nwhile True:\n    pass\n"},
        {"sleep(600)", "import time\nprint('ready', flush=True)\ntime.sleep(600)\n"},
        {"input()", "print('ready', flush=True)\ninput()\n"},
        {"socket accept()",
         "import socket\ns = socket.socket()\ns.bind(('127.0.0.1', 0))\ns.listen()\nprint('ready', flush=True)\ns.accept()\n"},
        {"select 60 s", "import select\nprint('ready', flush=True)\nselect.select([], [], [], 60)\n"},
        {"Event().wait(60)", "import threading\nprint('ready', flush=True)\nthreading.Event().wait(60)\n"},
        {"subprocess sleep 60", "import subprocess\nprint('ready', flush=True)\nsubprocess.run(['sleep', '60'])\n"},
        {"output flood", "print('ready', flush=True)\nwhile True:\n    print('x' * 80)\n"},
    };
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    std::printf("%-22s %14s %20s\n", "program", "Stop to end", "longest main stall");
    for (const auto &program : programs) {
        bool ready = false;
        // The callback refers to the local `ready`, which outlives the run because the loop body
        // waits for the future below. Once true it stays true, whatever later text brings.
        auto future = runner.runCode(QString::fromUtf8(program.code), true, std::nullopt, std::nullopt, false,
                                          [&](const QString &text) { ready = ready || text.contains(QLatin1String("ready")); },
                                          {});
        spin([&] { return ready; });
        // "ready" comes just before the blocking call; 200 ms more lets the program get into it,
        // so that Stop meets the call itself.
        spin([start = Clock::now()] { return Clock::now() - start > std::chrono::milliseconds(200); });
        const auto start = Clock::now();
        runner.forceStop();
        // forceStop() runs outside spin(), which cannot see its duration. It is timed here and the
        // larger value is printed: a 12 ms call followed by turns of at most 7 ms shows as 12 ms.
        const double stopCall = seconds(Clock::now() - start);
        const double longest = spin([&] { return future.isFinished(); });
        const double elapsed = seconds(Clock::now() - start);
        std::printf("%-22s %11.0f ms %17.1f ms\n", program.name, elapsed * 1000, std::max(stopCall, longest) * 1000);
        // The next run must start; it is not timed.
        auto next = runner.runCode(QStringLiteral("pass"), true, std::nullopt, std::nullopt, false, {}, {});
        spin([&] { return next.isFinished(); });
    }
}

void flood(QTemporaryDir &dir)
{
    // The same source goes to the embedded run as text and to the reference as a file, so both do
    // equal work.
    const char *code = "for i in range(2000000):\n    print('x' * 80)\n";
    const QString script = dir.filePath(QStringLiteral("flood.py"));
    QFile file(script);
    if (file.open(QIODevice::WriteOnly))
        file.write(code);
    file.close();

    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    qint64 received = 0;
    const qint64 idleKiB = statusKiB("VmRSS:");
    qint64 peakKiB = idleKiB;
    auto sampled = Clock::now();
    // Runs between all turns of the loop but reads procfs at most every 10 ms, to keep the
    // sampling from slowing the flood.
    const auto sampleMemory = [&] {
        if (Clock::now() - sampled < std::chrono::milliseconds(10))
            return;
        sampled = Clock::now();
        peakKiB = std::max(peakKiB, statusKiB("VmRSS:"));
    };
    // Drops the slowest event left from the stop table, so that the figure below belongs to the
    // flood.
    timedApplication()->reset();
    const auto start = Clock::now();
    auto future = runner.runCode(QString::fromLatin1(code), true, std::nullopt, std::nullopt, false,
                                      [&](const QString &text) { received += text.size(); }, {});
    const double longest = spin([&] { return future.isFinished(); }, sampleMemory);
    const double embedded = seconds(Clock::now() - start);
    // Started only after the embedded run has finished, so the two do not compete for the
    // processor.
    const double reference = runSubprocess(script);
    std::printf("\nflood of 2,000,000 lines of 80 characters\n");
    // 81 is the 80 characters and the newline of a line: 162,000,000 characters in all.
    std::printf("  embedded run:                      %8.2f s (%s)\n", embedded,
                received == 81LL * 2000000 ? "every line arrived" : "LINES LOST");
    std::printf("  python3.11 flood.py > /dev/null:   %8.2f s\n", reference);
    std::printf("  longest event-loop stall:          %8.1f ms\n", longest * 1000);
    // One turn of the loop can deliver several events, so this single event can be shorter than
    // the stall above it.
    std::printf("  slowest event:                     %8.1f ms (%.1f ms of it on the processor; %s)\n",
                timedApplication()->slowest * 1000, timedApplication()->slowestProcessor * 1000,
                timedApplication()->slowestReceiver.constData());
    std::printf("  memory before the flood (VmRSS):   %8.1f MiB\n", idleKiB / 1024.0);
    // The peak starts at the idle value and only grows, so the difference is not negative: 61440
    // KiB idle and 92160 KiB at the peak give 30.0 MiB.
    std::printf("  peak during the flood, above that: %8.1f MiB (goal: under 128 MiB)\n", (peakKiB - idleKiB) / 1024.0);
    std::printf("  memory at the end (VmRSS):         %8.1f MiB\n", statusKiB("VmRSS:") / 1024.0);
    // The kernel keeps this high-water mark for the whole life of the process, the stop table
    // included, and it also catches peaks between two samples.
    std::printf("  peak memory of the process (VmHWM): %7.1f MiB\n", statusKiB("VmHWM:") / 1024.0);
    double loadAverage[3] = {};
    getloadavg(loadAverage, 3);
    std::printf("  load average:                      %.2f %.2f %.2f\n", loadAverage[0], loadAverage[1], loadAverage[2]);
}

} // namespace

int main(int argc, char **argv)
{
    TimedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quelbo"));
    // A folder already set in the environment wins; the fallback is relative to the program's own
    // folder. It is set before the interpreter is initialized.
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QCoreApplication::applicationDirPath().toUtf8() + "/../share/quelbo");
    QuelboEmbeddedPython::shared().setHelperBridge(QuelboRunHelperBridge{});
    QuelboEmbeddedPython::shared().initializePython();
    if (!QuelboEmbeddedPython::shared().isInitialized())
        return 1;
    QTemporaryDir dir;
    stopTable();
    flood(dir);
    // _Exit() does not flush stdio, so output still buffered, as when it goes to a pipe, would be
    // lost without this.
    std::fflush(stdout);
    // Ends the process at once, without exit handlers or destructors, so no teardown of the
    // interpreter or the application follows the measurements.
    std::_Exit(0);
}
