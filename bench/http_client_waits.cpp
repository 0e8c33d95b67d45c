// links: quelbo_utilities quelbo_test_support
// The HTTP client's waits against a local server: how soon a 300 ms time-out
// ends an exchange whose answer comes only after 3 s, and how long the main
// thread goes without turning while a retry waits the second a 429's
// Retry-After asks for (counter longest_gap_ms), each next to a bare QTimer
// of the same length with the same 1 ms probe on the main thread (the
// reference), in the same run.
#include "BenchmarkMain.h"
#include "libs/utilities/QuelboHttpClient.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Turns the event loop until the future ends, measuring with a 1 ms timer
// the longest time the loop went without turning.
template <class T>
qint64 longestGapUntilFinished(QFuture<T> &future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    probe.start();
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return std::max(longest, sinceTick.elapsed());
}

void BM_TimeOutOfALateAnswer(benchmark::State &state)
{
    TestHttpServer server;
    if (!server.listen()) {
        state.SkipWithError("no server");
        return;
    }
    server.route("GET", "/late", TestHttpServer::Response{200, {}, "late", {}, 0, 3000});
    for (auto _ : state) {
        QuelboHttpRequest request;
        request.url = server.url(QStringLiteral("/late"));
        request.timeoutMs = 300;
        QElapsedTimer took;
        took.start();
        auto future = QuelboHttpClient::send(request);
        longestGapUntilFinished(future);
        state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
        if (future.result()) {
            state.SkipWithError("the late answer was waited for");
            break;
        }
    }
}
BENCHMARK(BM_TimeOutOfALateAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RetryAfterASecondWhileTheMainThreadTurns(benchmark::State &state)
{
    TestHttpServer server;
    if (!server.listen()) {
        state.SkipWithError("no server");
        return;
    }
    auto served = std::make_shared<std::atomic<int>>(0);
    server.route("GET", "/busy", [served](const TestHttpServer::Request &) {
        return served->fetch_add(1) % 2 == 0 ? TestHttpServer::Response{429, {{"Retry-After", "1"}}}
                                             : TestHttpServer::Response{200, {}, "fine"};
    });
    qint64 longest = 0;
    for (auto _ : state) {
        QuelboHttpRequest request;
        request.url = server.url(QStringLiteral("/busy"));
        request.retry.delaysMs = {10};
        QElapsedTimer took;
        took.start();
        auto future = QuelboHttpClient::send(request);
        longest = std::max(longest, longestGapUntilFinished(future));
        state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
    }
    state.counters["longest_gap_ms"] = double(longest);
}
BENCHMARK(BM_RetryAfterASecondWhileTheMainThreadTurns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: a bare single-shot timer of the given length, the same
// probe turning beside it.
void BM_ReferenceTimer(benchmark::State &state)
{
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        QPromise<int> promise;
        auto future = promise.future();
        promise.start();
        QTimer::singleShot(int(state.range(0)), [&promise] {
            promise.addResult(0);
            promise.finish();
        });
        longest = std::max(longest, longestGapUntilFinished(future));
        state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
    }
    state.counters["longest_gap_ms"] = double(longest);
}
BENCHMARK(BM_ReferenceTimer)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return runBenchmarks<QCoreApplication>(argc, argv); }
