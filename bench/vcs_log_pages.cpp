// links: quelbo_vcs_views quelbo_workspace_session quelbo_workspace_model quelbo_test_support Qt6::Test
// A repository of 10,000 commits and a working tree of 5,000 changed files,
// through the real quelbo-helper of the build tree (a shown window):
//  - the Git log surface: from coming into view until the reload it starts
//    has answered and its first page is painted (manual time), next to
//    `git log --format=... -n 100` of the same repository run in the same
//    program; then End pressed in the list, until its last commit (the
//    first of the history) is the current row, chosen and painted
//    (counter end_ms, the median, next to the median of `git log --oneline
//    | cat` of the same repository, which it must stay within twice of);
//  - the commit panel: opened on the 5,000 changed files (counter open_ms,
//    until the list is painted); then, as after every save or Git
//    operation, a status reload until the list is painted again (manual
//    time), next to `git status --porcelain -z --untracked-files=all` of the
//    same tree; then a scroll to the end of the list.
// While each runs a 1 ms probe timer measures the longest time the event loop
// went without turning (counters *_longest_block_ms). Run from build/bench/.
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/vcs/views/QuelboCommitPanelRegistration.h"
#include "apps/quelbo/vcs/views/QuelboGitLogSurfaceRegistration.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "support/TempHome.h"

#include "EventLoopBlocks.h"
#include "VcsBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>
#include <unistd.h>

