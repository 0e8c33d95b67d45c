// links: quelbo_workspace_run quelbo_test_support
// A run of a program printing 1,000,000 lines through a project window's
// model (runtime capture, output appended to the model as it arrives, the
// finished transcript and its lazily cut lines), from the call until the
// model holds the complete output, next to `/usr/bin/python3.11 script.py >
// /dev/null` in the same run. Goal: within 2x of the reference. The model's
// memory at the end is reported as counters: the transcript's size (it keeps
// the runtime's cap, the last 4 Mi characters) and the process's
// resident-size growth over the run.
#include "apps/quelbo/foundation/KelUrlUtility.h"
#include "apps/quelbo/runtime/VYNExe.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/run/QuelboNativeWorkspaceExecution.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/platform/QuelboUserDefaults.h"
#include "support/TempHome.h"

#include "PythonSubprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <unistd.h>

namespace {

const char *kLines = "for i in range(1000000):\n    print('line', i)\n";

TempHome *home = nullptr;
QString projectPath;

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong() * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// A client whose Helper is not there: the run stays embedded.
QuelboExternalHelperClient &offlineClient()
{
    static auto *client = new QuelboExternalHelperClient(std::make_shared<QuelboHelperXPCTransport>([] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = home->path() + QStringLiteral("/no-helper");
        endpoint.startOnDemand = false;
        return endpoint;
    }));
    return *client;
}

void BM_MillionLines_ThroughTheModel(benchmark::State &state)
{
    QuelboUserDefaults defaults(home->path() + QStringLiteral("/defaults.json"));
    QuelboWorkspaceRegistry registry;
    QuelboNativeWorkspaceModel::Services services;
    services.helperClient = &offlineClient();
    services.defaults = &defaults;
    services.registry = &registry;
    QuelboNativeWorkspaceModel model(QUrl::fromLocalFile(projectPath), services);
    auto &execution = QuelboNativeWorkspaceExecution::attach(model);
    QuelboRunConfiguration lines;
    lines.id = QStringLiteral("lines");
    lines.name = QStringLiteral("Lines");
    lines.scriptRelativePath = QStringLiteral("lines.py");
    model.projectStore().setRunConfigurations({lines}, QStringLiteral("lines"));
    model.setUsesCurrentSelectedFileRunConfiguration(false);

    double growth = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        const auto start = std::chrono::steady_clock::now();
        execution.runActiveConfiguration();
        while (model.run().isRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        growth = residentMegabytes() - before;
        // The transcript keeps the runtime's cap, so its end is what must be there.
        if (!model.run().output.endsWith(QStringLiteral("line 999999\n")))
            state.SkipWithError("the output is not complete");
    }
    state.counters["transcript_MB"] = double(model.run().output.size() * 2) / (1024.0 * 1024.0);
    state.counters["rss_growth_MB"] = growth;
    state.counters["lines_cut"] = double(model.run().runSegments.segments().size());
}
BENCHMARK(BM_MillionLines_ThroughTheModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The runtime's share: the same script through the runner alone.
void BM_MillionLines_RuntimeOnly(benchmark::State &state)
{
    const QString script = projectPath + QStringLiteral("/lines.py");
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString code = QString::fromUtf8(file.readAll());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto future = VYNExe::shared().vyn_execute_script(code, QStringLiteral("lines.py"), std::nullopt, true,
                                                          VYNExeProjectContext{}, [](const QString &) {}, {});
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_MillionLines_RuntimeOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MillionLines_Python(benchmark::State &state)
{
    const QString script = projectPath + QStringLiteral("/lines.py");
    for (auto _ : state)
        state.SetIterationTime(PythonSubprocess::run(script));
}
BENCHMARK(BM_MillionLines_Python)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quelbo"));
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QCoreApplication::applicationDirPath().toUtf8() + "/../share/quelbo");
    PythonSubprocess::captureBaselineEnvironment();
    home = new TempHome();
    KelUrlUtility::setupAppSupportFolders();
    projectPath = home->path() + QStringLiteral("/project");
    QDir().mkpath(projectPath);
    QFile script(projectPath + QStringLiteral("/lines.py"));
    if (!script.open(QIODevice::WriteOnly))
        return 1;
    script.write(kLines);
    script.close();
    VYNExe::shared().initializePython();
    if (!VYNExe::shared().isInitialized())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    // The interpreter is never finalised; leave without running its teardown.
    std::_Exit(0);
}
