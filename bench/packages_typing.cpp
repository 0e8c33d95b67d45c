// links: quelbo_environment_packages quelbo_workspace_session quelbo_workspace_model quelbo_test_support Qt6::Test
// The packages surface listing 5,000 installed packages (a shown window):
// each letter typed into its search field, from the key until the surface
// has handled everything it caused and painted, must stay under 16 ms (one
// frame); the time is the mean letter of the word, the counter the slowest
// letter of all. Next to it the floor: a bare line edit over a bare QListView of
// a QStringListModel of the same 5,000 names, typed into alike. Run from
// build/bench/.
#include "BenchmarkMain.h"
#include "apps/quelbo/environment/packages/QuelboPackagesSurface.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include "ProjectWithoutHelper.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int packageCount = 5000;
const QString typed = QStringLiteral("requests-oauthlib");

QList<QuelboHelperWire::PythonPackage> packages()
{
    QList<QuelboHelperWire::PythonPackage> list;
    list.reserve(packageCount);
    for (int i = 0; i < packageCount; ++i)
        list.append({QStringLiteral("package-%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("1.%1").arg(i % 10),
                     QStringLiteral("1.%1").arg(i % 10 + (i % 7 == 0 ? 1 : 0))});
    return list;
}

using Project = ProjectWithoutHelper;

struct Typed {
    double meanSeconds = 0;
    double slowestMilliseconds = 0;
};

// Types the text one letter at a time; each letter is timed until its
// events are handled and the window is painted.
Typed typeInto(QLineEdit *field, QWidget *window)
{
    double slowest = 0, total = 0;
    field->clear();
    QApplication::processEvents();
    for (const QChar letter : typed) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(field, letter.toLatin1());
        QApplication::processEvents();
        window->repaint();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        slowest = std::max(slowest, seconds * 1e3);
        total += seconds;
    }
    return {total / double(typed.size()), slowest};
}

void BM_PackagesSurface_TypingOverFiveThousandPackages(benchmark::State &state)
{
    Project project;
    QuelboHelperStatusModel &helper = project.session->parts().helperStatus;
    helper.setPackages(packages());
    QuelboPackagesSurface surface({project.session->services().packages(), helper, project.session->model().projectURL()});
    surface.setSelectedTab(QuelboPackagesTab::installed);
    surface.resize(1000, 420);
    surface.show();
    QApplication::processEvents();
    if (surface.shownList() != surface.installedList() || surface.installedList()->model()->rowCount() != packageCount) {
        state.SkipWithError("the 5,000 packages are not listed");
        return;
    }
    typeInto(surface.searchField(), &surface); // fonts and glyphs come in once, not per letter
    double slowest = 0;
    for (auto _ : state) {
        const Typed typing = typeInto(surface.searchField(), &surface);
        state.SetIterationTime(typing.meanSeconds);
        slowest = std::max(slowest, typing.slowestMilliseconds);
    }
    state.counters["slowest_letter_ms"] = slowest;
}
BENCHMARK(BM_PackagesSurface_TypingOverFiveThousandPackages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The floor: a bare line edit over a bare list of the same names.
void BM_ReferenceBareFieldOverBareList(benchmark::State &state)
{
    QStringList names;
    for (const auto &package : packages())
        names << package.name;
    QStringListModel strings(names);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *list = new QListView(&window);
    list->setModel(&strings);
    column->addWidget(field);
    column->addWidget(list, 1);
    window.resize(1000, 420);
    window.show();
    QApplication::processEvents();
    typeInto(field, &window);
    double slowest = 0;
    for (auto _ : state) {
        const Typed typing = typeInto(field, &window);
        state.SetIterationTime(typing.meanSeconds);
        slowest = std::max(slowest, typing.slowestMilliseconds);
    }
    state.counters["slowest_letter_ms"] = slowest;
}
BENCHMARK(BM_ReferenceBareFieldOverBareList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return runBenchmarks<QApplication>(argc, argv); }
