// links: quelbo_workspace_run quelbo_workspace_session quelbo_test_support Qt6::Network
// Offline, how long Project Settings waits before it shows: from the
// settings being asked for until the snapshot it shows is there (what the
// dialog's showing starts and waits on), through the real stand-in Helper.
// Two projects in the same run: one without a .venv (the reference) and one
// with a .venv whose package index is a server on 127.0.0.1 that takes the
// connection and never answers. Goal: the .venv project under 0.5 s, the
// outdated check (which asks the index) never on the way. Run from
// build/bench/.
#include "apps/helper/StandInHelper.cpp"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Takes every connection and never answers, as an index behind a dead
// network link does.
class SilentIndex {
public:
    SilentIndex()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                held_.append(socket);
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/simple").arg(server_.serverPort()); }

private:
    QTcpServer server_;
    QList<QTcpSocket *> held_;
};

struct Setup {
    SilentIndex index;
    StandInHelper helper;
    QuelboSettingsStore defaults{helper.home.path() + QStringLiteral("/defaults.json")};
    QuelboWorkspaceRegistry registry;
    std::unique_ptr<QuelboHelperClient> client;
    QString withoutVenv = helper.home.path() + QStringLiteral("/plain");
    QString withVenv = helper.home.path() + QStringLiteral("/with-venv");
    bool ready = false;

    Setup()
    {
        QuelboSettingsStore::standard().reload();
        QuelboAppFolders::setupAppSupportFolders();
        QDir().mkpath(helper.home.path() + QStringLiteral("/Bookmark"));
        QuelboFolderBookmarks::shared().loadArchive(QUrl::fromLocalFile(helper.home.path() + QStringLiteral("/Bookmark")));
        QDir().mkpath(withoutVenv);
        QDir().mkpath(withVenv);
        for (const QString &folder : {withoutVenv, withVenv}) {
            QFile requirements(folder + QStringLiteral("/requirements.txt"));
            if (requirements.open(QIODevice::WriteOnly))
                requirements.write("requests\n");
        }
        if (QProcess::execute(QStringLiteral("/usr/bin/python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), withVenv + QStringLiteral("/.venv")}) != 0)
            return;
        QuelboProjectTrust::trust(withVenv);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PIP_INDEX_URL"), index.url());
        environment.remove(QStringLiteral("PIP_FIND_LINKS"));
        helper.process().setProcessEnvironment(environment);
        if (!helper.start())
            return;
        client = helper.makeOwnClient();
        ready = true;
    }
};

Setup &setup()
{
    static auto *made = new Setup(); // lives as long as the program: requests may be in flight at its end
    return *made;
}

template <class F>
bool spinUntil(F condition, int milliseconds = 120000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return condition();
}

void opensSettings(benchmark::State &state, const QString &folder)
{
    Setup &s = setup();
    if (!s.ready) {
        state.SkipWithError("the Helper or the .venv could not be set up");
        return;
    }
    QuelboWorkspaceSession::Services services;
    services.model.helperClient = s.client.get();
    services.model.defaults = &s.defaults;
    services.registry = &s.registry;
    QuelboWorkspaceSession session(QUrl::fromLocalFile(folder), services);
    QuelboWorkspaceModel &model = session.model();
    if (!spinUntil([&] { return model.helper().helperStatusChecked && model.helper().projectNeedSnapshot.has_value(); })) {
        state.SkipWithError("the window never had its first snapshot");
        return;
    }
    for (auto _ : state) {
        workspaceParts(model).projectSettingsModel.dismissProjectSettings();
        workspaceParts(model).helperStatus.setSettingsSnapshot(std::nullopt);
        const auto start = std::chrono::steady_clock::now();
        // What the dialog does when it shows: ask, then wait for the snapshot.
        workspaceParts(model).projectSettingsModel.presentProjectSettings(QuelboProjectSettingsSection::interpreter);
        session.execution().refreshPackages();
        if (!spinUntil([&] { return model.helper().projectSettingsSnapshot.has_value(); })) {
            state.SkipWithError("the settings never had their snapshot");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    workspaceParts(model).projectSettingsModel.dismissProjectSettings();
}

void BM_ProjectSettings_WithoutVenv(benchmark::State &state) { opensSettings(state, setup().withoutVenv); }
BENCHMARK(BM_ProjectSettings_WithoutVenv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProjectSettings_WithVenvOffline(benchmark::State &state) { opensSettings(state, setup().withVenv); }
BENCHMARK(BM_ProjectSettings_WithVenvOffline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QuelboApplicationThreadPool threadPool; // the snapshot is built on it
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
