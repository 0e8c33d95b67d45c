// links: quelbo_vcs
// The two costs a user waits on in version control and history:
//  - building the side-by-side diff of two 20,000-line files with 1 % of the
//    lines changed (goal: under 50 ms), next to GNU diff over the same files;
//  - recording a 2 MB snapshot, as a save awaits it (goal: under 20 ms), next
//    to the least a save itself does: one atomic write of the same bytes.
#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiff.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <random>

namespace {

// Python-like source with the repetition real code has (blank lines, common
// statements), so equal lines recur far apart.
QStringList sourceLines(int count)
{
    std::mt19937 random(42);
    const QStringList common{"", "", "    return result", "    pass", "        continue", "    else:", "    self.value = value"};
    QStringList lines;
    for (int k = 0; k < count; ++k) {
        if (random() % 3 == 0)
            lines << common[random() % common.size()];
        else
            lines << QStringLiteral("    value_%1 = compute(%2, %3)  # step").arg(k).arg(random() % 100).arg(random() % 7);
    }
    return lines;
}

struct DiffFixture {
    QString original;
    QString working;
    QTemporaryDir dir;
    QString originalPath;
    QString workingPath;

    // 1 % of the lines changed: a third rewritten, a third removed, a third
    // inserted. With `recurring`, the new lines are ones the file already has
    // many times (blank lines, "pass"), the harder case for the search.
    explicit DiffFixture(bool recurring)
    {
        QStringList lines = sourceLines(20'000);
        original = lines.join('\n');
        std::mt19937 random(7);
        const QStringList common{"", "    pass", "    return result"};
        for (int k = 0; k < 200; ++k) {
            const int at = int(random() % lines.size());
            const QString fresh = recurring ? common[k % common.size()] : QStringLiteral("    changed_%1(%1)").arg(k);
            switch (k % 3) {
            case 0: lines[at] = fresh; break;
            case 1: lines.removeAt(at); break;
            default: lines.insert(at, fresh); break;
            }
        }
        working = lines.join('\n');
        originalPath = dir.filePath("original.py");
        workingPath = dir.filePath("working.py");
        for (const auto &[path, text] : {std::pair{originalPath, original}, std::pair{workingPath, working}}) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(text.toUtf8());
        }
    }
};

DiffFixture &diffFixture(bool recurring = false)
{
    static DiffFixture fresh(false);
    static DiffFixture repeated(true);
    return recurring ? repeated : fresh;
}

void BM_SideBySideDiff20kLines(benchmark::State &state)
{
    auto &f = diffFixture(state.range(0) != 0);
    const QUrl url = QUrl::fromLocalFile(f.workingPath);
    qint64 removed = 0, added = 0;
    for (auto _ : state) {
        QuelboGitWorkingTreeDiff diff(url, "working.py", "working.py", f.original, f.working);
        removed = diff.removedLines;
        added = diff.addedLines;
        benchmark::DoNotOptimize(diff);
    }
    state.counters["removed"] = double(removed);
    state.counters["added"] = double(added);
}
BENCHMARK(BM_SideBySideDiff20kLines)->ArgName("recurringLines")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The hard case: two unrelated 20,000-line texts drawn from 200 distinct lines
// (nothing to filter out, thousands of differences). Bounded, not a goal.
void BM_SideBySideDiffUnrelated20kLines(benchmark::State &state)
{
    std::mt19937 random(1);
    QStringList a, b;
    for (int k = 0; k < 20'000; ++k) {
        a << QString::number(random() % 200);
        b << QString::number(random() % 200);
    }
    const QString original = a.join('\n');
    const QString working = b.join('\n');
    for (auto _ : state)
        benchmark::DoNotOptimize(QuelboGitWorkingTreeDiff(QUrl(), "a", "a", original, working));
}
BENCHMARK(BM_SideBySideDiffUnrelated20kLines)->Unit(benchmark::kMillisecond);

// Reference: GNU diff over the same two files, process start included.
void BM_ReferenceGnuDiff20kLines(benchmark::State &state)
{
    auto &f = diffFixture(state.range(0) != 0);
    for (auto _ : state) {
        QProcess diff;
        diff.start("diff", {f.originalPath, f.workingPath});
        diff.waitForFinished();
        benchmark::DoNotOptimize(diff.readAllStandardOutput());
    }
}
BENCHMARK(BM_ReferenceGnuDiff20kLines)->ArgName("recurringLines")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

QString twoMegabytes(int variant)
{
    QString text = QStringLiteral("# version %1\n").arg(variant);
    const QString line = QStringLiteral("def handler_%1(request):  # r\u00e9ponse\n    return request\n");
    while (text.size() < 2'000'000)
        text += line.arg(text.size());
    return text;
}

// Each iteration saves a new version, as a user saving edits does (so the
// snapshot file is written and, past 50 versions, the oldest deleted). The
// first record of a store also walks the root (pruning), queued after it.
void BM_Record2MBSnapshot(benchmark::State &state)
{
    QTemporaryDir root;
    QuelboLocalHistoryStore store(QUrl::fromLocalFile(root.path()));
    const QUrl project = QUrl::fromLocalFile("/work/bench");
    const QUrl file = QUrl::fromLocalFile("/work/bench/big.py");
    const QString base = twoMegabytes(0);
    int version = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString text = base;
        text.replace(0, 12, QStringLiteral("# v%1").arg(++version, 9, 10, QLatin1Char('0')));
        state.ResumeTiming();
        auto future = store.record(text, file, project);
        future.waitForFinished();
        if (!future.result())
            state.SkipWithError("record failed");
    }
}
BENCHMARK(BM_Record2MBSnapshot)->Unit(benchmark::kMillisecond);

// Reference: one atomic UTF-8 write of the same text, what the save itself costs.
void BM_ReferenceAtomicWrite2MB(benchmark::State &state)
{
    QTemporaryDir dir;
    QList<QString> versions;
    for (int k = 0; k < 8; ++k)
        versions << twoMegabytes(k);
    int k = 0;
    for (auto _ : state) {
        QSaveFile file(dir.filePath("big.py"));
        file.open(QIODevice::WriteOnly);
        file.write(versions[k++ % versions.size()].toUtf8());
        file.commit();
    }
}
BENCHMARK(BM_ReferenceAtomicWrite2MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quelbo");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
