// links: quelbo_helper_protocol quelbo_test_support
// How long a status request to the built Helper takes on a new connection
// while N other connections of the same user sit silent (Arg: N), next to the
// same request with none (Arg 0, the floor). The Helper must answer within
// 100 ms however many silent connections there are.
#include "BuiltHelper.h"


#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

namespace {

BuiltHelper *helper = nullptr;

void BM_StatusBesideSilentConnections(benchmark::State &state)
{
    std::vector<int> silent;
    for (int i = 0; i < state.range(0); ++i) {
        auto fd = QuelboHelperSocket::connectTo(helper->socket);
        if (!fd) {
            state.SkipWithError("could not open the silent connections");
            break;
        }
        silent.push_back(*fd);
    }
    const QByteArray frame = helperFrameOf(QStringLiteral("GET"), QStringLiteral("/v1/status"), {});
    for (auto _ : state)
        if (!helper->ask(frame)) {
            state.SkipWithError("the Helper did not answer");
            break;
        }
    for (const int fd : silent)
        ::close(fd);
}
BENCHMARK(BM_StatusBesideSilentConnections)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &files);
    return runBesideBuiltHelper(argc, argv, helper);
}
