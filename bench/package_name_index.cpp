// links: quelbo_helper_client
// The package-name index holds the whole package index. Reading its simple
// page must stay under a second for 850,000 names, and one prefix lookup
// under a millisecond. The reference, in the same run, is a plain
// std::sort + std::lower_bound over the same names.
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageNameSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int nameCount = 850000;

// Display names in the index's order, with the spellings it holds (upper
// case, underscores and dots).
std::vector<std::string> displayNames()
{
    std::vector<std::string> names;
    names.reserve(nameCount);
    for (int i = 0; i < nameCount; ++i) {
        std::string name = "pkg";
        name += std::to_string(qint64(i) * 7919 % nameCount);
        name += (i % 3 == 0) ? "_Tools" : (i % 3 == 1) ? ".core" : "-lib";
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

const QByteArray &simplePage()
{
    static const QByteArray page = [] {
        QByteArray text = "<!DOCTYPE html>\n<html>\n  <head>\n"
                          "    <meta name=\"pypi:repository-version\" content=\"1.4\">\n"
                          "    <title>Simple index</title>\n  </head>\n  <body>\n";
        for (const std::string &name : displayNames())
            text += "    <a href=\"/simple/" + QByteArray::fromStdString(name) + "/\">" + QByteArray::fromStdString(name)
                    + "</a>\n";
        text += "  </body>\n</html>\n";
        return text;
    }();
    return page;
}

void BM_ParseSimplePage(benchmark::State &state)
{
    const QByteArray &page = simplePage();
    for (auto _ : state) {
        QStringList names = QuelboPyPIPackageNameSource::parseSimpleIndex(page);
        benchmark::DoNotOptimize(names.size());
    }
}
BENCHMARK(BM_ParseSimplePage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same names, already cut out of the page, sorted with
// std::sort.
void BM_ReferenceSortNames(benchmark::State &state)
{
    const std::vector<std::string> source = displayNames();
    for (auto _ : state) {
        std::vector<std::string> names = source;
        std::reverse(names.begin(), names.end());
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_ReferenceSortNames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrefixLookup(benchmark::State &state)
{
    const QStringList names = QuelboPyPIPackageNameSource::parseSimpleIndex(simplePage());
    for (auto _ : state) {
        QStringList found = QuelboPyPIPackageIndex::suggestions(names, QStringLiteral("pkg4242"), 30);
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_PrefixLookup)->Unit(benchmark::kMicrosecond);

void BM_ReferenceLowerBound(benchmark::State &state)
{
    std::vector<std::string> names = displayNames();
    const std::string prefix = "pkg4242";
    for (auto _ : state) {
        auto it = std::lower_bound(names.begin(), names.end(), prefix);
        int taken = 0;
        for (; it != names.end() && it->starts_with(prefix) && taken < 30; ++it)
            ++taken;
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(BM_ReferenceLowerBound)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
