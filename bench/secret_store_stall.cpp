// links: quelbo_assistant_core quelbo_platform
// Saving and reading an API key goes to the Secret Service over D-Bus; the
// main thread must keep painting meanwhile. A 1 ms timer on the main thread
// stands for the frames: the longest gap between two of its ticks, less the
// millisecond it waits by design, is the longest the main thread was held
// (it must stay within a frame, about 16 ms). Run it under a D-Bus session
// with an unlocked gnome-keyring, as the tests are run.
#include "BenchmarkMain.h"
#include "apps/quelbo/assistant/core/QuelboAssistantCredentialStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {

// Turns the main thread's event loop until the future is fulfilled.
template <class T>
T awaitOnMainThread(QFuture<T> future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

void BM_SaveAndReadAPIKeyWhileTheMainThreadTicks(benchmark::State &state)
{
    const QuelboAssistantCredentialStore store(QStringLiteral("com.quelbo.bench.ai-provider.")
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    for (auto _ : state) {
        clock.start();
        lastTick = 0;
        probe.start();
        const auto saved = awaitOnMainThread(store.saveAPIKey(QStringLiteral("sk-bench-key"), QuelboAssistantProviderID::anthropic));
        const auto read = awaitOnMainThread(store.apiKey(QuelboAssistantProviderID::anthropic));
        probe.stop();
        if (!saved || !read || *read != QStringLiteral("sk-bench-key")) {
            state.SkipWithError("the Secret Service did not store and give back the key");
            break;
        }
    }
    awaitOnMainThread(store.deleteAPIKey(QuelboAssistantProviderID::anthropic));
    state.counters["longest_main_thread_block_ms"] = std::max<double>(0.0, double(longestGap) / 1e6 - 1.0);
}
BENCHMARK(BM_SaveAndReadAPIKeyWhileTheMainThreadTicks)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv) { return runBenchmarks<QCoreApplication>(argc, argv); }
