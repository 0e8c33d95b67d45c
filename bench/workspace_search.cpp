// links: quelbo_workspace_panels
// Project-wide search for a rare word, next to ripgrep on the same tree in
// the same run: `rg` as it runs by default (every core), and `rg -j1` (one
// thread). Three trees:
//   stdlib     Debian's /usr/lib/python3.11 (about two thousand text files);
//   generated  30,000 Python files of 1 to 6 KiB in 600 folders, written to
//              a temporary folder when the benchmark starts;
//   real       a clone of a large real project, given by QUELBO_BENCH_REAL_TREE
//              (default: <build>/bench-data/wagtail, a `git archive` of
//              wagtail/wagtail); skipped when absent.
// The search keeps its caps and skips (no hidden files, no skipped folders,
// nothing over 1 MiB, binaries sniffed) and reads and matches files on a pool
// of its own, one thread a core. Goal: within 1.5 times `rg` (every core) on
// the generated and the real tree. Run with --benchmark_repetitions=3 for
// three passes. Also the navigation palette's filter of 5,000 file rows per
// keystroke (goal: under 5 ms).
//
// Recorded 2026-12-18 (8 cores shared, load average 27-33, RelWithDebInfo,
// ripgrep 13.0.0), medians of three passes in one run:
//                 search    rg        rg -j1
//   stdlib        17.9 ms   31.3 ms   43.2 ms
//   generated     325 ms    253 ms    345 ms    (1.28 times rg)
//   real          99.1 ms   100 ms    149 ms    (0.99 times rg)
#include "apps/quelbo/workspace/model/QuelboNavigationPaletteItem.h"
#include "apps/quelbo/workspace/panels/QuelboProjectSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString word = QStringLiteral("xyzzy"); // in a handful of files of each tree

QString stdlibTree() { return QStringLiteral("/usr/lib/python3.11"); }

// 30,000 files of plausible Python, the word in one file of 3,000.
QString generatedTree()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        QRandomGenerator random(42);
        const QByteArray block = "def handler_%1(request, value: int) -> dict:\n"
                                 "    \"\"\"Answer the request with the value doubled.\"\"\"\n"
                                 "    result = {'value': value * 2, 'path': request.path}\n"
                                 "    return result\n\n";
        for (int folder = 0; folder < 600; ++folder) {
            const QString path = dir.path() + QStringLiteral("/pkg%1/sub%2").arg(folder / 20).arg(folder % 20);
            QDir().mkpath(path);
            for (int i = 0; i < 50; ++i) {
                const int n = folder * 50 + i;
                QByteArray text = "import os\nimport sys\n\n";
                const int blocks = 6 + int(random.bounded(30));
                for (int b = 0; b < blocks; ++b)
                    text += QByteArray(block).replace("%1", QByteArray::number(b));
                if (n % 3000 == 7)
                    text += "# xyzzy marks this file\n";
                QFile out(path + QStringLiteral("/module%1.py").arg(i));
                if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
                    return false;
            }
        }
        return true;
    }();
    return made ? dir.path() : QString();
}

QString realTree()
{
    const QString given = qEnvironmentVariable("QUELBO_BENCH_REAL_TREE");
    const QString tree = given.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data/wagtail") : given;
    return QFileInfo(tree).isDir() ? QDir::cleanPath(tree) : QString();
}

using Tree = QString (*)();

bool present(benchmark::State &state, const QString &tree)
{
    if (tree.isEmpty())
        state.SkipWithError("the tree is not there (see the notes at the top)");
    return !tree.isEmpty();
}

void search(benchmark::State &state, Tree which)
{
    const QString tree = which();
    if (!present(state, tree))
        return;
    qint64 matches = 0;
    for (auto _ : state)
        matches = QuelboProjectSearch::search(word, QUrl::fromLocalFile(tree)).matchCount;
    state.counters["matches"] = double(matches);
}

void ripgrep(benchmark::State &state, Tree which, const QStringList &extra)
{
    const QString tree = which();
    if (!present(state, tree))
        return;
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

void registerTrees()
{
    const struct {
        const char *name;
        Tree tree;
    } trees[] = {{"stdlib", stdlibTree}, {"generated", generatedTree}, {"real", realTree}};
    for (const auto &t : trees) {
        const std::string name = t.name;
        Tree tree = t.tree;
        benchmark::RegisterBenchmark(("search/" + name).c_str(), [tree](benchmark::State &state) { search(state, tree); })
            ->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
        benchmark::RegisterBenchmark(("rg/" + name).c_str(), [tree](benchmark::State &state) { ripgrep(state, tree, {}); })
            ->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
        benchmark::RegisterBenchmark(("rg-j1/" + name).c_str(),
                                     [tree](benchmark::State &state) { ripgrep(state, tree, {QStringLiteral("-j1")}); })
            ->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
    }
}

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

BENCHMARK(paletteFilter)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerTrees();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
