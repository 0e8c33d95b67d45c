// links: quelbo_workspace_panels
// Project-wide search for a rare word over Debian's /usr/lib/python3.11
// (about two thousand text files), next to ripgrep on the same tree in the
// same run: `rg` as it runs by default (every core), and `rg -j1` (one
// thread, as the search walks). The search keeps its caps and skips (no
// hidden files, no skipped folders, nothing over 1 MiB, binaries sniffed).
// Goal: within twice ripgrep's time. Also the navigation palette's filter
// of 5,000 file rows per keystroke (goal: under 5 ms).
#include "apps/quelbo/workspace/panels/QuelboNavigationPaletteItem.h"
#include "apps/quelbo/workspace/panels/QuelboProjectSearch.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace {

const QString tree = QStringLiteral("/usr/lib/python3.11");
const QString word = QStringLiteral("xyzzy"); // in one file of the standard library

void search(benchmark::State &state)
{
    qint64 matches = 0;
    for (auto _ : state)
        matches = QuelboProjectSearch::search(word, QUrl::fromLocalFile(tree)).matchCount;
    state.counters["matches"] = double(matches);
}

void ripgrep(benchmark::State &state, const QStringList &extra)
{
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (rg.isEmpty()) {
        state.SkipWithError("ripgrep (rg) is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.start(rg, extra + QStringList{QStringLiteral("--ignore-case"), QStringLiteral("--fixed-strings"),
                                              QStringLiteral("--max-filesize"), QStringLiteral("1M"), QStringLiteral("--count"),
                                              QStringLiteral("--no-messages"), word, tree});
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
}

void ripgrepAllCores(benchmark::State &state) { ripgrep(state, {}); }
void ripgrepOneThread(benchmark::State &state) { ripgrep(state, {QStringLiteral("-j1")}); }

void paletteFilter(benchmark::State &state)
{
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/p"));
    QList<QuelboNavigationPaletteItem> items;
    for (int i = 0; i < 5000; ++i)
        items.append(QuelboNavigationPaletteItem::file(
            QUrl::fromLocalFile(QStringLiteral("/p/package%1/module%2/file%3.py").arg(i / 250).arg(i / 50 % 5).arg(i)), project));
    const QStringList keystrokes{QStringLiteral("f"), QStringLiteral("fi"), QStringLiteral("fil"), QStringLiteral("file1"),
                                 QStringLiteral("file12"), QStringLiteral("mod3"), QStringLiteral("pkg")};
    int k = 0;
    for (auto _ : state) {
        auto filtered = QuelboNavigationPaletteItem::filtered(items, keystrokes[k++ % keystrokes.size()]);
        benchmark::DoNotOptimize(filtered);
    }
}

} // namespace

BENCHMARK(search)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ripgrepAllCores)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ripgrepOneThread)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(paletteFilter)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