namespace {

constexpr int commitCount = 10'000;
constexpr int changedFileCount = 5'000;
const QString historyFormat = QStringLiteral("--format=%H%x00%h%x00%an%x00%aI%x00%s%x00");

using VcsBench::makeRepository;
using VcsBench::median;
using VcsBench::referenceGit;
using VcsBench::runGit;

// 10,000 commits, each rewriting one of fifty modules, written by
// `git fast-import` in one go; the working tree is then checked out.
bool makeLongHistory(const QString &folder)
{
    QByteArray stream;
    for (int k = 1; k <= commitCount; ++k) {
        const QByteArray message = "Change module " + QByteArray::number(k % 50) + " for step " + QByteArray::number(k) + '\n';
        const QByteArray content = "value = " + QByteArray::number(k) + '\n';
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(k) + '\n';
        stream += "author Dev <dev@example.com> " + QByteArray::number(1'700'000'000 + k * 60) + " +0000\n";
        stream += "committer Dev <dev@example.com> " + QByteArray::number(1'700'000'000 + k * 60) + " +0000\n";
        stream += "data " + QByteArray::number(message.size()) + '\n' + message;
        if (k > 1)
            stream += "from :" + QByteArray::number(k - 1) + '\n';
        stream += "M 100644 inline src/module_" + QByteArray::number(k % 50) + ".py\n";
        stream += "data " + QByteArray::number(content.size()) + '\n' + content + '\n';
    }
    return makeRepository(folder) && runGit(folder, {QStringLiteral("fast-import"), QStringLiteral("--quiet")}, stream)
           && runGit(folder, {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard")});
}

// One committed file and 5,000 new ones in twenty folders.
bool makeWideChange(const QString &folder)
{
    if (!makeRepository(folder))
        return false;
    QFile readme(folder + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::WriteOnly) || readme.write("# wide\n") <= 0)
        return false;
    readme.close();
    if (!runGit(folder, {QStringLiteral("add"), QStringLiteral("-A")})
        || !runGit(folder, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("initial")}))
        return false;
    for (int k = 0; k < changedFileCount; ++k) {
        const QString sub = folder + QStringLiteral("/package_%1").arg(k % 20);
        QDir().mkpath(sub);
        QFile file(sub + QStringLiteral("/module_%1.py").arg(k));
        if (!file.open(QIODevice::WriteOnly) || file.write("value = 1\n") <= 0)
            return false;
    }
    return true;
}

// The two repositories beside the Helper.
struct Rig {
    QString history;
    QString wide;
    VcsBench::HelperRig helper{[this](const QString &home) {
        history = home + QStringLiteral("/history");
        wide = home + QStringLiteral("/wide");
        return makeLongHistory(history) && makeWideChange(wide);
    }};
    bool ready() const { return helper.ready; }
    std::unique_ptr<QuelboWorkspaceSession> open(const QString &folder) { return helper.open(folder); }
};

Rig &rig()
{
    static Rig instance;
    return instance;
}

// Scrolls the list to its end one page at a time, each page painted before
// the next, turning the event loop so that older pages come in as the end
// nears; the longest block over the whole way.
double scrollToEnd(QListView &list, const std::function<bool()> &complete)
{
    QScrollBar *bar = list.verticalScrollBar();
    double longest = 0;
    QElapsedTimer stall;
    stall.start();
    while (!(complete() && bar->value() >= bar->maximum())) {
        const int before = bar->value();
        longest = std::max(longest, longestBlockUntil([bar] { bar->setValue(bar->value() + bar->pageStep()); }, [] { return true; }));
        list.viewport()->repaint();
        if (bar->value() != before)
            stall.restart();
        else if (stall.elapsed() > 60000)
            return -1; // the end never came
        else
            longest = std::max(longest, longestBlockUntil([] {}, [] { return true; }, false));
    }
    return longest;
}

void BM_GitLogSurface_FirstPageOfTenThousandCommits(benchmark::State &state)
{
    if (!rig().ready()) {
        state.SkipWithError("no repository or no Helper");
        return;
    }
    double open = 0, scroll = 0;
    std::vector<double> endTimes;
    for (auto _ : state) {
        auto session = rig().open(rig().history);
        QuelboGitController &git = session->services().git();
        auto surface = std::make_unique<QuelboGitLogSurface>(gitLogSurfaceModels(*session));
        surface->resize(1000, 320);
        // The reload the surface starts as it comes into view answers with
        // the controller's next change.
        bool answered = false;
        QObject::connect(&git, &QuelboGitController::changed, surface.get(), [&] { answered = true; });
        QElapsedTimer clock;
        clock.start();
        QuelboThemedListView *list = surface->commitList();
        open = std::max(open, longestBlockUntil([&] { surface->show(); }, [&] {
            if (!answered || list->model()->rowCount() < 100)
                return false;
            list->viewport()->repaint();
            return true;
        }));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

        clock.restart();
        list->setFocus();
        QElapsedTimer stall;
        stall.start();
        // The last row current, its commit (the first of the history) in
        // and chosen, and the list painted.
        const auto atTheFirstCommit = [&] {
            const auto &chosen = git.state().selectedGitCommit;
            return list->currentRow() == commitCount - 1 && chosen && chosen->subject == u"Change module 1 for step 1";
        };
        const double longest = longestBlockUntil([&] { QTest::keyClick(list, Qt::Key_End); }, [&] {
            if (!atTheFirstCommit() || stall.elapsed() > 60000)
                return stall.elapsed() > 60000;
            list->viewport()->repaint();
            return true;
        });
        if (!atTheFirstCommit()) {
            state.SkipWithError("the end of the history never showed");
            break;
        }
        endTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        scroll = std::max(scroll, longest);
    }
    state.counters["open_longest_block_ms"] = open;
    state.counters["end_ms"] = median(endTimes);
    state.counters["end_longest_block_ms"] = scroll;
}
BENCHMARK(BM_GitLogSurface_FirstPageOfTenThousandCommits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: the first page straight from git, as the Helper asks for it.
void BM_ReferenceGitLogFirstHundred(benchmark::State &state)
{
    if (!rig().ready()) {
        state.SkipWithError("no repository");
        return;
    }
    referenceGit(state, rig().history, {QStringLiteral("log"), QStringLiteral("-n"), QStringLiteral("100"), historyFormat});
}
BENCHMARK(BM_ReferenceGitLogFirstHundred)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Beside the way to the end: the whole history straight from git, through a pipe.
void BM_ReferenceGitLogOnelineThroughCat(benchmark::State &state)
{
    if (!rig().ready()) {
        state.SkipWithError("no repository");
        return;
    }
    VcsBench::referenceThroughPipe(state, rig().history, QStringLiteral("git log --oneline | cat"));
}
BENCHMARK(BM_ReferenceGitLogOnelineThroughCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CommitPanel_FiveThousandChangedFiles(benchmark::State &state)
{
    if (!rig().ready()) {
        state.SkipWithError("no repository or no Helper");
        return;
    }
    double open = 0, openTime = 0, load = 0, scroll = 0;
    for (auto _ : state) {
        auto session = rig().open(rig().wide);
        QuelboGitWorkingTreeController &workingTree = session->services().workingTree();
        if (workingTree.gitChanges().size() != changedFileCount) {
            state.SkipWithError("the change list is not the 5,000 files");
            break;
        }
        std::unique_ptr<QuelboCommitPanel> panel;
        QElapsedTimer clock;
        clock.start();
        open = std::max(open, longestBlockUntil([&] {
            panel = std::make_unique<QuelboCommitPanel>(commitPanelModels(*session));
            panel->resize(320, 700);
            panel->show();
        }, [&] {
            if (panel->changeList()->model()->rowCount() != changedFileCount || !panel->changeList()->isVisible())
                return false;
            panel->changeList()->viewport()->repaint();
            return true;
        }));
        openTime = std::max(openTime, double(clock.nsecsElapsed()) / 1e6);

        // The window reloads its status (as after a save or a Git
        // operation): the answer refills the list.
        clock.restart();
        bool answered = false;
        load = std::max(load, longestBlockUntil([&] {
            session->services().git().reloadGitStatus([&] { answered = true; });
        }, [&] {
            if (!answered || panel->changeList()->model()->rowCount() != changedFileCount)
                return false;
            panel->changeList()->viewport()->repaint();
            return true;
        }));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        const double longest = scrollToEnd(*panel->changeList(), [] { return true; });
        if (longest < 0) {
            state.SkipWithError("the end of the change list never showed");
            break;
        }
        scroll = std::max(scroll, longest);
    }
    state.counters["open_ms"] = openTime;
    state.counters["open_longest_block_ms"] = open;
    state.counters["load_longest_block_ms"] = load;
    state.counters["scroll_longest_block_ms"] = scroll;
}
BENCHMARK(BM_CommitPanel_FiveThousandChangedFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceGitStatusOfFiveThousandFiles(benchmark::State &state)
{
    if (!rig().ready()) {
        state.SkipWithError("no repository");
        return;
    }
    referenceGit(state, rig().wide,
                 {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"), QStringLiteral("--untracked-files=all")});
}
BENCHMARK(BM_ReferenceGitStatusOfFiveThousandFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The window's Git and project work runs on the application's pools.
    const QuelboApplicationThreadPool threadPool;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
