// links: quelbo_editor_core
// Syntax highlighting of the native editor next to Pygments, the reference,
// on the same 10,000-line Python file in the same run; and the cost of
// recolouring one visible screen after a keystroke in a 50,000-line file
// (above the whole-text limit only the lines on screen are recoloured).
//
// Pygments is timed two ways: the command-line tool as a user runs it
// (interpreter start included) and its lexer alone inside one interpreter,
// which is the stricter comparison.
#include "apps/quelbo/editor/core/QuelboFolding.h"
#include "apps/quelbo/editor/core/QuelboOutlineSymbol.h"
#include "apps/quelbo/editor/core/QuelboPythonHighlighter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const char *const sampleBlock = R"PY(import os
from dataclasses import dataclass, field


@dataclass
class Record:
    """A stored record with a name and some values."""
    name: str
    values: list[int] = field(default_factory=list)

    def total(self, scale: float = 1.5) -> float:
        # Sum the values, scaled; 0x1F and 1e-3 are just numbers.
        result = sum(v * scale for v in self.values if v > 0)
        return round(result + 0x1F * 1e-3, 2)

    async def fetch(self, url, timeout=30):
        path = f"{url}/records/{self.name}?limit=10"
        text = r'raw \d+ string' + b'bytes'.decode()
        return await self._get(path, timeout) or None


def main(argv=None):
    records = [Record(str(i), list(range(i % 7))) for i in range(100)]
    for record in records:
        if record.total() > 10 and not record.name.startswith('#'):
            print(record.name, record.total(), sep="\t")
    return 0
)PY";

QString pythonText(int lines)
{
    const QStringList block = QString::fromUtf8(sampleBlock).split(u'\n');
    QStringList out;
    while (out.size() < lines)
        out.append(block[out.size() % block.size()]);
    return out.join(u'\n') + u'\n';
}

struct SampleFile
{
    QTemporaryDir dir;
    QString path;
    QString text;
};

const SampleFile &sample10k()
{
    static SampleFile file = [] {
        SampleFile f;
        f.text = pythonText(10000);
        f.path = f.dir.path() + "/sample.py";
        QFile out(f.path);
        if (out.open(QIODevice::WriteOnly))
            out.write(f.text.toUtf8());
        return f;
    }();
    return file;
}

void BM_QuelboHighlight10kLines(benchmark::State &state)
{
    const QString &text = sample10k().text;
    qsizetype spans = 0;
    for (auto _ : state) {
        spans = 0;
        QuelboPythonHighlighter::enumerateHighlights(QuelboEditorLanguage::python, text, {0, text.size()},
                                                           [&](QuelboSyntaxRole, QuelboTextRange) { ++spans; });
        benchmark::DoNotOptimize(spans);
    }
    state.counters["spans"] = double(spans);
}
BENCHMARK(BM_QuelboHighlight10kLines)->Unit(benchmark::kMillisecond);

void BM_PygmentsCommandLine10kLines(benchmark::State &state)
{
    const QString &path = sample10k().path;
    for (auto _ : state) {
        QProcess process;
        process.start("/usr/bin/python3", {"-m", "pygments", "-l", "python", "-f", "null", "-o", "/dev/null", path});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("python3 -m pygments failed (is python3-pygments installed?)");
            return;
        }
    }
}
BENCHMARK(BM_PygmentsCommandLine10kLines)->Unit(benchmark::kMillisecond);

// The lexer alone: one interpreter lexes the file and reports its own time.
void BM_PygmentsLexerOnly10kLines(benchmark::State &state)
{
    const QString &path = sample10k().path;
    const QString script = "import sys, time\n"
                           "from pygments.lexers import PythonLexer\n"
                           "text = open(sys.argv[1], encoding='utf-8').read()\n"
                           "lexer = PythonLexer()\n"
                           "start = time.perf_counter()\n"
                           "count = sum(1 for _ in lexer.get_tokens(text))\n"
                           "print(time.perf_counter() - start)\n";
    for (auto _ : state) {
        QProcess process;
        process.start("/usr/bin/python3", {"-c", script, path});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("pygments lexer failed (is python3-pygments installed?)");
            return;
        }
        state.SetIterationTime(QString::fromUtf8(process.readAllStandardOutput()).trimmed().toDouble());
    }
}
BENCHMARK(BM_PygmentsLexerOnly10kLines)->UseManualTime()->Unit(benchmark::kMillisecond);

// Texts up to the whole-text limit get their folds and outline on the main
// thread after edits; these show what that costs for the same file.
void BM_FoldRegions10kLines(benchmark::State &state)
{
    const QString &text = sample10k().text;
    qsizetype regions = 0;
    for (auto _ : state) {
        regions = QuelboFolding::regions(QuelboEditorLanguage::python, text).size();
        benchmark::DoNotOptimize(regions);
    }
    state.counters["regions"] = double(regions);
}
BENCHMARK(BM_FoldRegions10kLines)->Unit(benchmark::kMillisecond);

void BM_Outline10kLines(benchmark::State &state)
{
    const QString &text = sample10k().text;
    qsizetype symbols = 0;
    for (auto _ : state) {
        symbols = QuelboOutlineSymbol::symbols(text, QuelboEditorLanguage::python).size();
        benchmark::DoNotOptimize(symbols);
    }
    state.counters["symbols"] = double(symbols);
}
BENCHMARK(BM_Outline10kLines)->Unit(benchmark::kMillisecond);

// One keystroke in a 50,000-line file, then the spans of the screen around
// the caret (60 lines) are recomputed, as the editor does above the limit.
void BM_KeystrokeThenVisibleScreen50kLines(benchmark::State &state)
{
    QString text = pythonText(50000);
    const qsizetype lineLength = text.size() / 50000;
    const qsizetype caret = text.indexOf(u'\n', text.size() / 2) + 1;
    bool inserted = false;
    qsizetype spans = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (inserted)
            text.remove(caret, 1);
        else
            text.insert(caret, u'x');
        inserted = !inserted;
        state.ResumeTiming();
        const QuelboTextRange visible{caret - 30 * lineLength, 60 * lineLength};
        const QuelboTextRange range = QuelboPythonHighlighter::rangeToHighlight(text, visible);
        spans = 0;
        QuelboPythonHighlighter::enumerateHighlights(QuelboEditorLanguage::python, text, range,
                                                           [&](QuelboSyntaxRole, QuelboTextRange) { ++spans; });
        benchmark::DoNotOptimize(spans);
    }
    state.counters["spans"] = double(spans);
    state.counters["textUnits"] = double(text.size());
}
BENCHMARK(BM_KeystrokeThenVisibleScreen50kLines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
