// links: quelbo_workspace_model
// The project tree of a generated 100,000-file project: the listing itself
// beside GNU find walking the same folder, and the longest time the main
// thread is blocked while the tree is listed and published. A watchdog timer
// on the main thread records the widest gap between its ticks; the goal is
// no gap above 16 ms. Two references stand beside it: the gaps of a main
// thread that only idles while a worker lists (what the scheduler alone
// causes on a busy machine), and the same listing done on the main thread.
#include "BenchmarkMain.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboProjectTreeBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int fileCount = 100000;

// 40 packages of 25 modules of 100 files each, every fifth package nested
// four folders deep: 100,000 files in 1,000 folders.
const QString &generatedProject()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString project = dir.path() + "/project";
        int written = 0;
        for (int package = 0; package < 40; ++package) {
            QString base = project + QStringLiteral("/package%1").arg(package);
            if (package % 5 == 0)
                base += QStringLiteral("/a/b/c/d");
            for (int module = 0; module < 25; ++module) {
                const QString folder = base + QStringLiteral("/module%1").arg(module);
                QDir().mkpath(folder);
                for (int file = 0; file < 100; ++file, ++written) {
                    QFile f(folder + QStringLiteral("/file%1.py").arg(file));
                    f.open(QIODevice::WriteOnly);
                }
            }
        }
        Q_ASSERT(written == fileCount);
        return project;
    }();
    return root;
}

qint64 countFiles(const QuelboFileNode &node)
{
    if (!node.children)
        return node.isDirectory ? 0 : 1;
    qint64 count = 0;
    for (const QuelboFileNode &child : *node.children)
        count += countFiles(child);
    return count;
}

void BM_ListTree(benchmark::State &state)
{
    const QUrl root = QUrl::fromLocalFile(generatedProject());
    qint64 files = 0;
    for (auto _ : state) {
        const QuelboFileNode tree = QuelboProjectTreeBuilder::buildFileNode(root, 0);
        files = countFiles(tree);
    }
    state.counters["files"] = double(files);
}
BENCHMARK(BM_ListTree)->Unit(benchmark::kMillisecond);

// Reference: GNU find walking and printing the same folder.
void BM_FindReference(benchmark::State &state)
{
    const QString root = generatedProject();
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {root});
        find.waitForFinished(-1);
    }
}
BENCHMARK(BM_FindReference)->Unit(benchmark::kMillisecond);

struct Gaps {
    double wallMs = 0; // widest gap between ticks
    double busyMs = 0; // most main-thread CPU time spent between two ticks
    void widen(const Gaps &other)
    {
        wallMs = std::max(wallMs, other.wallMs);
        busyMs = std::max(busyMs, other.busyMs);
    }
};

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Runs `work` while a 1 ms timer ticks on the main thread. On a loaded
// machine the wall-clock gap also counts time the scheduler gave to other
// processes; the main thread's own CPU time between ticks is what our code
// blocked it for.
template <typename Work>
Gaps mainThreadGaps(Work work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 lastCpu = threadCpuNanoseconds();
    qint64 widest = 0;
    qint64 busiest = 0;
    auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNanoseconds();
        widest = std::max(widest, now - last);
        busiest = std::max(busiest, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    };
    QTimer watchdog;
    watchdog.setTimerType(Qt::PreciseTimer);
    watchdog.setInterval(1);
    QObject::connect(&watchdog, &QTimer::timeout, tick);
    watchdog.start();
    work();
    watchdog.stop();
    tick();
    return {double(widest) / 1e6, double(busiest) / 1e6};
}

void report(benchmark::State &state, const Gaps &gaps)
{
    state.counters["maxMainThreadStallMs"] = gaps.wallMs;
    state.counters["maxMainThreadBusyMs"] = gaps.busyMs;
}

void BM_PublishStall(benchmark::State &state)
{
    const QUrl root = QUrl::fromLocalFile(generatedProject());
    QuelboProjectTree tree;
    Gaps widest;
    for (auto _ : state) {
        widest.widen(mainThreadGaps([&] {
            QEventLoop loop;
            QObject::connect(&tree, &QuelboProjectTree::rootsChanged, &loop, &QEventLoop::quit);
            tree.refresh(root);
            loop.exec();
            // Let the worker free the previous tree while the watchdog runs.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }));
    }
    report(state, widest);
    state.counters["files"] = double(countFiles(tree.roots().first()));
}
BENCHMARK(BM_PublishStall)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference for the gaps the scheduler alone makes on this machine: the same
// listing on a worker, dropped there, while the main thread only idles.
void BM_IdleMainThreadDuringWorkerListing(benchmark::State &state)
{
    const QUrl root = QUrl::fromLocalFile(generatedProject());
    Gaps widest;
    for (auto _ : state) {
        widest.widen(mainThreadGaps([&] {
            QFuture<void> listing = QtConcurrent::run([root] {
                QuelboFileNode tree = QuelboProjectTreeBuilder::buildFileNode(root, 0);
                benchmark::DoNotOptimize(tree);
            });
            while (!listing.isFinished())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }));
    }
    report(state, widest);
}
BENCHMARK(BM_IdleMainThreadDuringWorkerListing)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: the same listing on the main thread, as a synchronous rebuild would do it.
void BM_SynchronousRebuildStall(benchmark::State &state)
{
    const QUrl root = QUrl::fromLocalFile(generatedProject());
    QList<QuelboFileNode> roots;
    Gaps widest;
    for (auto _ : state) {
        widest.widen(mainThreadGaps([&] {
            QTimer::singleShot(0, [&] { roots = {QuelboProjectTreeBuilder::buildFileNode(root, 0)}; });
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }));
    }
    report(state, widest);
}
BENCHMARK(BM_SynchronousRebuildStall)->Unit(benchmark::kMillisecond)->Iterations(5);

// Narrowing the whole tree to a filter text, as the project panel asks on a draw.
void BM_FilterTree(benchmark::State &state)
{
    const QList<QuelboFileNode> roots{QuelboProjectTreeBuilder::buildFileNode(QUrl::fromLocalFile(generatedProject()), 0)};
    for (auto _ : state)
        benchmark::DoNotOptimize(QuelboProjectTreeBuilder::filteredRoots(roots, QStringLiteral("file99")));
}
BENCHMARK(BM_FilterTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runBenchmarks<QCoreApplication>(argc, argv); }
