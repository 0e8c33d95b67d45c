// links: quelbo_foundation
// The dirty test runs on every keystroke: for a multi-megabyte document it
// must cost one comparison, not a normalisation of both texts; and when the
// editor says where it changed the text, about the size of the edit (the
// edited document is the reference: the same test compared whole).
#include "apps/quelbo/foundation/QuelboDocumentDirtyTracker.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

QString document(int megabytes)
{
    const QString line = QStringLiteral("def f(x):  # caf\u00e9\n    return x * 2\n");
    QString text;
    text.reserve(megabytes * 1024 * 1024);
    while (text.size() < megabytes * 1024 * 1024)
        text += line;
    return text;
}

void BM_UnchangedDocument(benchmark::State &state)
{
    QuelboDocumentDirtyTracker tracker;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/p/big.py"));
    const QString text = document(int(state.range(0)));
    tracker.recordPersistedContents(text, file);
    QString typed = text; // a separate buffer, as the editor hands over
    typed.detach();
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.isDirty(typed, file));
}
BENCHMARK(BM_UnchangedDocument)->Arg(1)->Arg(8);

void BM_EditedDocument(benchmark::State &state)
{
    QuelboDocumentDirtyTracker tracker;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/p/big.py"));
    const QString text = document(int(state.range(0)));
    tracker.recordPersistedContents(text, file);
    QString typed = text + QLatin1Char('x');
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.isDirty(typed, file));
}
BENCHMARK(BM_EditedDocument)->Arg(1)->Arg(8);

void BM_EditedDocumentWithReportedChange(benchmark::State &state)
{
    QuelboDocumentDirtyTracker tracker;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/p/big.py"));
    const QString text = document(int(state.range(0)));
    tracker.recordPersistedContents(text, file);
    // Typing at the end, one character after another, each reported (at
    // the end, so that moving the text along costs the benchmark nothing).
    QString typed = text;
    typed.detach();
    qint64 revision = 1;
    tracker.isDirty(typed, file, QuelboDocumentTextChange{0, revision, 0, 0});
    for (auto _ : state) {
        const qsizetype position = typed.size();
        typed.append(QLatin1Char('x'));
        const QuelboDocumentTextChange change{revision, revision + 1, position, 0};
        ++revision;
        benchmark::DoNotOptimize(tracker.isDirty(typed, file, change));
    }
}
BENCHMARK(BM_EditedDocumentWithReportedChange)->Arg(1)->Arg(8);

} // namespace

BENCHMARK_MAIN();
