// The services surface photographed in a project window: Docker loaded
// through the stand-in Helper from a fake docker client, each resource's
// details, a container stopping, a linked cloud service, the right
// column, and the connecting, failure and not-installed states.
#include "apps/quelbo/environment/services/QuelboServicesSurface.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "tests/apps/helper/StandInHelper.h"
#include "tests/apps/quelbo/environment/services/FakeDockerClient.h"
#include "tests/support/ShotSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::shot;
using ShotSupport::waitFor;
using ShotSupport::write;

namespace {

// Searches all descendants of the window, since the surface sits somewhere inside its columns.
// Layout alone is not enough to choose: isVisible() also rules out a surface whose parent panel is
// hidden. The first match is returned still owned by the window, and nullptr means that none is on
// show, which the caller has to test before photographing it.
QuelboServicesSurface *surfaceIn(QWidget &window, QuelboToolSurfaceLayout layout)
{
    for (auto *surface : window.findChildren<QuelboServicesSurface *>())
        if (surface->surfaceLayout() == layout && surface->isVisible())
            return surface;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // A value already in the environment wins; the build folder's resources are only the fallback.
    // It is set ahead of the application object so that everything constructed from here on sees
    // it.
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    QApplication app(argc, argv);
    const QuelboApplicationThreadPool threadPool;
    // Declared before the session and the window because both lean on it: home is a reference into
    // this object, and the session is handed a pointer to its client. Reverse destruction order
    // keeps it alive until they are gone.
    StandInHelper helper;
    const TempHome &home = helper.home;
    const ShotSupport::Options options = ShotSupport::prepare(app);
    // The places of the window this program makes, as the application fills them.
    const auto surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    // Both registrations fill the registry before it is passed to the session through
    // services.surfaces.
    registerDockSurfaces(*surfaces);
    registerServicesSurface(*surfaces);

    // The Helper finds the fake docker client first on its PATH.
    const QString tools = home.path() + QStringLiteral("/tools");
    const QString docker = tools + QStringLiteral("/docker");
    write(docker, kFakeDocker);
    // The script was written as an ordinary file, so it needs the owner's execute bit before a
    // PATH lookup will accept it as a program.
    QFile::setPermissions(docker, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Beside it only what the fake runs: the system's folders may hold a real docker.
    QDir(tools).mkpath(QStringLiteral("utilities"));
    // findExecutable searches this program's own PATH, which is still the system's; only the child
    // process gets the narrow one below.
    for (const char *program : {"sh", "dirname", "touch", "rm", "sleep"})
        QFile::link(QStandardPaths::findExecutable(QString::fromLatin1(program)), tools + QStringLiteral("/utilities/") + QLatin1String(program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // PATH is replaced, not extended, giving for example /tmp/h/tools:/tmp/h/tools/utilities. The
    // process reads its environment when it is started, so this has to come before helper.start().
    environment.insert(QStringLiteral("PATH"), tools + u':' + tools + QStringLiteral("/utilities"));
    environment.insert(QStringLiteral("FAKE_DOCKER_LOG"), tools + QStringLiteral("/docker.log"));
    helper.process().setProcessEnvironment(environment);

    const QString project = home.path() + QStringLiteral("/Projects/shop-api");
    write(project + "/app.py", "from flask import Flask\n\napp = Flask(__name__)\n");
    if (!helper.start())
        qWarning("The stand-in Helper did not start");
    QuelboWorkspaceSession::Services services;
    services.surfaces = surfaces;
    services.model.helperClient = &helper.client();
    auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), services);
    QuelboWorkspaceModel *model = &session->model();
    QuelboCloudController &cloud = session->services().cloud();
    waitFor([&] { return model->helper().helperStatusChecked; });

    workspaceParts(*model).layoutModel.setPanelSizes(216, 240, 360, 300);
    QuelboProjectWindow window(session);
    window.resize(1280, 820);
    window.show();
    settle(800);
    const QString prefix = options.prefix();
    // The right column's surface (stacked) in the window, and the dock's
    // (side by side) as a detached Services panel shows it.
    workspaceParts(*model).layoutModel.showRightColumn(QuelboRightColumnSurface::services);
    settle(500);
    // The status stays empty until Docker has first been checked, and the list lookups further
    // down need that answer.
    waitFor([&] { return cloud.docker().status.has_value(); });
    // Can only be looked up after showRightColumn, because surfaceIn skips surfaces that are not
    // visible.
    QuelboServicesSurface *column = surfaceIn(window, QuelboToolSurfaceLayout::vertical);
    // A top-level widget with no parent, so a search of the window does not find it. It shares the
    // cloud controller with the column: one refresh or action reaches both, whereas selections and
    // open groups are set on each surface separately, hence the loops over the pair.
    QuelboServicesSurface wide({cloud, workspaceParts(*model).helperStatus}, QuelboToolSurfaceLayout::horizontal);
    wide.setWindowTitle(QStringLiteral("Services"));
    wide.resize(980, 560);
    wide.show();
    settle(600);
    if (!column) {
        qWarning("No services surface in the right column");
        return 1;
    }
    // Saves two pictures per name, or three with the window: docker-image gives docker-image.png
    // and column-docker-image.png. Settling first lets pending changes reach the screen.
    const auto snap = [&](const QString &name, bool withWindow = false) {
        settle(400);
        shot(wide).save(prefix + name + ".png");
        // The right column at its width in the window.
        shot(*column).save(prefix + "column-" + name + ".png");
        if (withWindow)
            shot(window).save(prefix + "window-" + name + ".png");
    };
    snap("docker-dashboard", true);

    using K = QuelboDockerSelection::Kind;
    // A toggle flips whatever state the group is in, so the pictures depend on how often each
    // group has been toggled before.
    for (QuelboServicesSurface *surface : {column, &wide}) {
        surface->toggleDockerGroup(QuelboDockerGroup::networks);
        surface->toggleDockerGroup(QuelboDockerGroup::volumes);
    }
    const auto select = [&](K kind, const QString &id) {
        for (QuelboServicesSurface *surface : {column, &wide})
            surface->selectDockerItem({kind, id});
    };
    // Taken as a copy, so the identifiers used below stay the same when later actions and
    // refreshes change the controller's lists. Each first() needs a list with at least one entry,
    // which the fake client has to supply.
    const auto lists = cloud.docker().lists;
    select(K::image, lists.images.first().identity());
    snap("docker-image");
    select(K::network, lists.networks.first().networkID);
    snap("docker-network");
    select(K::volume, lists.volumes.first().name);
    snap("docker-volume");
    select(K::container, lists.containers.first().id);
    snap("docker-container", true);

    // The call returns while the stop is still running. The next picture is taken after
    // settle(400), so the stop must outlast that to be seen; operationContainerID is empty again
    // once it has finished.
    cloud.performDockerContainerAction(QuelboHelperWire::DockerContainerOperation::stop, lists.containers.first());
    snap("docker-container-stopping");
    waitFor([&] { return !cloud.docker().extra.operationContainerID; });
    snap("docker-container-stopped");

    QuelboCloudServiceLink link;
    link.provider = QuelboCloudServiceLink::Provider::googleCloud;
    link.service = QuelboCloudServiceLink::Service::cloudRun;
    link.resourceID = QStringLiteral("projects/shop-prod/locations/europe-west1/services/shop-api");
    link.displayName = QStringLiteral("shop-api");
    link.scopeID = QStringLiteral("shop-prod");
    link.region = QStringLiteral("europe-west1");
    // Linked before the provider is selected below, so that the sidebar picture already contains
    // the link.
    cloud.linkCloudService(link);
    for (QuelboServicesSurface *surface : {column, &wide}) {
        surface->toggleDockerGroup(QuelboDockerGroup::containers);
        surface->toggleDockerGroup(QuelboDockerGroup::images);
        surface->selectService(QuelboServiceKind::gcp);
    }
    snap("sidebar-linked", true);
    for (QuelboServicesSurface *surface : {column, &wide})
        surface->selectDockerOverview();

    // An engine that is down, then one that hangs: connecting, then the time-out.
    write(tools + "/engine-down", "");
    // The refresh runs on after the call returns, so the marker file must exist beforehand and
    // stay until refreshing turns false.
    cloud.refreshDocker();
    waitFor([&] { return !cloud.docker().refreshing; });
    snap("docker-failure", true);
    QFile::remove(tools + "/engine-down");
    write(tools + "/hang", "");
    cloud.refreshDocker();
    // No wait here on purpose: the picture is of the refresh still under way. The wait after it
    // has a raised limit of 40000, leaving room for the hanging call to run into its time-out.
    snap("docker-connecting");
    waitFor([&] { return !cloud.docker().refreshing; }, 40000);
    snap("docker-timeout");
    QFile::remove(tools + "/hang");

    // No docker client at all.
    QFile::rename(docker, tools + "/docker.away");
    // With the client renamed, the child's PATH holds only the five linked utilities, so the
    // lookup for docker finds nothing.
    cloud.refreshDocker();
    waitFor([&] { return !cloud.docker().refreshing; });
    snap("docker-not-installed", true);
    // Only the width changes, from 980 to 520; the state is the same, so no new refresh is needed.
    wide.resize(520, 560);
    snap("docker-not-installed-narrow");
    return 0;
}
