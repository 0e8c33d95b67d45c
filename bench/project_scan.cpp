// links: quelbo_project
// A full project scan of a large real tree: a copy of Debian's
// /usr/lib/python3/dist-packages made into a temporary folder. The walk's
// entry limit and the import scan's file limit keep the scan bounded however
// large the tree is.
#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString &largeTree()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString target = dir.path() + "/dist-packages";
        QProcess::execute("cp", {"-a", "/usr/lib/python3/dist-packages", target});
        return target;
    }();
    return root;
}

void BM_FullScanOfLargeTree(benchmark::State &state)
{
    const QString root = largeTree();
    QuelboProjectStructure result;
    for (auto _ : state) {
        result = QuelboProjectStructure::scan(root);
        benchmark::DoNotOptimize(result);
    }
    state.counters["pythonFiles"] = result.pythonFileCount;
    state.counters["limitReached"] = result.fileScanLimitReached ? 1 : 0;
}
BENCHMARK(BM_FullScanOfLargeTree)->Unit(benchmark::kMillisecond);

void BM_FileWalkOfLargeTree(benchmark::State &state)
{
    const QString root = largeTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(QuelboProjectStructure::countProjectFiles(root));
}
BENCHMARK(BM_FileWalkOfLargeTree)->Unit(benchmark::kMillisecond);

void BM_TestImportScanOfLargeTree(benchmark::State &state)
{
    const QString root = largeTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(QuelboProjectStructure::testFrameworkImports(root));
}
BENCHMARK(BM_TestImportScanOfLargeTree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
