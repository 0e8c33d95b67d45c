// links: quelbo_vcs_views quelbo_workspace_session quelbo_workspace_model quelbo_test_support Qt6::Test
// A 10,000-line Python file committed, then edited in the working tree (one
// line in seven rewritten, a block inserted, a block removed), and a
// 7,603-line one with every line rewritten (`sed 's/$/  # x/'`), through the
// real quelbo-helper of the build tree: from asking for the file's
// working-tree diff until the side-by-side view of it is painted (manual
// time, counter median_ms), next to `git diff` of the same file to a pipe
// (`git diff | cat`) in the same run, which it must stay within three times
// of. A 1 ms probe timer measures the longest time the event loop went
// without turning (counter longest_block_ms). Run from build/bench/.
#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiffState.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffView.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "EventLoopBlocks.h"
#include "VcsBench.h"

#include <QApplication>
#include <QFile>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

constexpr int lineCount = 10'000;

QByteArray sourceText(bool edited)
{
    QByteArray text;
    for (int k = 0; k < lineCount; ++k) {
        if (edited && k >= 4000 && k < 4100)
            continue; // a block removed
        if (edited && k == 6000)
            for (int extra = 0; extra < 100; ++extra)
                text += "    inserted_" + QByteArray::number(extra) + " = compute(" + QByteArray::number(extra) + ")\n";
        if (k % 25 == 0)
            text += "def function_" + QByteArray::number(k) + "(value):\n";
        else if (edited && k % 7 == 0)
            text += "    value = transform(value, " + QByteArray::number(k * 3) + ")  # rewritten\n";
        else
            text += "    value = value + " + QByteArray::number(k) + "\n";
    }
    return text;
}

constexpr int rewrittenLineCount = 7'603;

// Functions with blank lines between them, every line of them changed at its
// end in the working tree.
QByteArray rewrittenText(bool edited)
{
    QByteArray text;
    for (int k = 0; k < rewrittenLineCount; ++k) {
        QByteArray line;
        if (k % 9 == 0)
            line = "def step_" + QByteArray::number(k) + "(state):";
        else if (k % 9 == 8)
            line = "";
        else
            line = "    state = advance(state, " + QByteArray::number(k) + ")";
        text += line + (edited ? "  # x\n" : "\n");
    }
    return text;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Rig {
    QString folder;
    VcsBench::HelperRig helper{[this](const QString &home) {
        folder = home + QStringLiteral("/diff");
        return VcsBench::makeRepository(folder) && write(folder + QStringLiteral("/big.py"), sourceText(false))
               && write(folder + QStringLiteral("/rewritten.py"), rewrittenText(false))
               && VcsBench::runGit(folder, {QStringLiteral("add"), QStringLiteral("big.py"), QStringLiteral("rewritten.py")})
               && VcsBench::runGit(folder, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("big")})
               && write(folder + QStringLiteral("/big.py"), sourceText(true))
               && write(folder + QStringLiteral("/rewritten.py"), rewrittenText(true));
    }};
};

Rig &rig()
{
    static Rig instance;
    return instance;
}

void paintedDiff(benchmark::State &state, const QString &name)
{
    if (!rig().helper.ready) {
        state.SkipWithError("no repository or no Helper");
        return;
    }
    auto session = rig().helper.open(rig().folder);
    QuelboWorkspaceModel &model = session->model();
    QuelboGitWorkingTreeController &workingTree = session->services().workingTree();
    const QUrl file = QUrl::fromLocalFile(rig().folder + QLatin1Char('/') + name);
    const auto change = workingTree.gitChange(file);
    if (!change) {
        state.SkipWithError("the file is not listed as changed");
        return;
    }
    const QuelboChromeColors ink = QuelboChromeColors::current(nullptr);
    std::vector<double> times;
    double longest = 0;
    for (auto _ : state) {
        workspaceParts(model).gitModel.hideComparisons();
        std::unique_ptr<QuelboGitWorkingTreeDiffView> view;
        QElapsedTimer clock;
        clock.start();
        longest = std::max(longest, longestBlockUntil([&] { workingTree.showWorkingTreeDiff(*change); }, [&] {
            const auto *diff = model.git().gitWorkingTreeDiffState.as<QuelboGitWorkingTreeDiff>();
            if (!diff)
                return false;
            view = std::make_unique<QuelboGitWorkingTreeDiffView>(model.git().gitWorkingTreeDiffState, ink, [] {},
                                                                  QuelboGitWorkingTreeDiffView::Titles{QStringLiteral("Working Tree Diff"),
                                                                                                       QStringLiteral("HEAD"),
                                                                                                       QStringLiteral("Working Tree")},
                                                                  true);
            view->resize(1200, 800);
            view->show();
            view->repaint();
            return true;
        }));
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1e3);
        const auto *diff = model.git().gitWorkingTreeDiffState.as<QuelboGitWorkingTreeDiff>();
        if (!diff || diff->addedLines == 0) {
            state.SkipWithError("no diff was shown");
            break;
        }
        state.counters["rows"] = double(diff->rows.size());
    }
    state.counters["median_ms"] = VcsBench::median(times);
    state.counters["longest_block_ms"] = longest;
}
void BM_WorkingTreeDiff_TenThousandLines(benchmark::State &state)
{
    paintedDiff(state, QStringLiteral("big.py"));
}
BENCHMARK(BM_WorkingTreeDiff_TenThousandLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Every line changed: the rows pair each old line with its new form.
void BM_WorkingTreeDiff_EveryLineRewritten(benchmark::State &state)
{
    paintedDiff(state, QStringLiteral("rewritten.py"));
}
BENCHMARK(BM_WorkingTreeDiff_EveryLineRewritten)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Of the time above: building the side-by-side rows alone.
void BM_DiffRowsOfTenThousandLines(benchmark::State &state)
{
    const QString original = QString::fromUtf8(sourceText(false));
    const QString working = QString::fromUtf8(sourceText(true));
    for (auto _ : state)
        benchmark::DoNotOptimize(QuelboGitWorkingTreeDiff(QUrl(), QStringLiteral("big.py"), QStringLiteral("big.py"), original, working));
}
BENCHMARK(BM_DiffRowsOfTenThousandLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DiffRowsOfEveryLineRewritten(benchmark::State &state)
{
    const QString original = QString::fromUtf8(rewrittenText(false));
    const QString working = QString::fromUtf8(rewrittenText(true));
    for (auto _ : state)
        benchmark::DoNotOptimize(QuelboGitWorkingTreeDiff(QUrl(), QStringLiteral("rewritten.py"), QStringLiteral("rewritten.py"), original, working));
}
BENCHMARK(BM_DiffRowsOfEveryLineRewritten)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: git's own diff of the file, read through a pipe.
void BM_ReferenceGitDiffThroughCat(benchmark::State &state)
{
    if (!rig().helper.ready) {
        state.SkipWithError("no repository");
        return;
    }
    VcsBench::referenceThroughPipe(state, rig().folder, QStringLiteral("git diff -- big.py | cat"));
}
BENCHMARK(BM_ReferenceGitDiffThroughCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReferenceGitDiffOfEveryLineRewritten(benchmark::State &state)
{
    if (!rig().helper.ready) {
        state.SkipWithError("no repository");
        return;
    }
    VcsBench::referenceThroughPipe(state, rig().folder, QStringLiteral("git diff -- rewritten.py | cat"));
}
BENCHMARK(BM_ReferenceGitDiffOfEveryLineRewritten)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QuelboApplicationThreadPool threadPool;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
