// links: quelbo_utilities
// A message below the threshold must cost about one comparison: compare a
// dropped debug line after configure(prd) with an empty loop and with an
// accepted line (syslog, log file and all).
#include "libs/utilities/QuelboLog.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_EmptyLoop(benchmark::State &state)
{
    int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptyLoop);

void BM_DroppedBelowThreshold(benchmark::State &state)
{
    ALog().configure(QuelboAppEnvironment::prd);
    const QString message = QStringLiteral("[Bench] a debug line nobody will see");
    for (auto _ : state) {
        ALog().log(message, QuelboLogLevel::debug);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DroppedBelowThreshold);

void ignoreSyslog(int, const char *, const char *) {}

void BM_AcceptedLine(benchmark::State &state)
{
    QTemporaryDir dir;
    QuelboLog::setSyslogWriter(&ignoreSyslog); // keep the bench out of the system journal
    QuelboLog logger(std::make_shared<QuelboLogFile>(dir.path()));
    logger.configure(QuelboAppEnvironment::prd);
    const QString message = QStringLiteral("[Bench] an accepted line");
    for (auto _ : state)
        logger.log(message, QuelboLogLevel::error);
    QuelboLog::setSyslogWriter(nullptr);
}
BENCHMARK(BM_AcceptedLine);

} // namespace

BENCHMARK_MAIN();
