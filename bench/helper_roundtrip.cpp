// links: quelbo_helper_client quelbo_test_support
// Round trips through the Helper transport against the fake Helper, next to a
// bare echo over a Unix socket pair on the same machine (the floor).
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/FakeHelper.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Both Helper benchmarks build their own fixture, so neither starts with a connection the other
// opened. The fake is started and given its route before the transport exists, and the endpoint
// callback reads the socket path through this, so the fixture has to stay where it was built.
struct Rig {
    Rig()
    {
        fake.start();
        fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.5.1"})"});
        transport = std::make_unique<QuelboHelperSocketTransport>([this] {
            QuelboHelperEndpoint endpoint;
            endpoint.socketPath = fake.socketPath();
            endpoint.executablePath = QFileInfo("/proc/self/exe").canonicalFilePath();
            endpoint.startOnDemand = false;
            return endpoint;
        });
    }
    // Declared before the transport so that it is destroyed after it: the transport's callback
    // refers to this member.
    FakeHelper fake;
    std::unique_ptr<QuelboHelperSocketTransport> transport;
};

QuelboHelperRequest statusRequest()
{
    QuelboHelperRequest request;
    request.url = QUrl("x-quelbo-helper://service/v1/status");
    request.timeoutInterval = 3;
    return request;
}

void BM_HelperRoundTrip(benchmark::State &state)
{
    Rig rig;
    const auto request = statusRequest();
    for (auto _ : state) {
        auto reply = rig.transport->data(request);
        if (!reply) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(reply->body);
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall-clock time sets the rate, because the calling thread's CPU time would leave out the time it
// spends blocked waiting for the reply.
BENCHMARK(BM_HelperRoundTrip)->UseRealTime();

void BM_HelperConcurrentRoundTrips(benchmark::State &state)
{
    Rig rig;
    const auto request = statusRequest();
    const int inFlight = int(state.range(0));
    rig.transport->data(request); // connect once, outside the measurement
    for (auto _ : state) {
        // The whole batch is sent before the first wait, so an iteration lasts until its slowest
        // reply.
        QList<QFuture<QuelboHelperTransportResult>> futures;
        for (int i = 0; i < inFlight; ++i)
            futures.append(rig.transport->dataAsync(request));
        for (auto &future : futures)
            future.waitForFinished();
    }
    // Counts requests, not batches: 10 iterations with 64 in flight give 640 items, comparable
    // with the one-at-a-time rate.
    state.SetItemsProcessed(state.iterations() * inFlight);
}
BENCHMARK(BM_HelperConcurrentRoundTrips)->Arg(16)->Arg(64)->UseRealTime();

void BM_BareSocketEcho(benchmark::State &state)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    std::thread echo([fd = fds[1]] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            QuelboHelperSocket::writeAll(fd, QByteArray(buffer, n));
    });
    const QByteArray frame = QuelboHelperFrame::encode(
        QuelboHelperReplyEnvelope{"0f8fad5b-d9cb-469f-a165-70867728950e", 200, R"({"ok":true})"}.toJson());
    QByteArray back(frame.size(), Qt::Uninitialized);
    for (auto _ : state) {
        QuelboHelperSocket::writeAll(fds[0], frame);
        qsizetype got = 0;
        // A stream socket may return the frame in pieces: of 100 bytes, a first read of 60 leaves
        // got at 60, and the next asks for the remaining 40 at that offset.
        while (got < frame.size()) {
            const ssize_t n = ::recv(fds[0], back.data() + got, size_t(frame.size() - got), 0);
            if (n <= 0)
                break;
            got += n;
        }
    }
    state.SetItemsProcessed(state.iterations());
    ::shutdown(fds[0], SHUT_RDWR);
    // The shutdown has to come first: it makes the echo thread's blocked recv return 0, which ends
    // its loop. The descriptors are closed only after the join, when that thread no longer uses
    // its end.
    echo.join();
    ::close(fds[0]);
    ::close(fds[1]);
}
BENCHMARK(BM_BareSocketEcho)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
