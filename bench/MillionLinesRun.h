#pragma once

// What the benchmarks of a 1,000,000-line run share: the printing script in
// a temporary project, a window model whose Helper is not there (so the run
// stays in the embedded interpreter) with the script as its active run
// configuration, the process's resident size, the reference (python3.11 on
// the same script, its output to /dev/null, registered as
// BM_MillionLines_Python) and the program's start.
#include "EmbeddedBenchmarkMain.h"
#include "PythonSubprocess.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace MillionLinesRun {

inline const char *script = "for i in range(1000000):\n    print('line', i)\n";
inline const QString lastLine = QStringLiteral("line 999999");

inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong() * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// A temporary home with the project folder and its lines.py.
struct Project {
    TempHome home;
    QString path = home.path() + QStringLiteral("/project");
    QString scriptPath = path + QStringLiteral("/lines.py");

    bool create()
    {
        QuelboAppFolders::setupAppSupportFolders();
        QDir().mkpath(path);
        QFile file(scriptPath);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        return file.write(script) > 0;
    }
};

// A client whose Helper is not there: the run stays embedded.
inline QuelboHelperClient &offlineClient(const Project &project)
{
    static auto *client = new QuelboHelperClient(std::make_shared<QuelboHelperSocketTransport>([&project] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = project.home.path() + QStringLiteral("/no-helper");
        endpoint.startOnDemand = false;
        return endpoint;
    }));
    return *client;
}

// A window model of the project whose active run configuration runs lines.py.
struct Window {
    QuelboSettingsStore defaults;
    QuelboWorkspaceRegistry registry;
    std::unique_ptr<QuelboWorkspaceSession> session;
    QuelboWorkspaceModel *model = nullptr;

    explicit Window(const Project &project)
        : defaults(project.home.path() + QStringLiteral("/defaults.json"))
    {
        QuelboWorkspaceSession::Services services;
        services.model.helperClient = &offlineClient(project);
        services.model.defaults = &defaults;
        services.registry = &registry;
        session = std::make_unique<QuelboWorkspaceSession>(QUrl::fromLocalFile(project.path), services);
        model = &session->model();
        QuelboRunConfiguration lines;
        lines.id = QStringLiteral("lines");
        lines.name = QStringLiteral("Lines");
        lines.scriptRelativePath = QStringLiteral("lines.py");
        workspaceParts(*model).project.projectStore().setRunConfigurations({lines}, QStringLiteral("lines"));
        workspaceParts(*model).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(false);
    }
};

// The project of the program's benchmarks, made by run() before them.
inline Project *&project()
{
    static Project *made = nullptr;
    return made;
}

inline void BM_MillionLines_Python(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(PythonSubprocess::run(project()->scriptPath));
}
BENCHMARK(BM_MillionLines_Python)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Called from main() once the application object exists: makes the project,
// runs the benchmarks and removes the project again.
inline int run(int argc, char **argv)
{
    return runEmbeddedBenchmarks(
        argc, argv,
        [] {
            project() = new Project();
            return project()->create();
        },
        [] { delete project(); });
}

} // namespace MillionLinesRun
