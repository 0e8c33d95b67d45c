#include "FakeDockerClient.h"
#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/environment/services/QuelboDockerContainerDetails.h"
#include "apps/quelbo/environment/services/QuelboDockerDashboard.h"
#include "apps/quelbo/environment/services/QuelboDockerResourceDetails.h"
#include "apps/quelbo/environment/services/QuelboDockerSection.h"
#include "apps/quelbo/environment/services/QuelboServicesSidebar.h"
#include "apps/quelbo/environment/services/QuelboServicesSurface.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {


void writeProgram(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

class ServicesSurfaceTest : public ServicesTest {
protected:
    void TearDown() override
    {
        surface.reset();
        if (!savedPath.isNull())
            qputenv("PATH", savedPath);
        ServicesTest::TearDown();
    }

    // The Helper finds the fake docker (and nothing else of Docker) on its
    // PATH: beside it only the few programs the fake itself runs, since the
    // system's folders may hold a real docker.
    void useFakeDocker()
    {
        writeProgram(tools.filePath(QStringLiteral("docker")), kFakeDocker);
        QDir(tools.path()).mkpath(QStringLiteral("utilities"));
        for (const char *program : {"sh", "dirname", "touch", "rm", "sleep"})
            QFile::link(QStandardPaths::findExecutable(QString::fromLatin1(program)),
                        tools.filePath(QStringLiteral("utilities/") + QLatin1String(program)));
        QMap<QString, QString> variables{{QStringLiteral("PATH"), tools.path() + u':' + tools.filePath(QStringLiteral("utilities"))},
                                         {QStringLiteral("FAKE_DOCKER_LOG"), tools.filePath(QStringLiteral("docker.log"))}};
        setHelperEnvironment(variables);
    }
    QStringList dockerCalls() const
    {
        QFile log(tools.filePath(QStringLiteral("docker.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    // This process's PATH: where the surface looks for systemctl.
    void setOwnPath(const QString &path)
    {
        if (savedPath.isNull())
            savedPath = qgetenv("PATH");
        qputenv("PATH", path.toUtf8());
    }

    QuelboServicesSurface &openSurface(bool withHelper, QuelboToolSurfaceLayout layout = QuelboToolSurfaceLayout::horizontal)
    {
        openServices(withHelper);
        surface = std::make_unique<QuelboServicesSurface>(QuelboServicesViewModels{model.session->services().cloud(), workspaceParts(*model).helperStatus}, layout);
        surface->resize(900, 560);
        return *surface;
    }
    QuelboCloudController &cloud() const { return model.session->services().cloud(); }
    QuelboDockerSection &docker() const
    {
        surface->refreshNow();
        return *surface->dockerSection();
    }
    QStringList rowTitles() const
    {
        surface->refreshNow();
        return surface->sidebar()->rowTitles();
    }
    QStringList headers() const
    {
        surface->refreshNow();
        return surface->sidebar()->sectionHeaders();
    }
    // The sidebar row titled so, as now listed.
    int row(const QString &title) const
    {
        surface->refreshNow();
        const auto found = surface->sidebar()->rowOf(title);
        EXPECT_TRUE(found) << title.toStdString();
        return found.value_or(-1);
    }
    QuelboServicesSidebarLook look(const QString &title) const { return surface->sidebar()->look(row(title)); }
    QStringList menuTitles(const QString &title) const
    {
        std::unique_ptr<QMenu> menu(surface->sidebar()->makeMenu(row(title), nullptr));
        QStringList titles;
        if (!menu)
            return titles;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                titles.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
        return titles;
    }
    void trigger(const QString &row, const QString &title)
    {
        std::unique_ptr<QMenu> menu(surface->sidebar()->makeMenu(this->row(row), nullptr));
        ASSERT_TRUE(menu);
        for (QAction *action : menu->actions())
            if (action->text() == title)
                action->trigger();
    }
    // A left click at the middle of the sidebar row titled so.
    void click(const QString &title)
    {
        QuelboThemedListView *list = surface->sidebar()->list();
        const QRect rect = list->visualRect(list->model()->index(row(title), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        surface->refreshNow();
    }

    QTemporaryDir tools;
    QByteArray savedPath;
    std::unique_ptr<QuelboServicesSurface> surface;
};

} // namespace

TEST_F(ServicesSurfaceTest, WithoutTheHelperANewSurfaceShowsTheDockerOverviewAndLoadsNothing)
{
    auto &view = openSurface(false);
    view.show();
    QTest::qWait(50);
    EXPECT_EQ(view.viewState().selectedService(), QuelboServiceKind::docker);
    EXPECT_EQ(rowTitles(), (QStringList{"Docker", "Containers", "Images", "Networks", "Volumes", "Google Cloud",
                                        "Amazon Web Services", "Microsoft Azure"}));
    EXPECT_EQ(headers(), QStringList{QStringLiteral("CLOUD")});
    EXPECT_EQ(docker().statusLabel()->text(), QStringLiteral("Docker has not been checked yet."));
    auto *dashboard = qobject_cast<QuelboDockerDashboard *>(docker().bodyView());
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(dashboard->shownCounts(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(docker().contextLabel()->text(), QStringLiteral("Docker context unavailable"));
    EXPECT_FALSE(docker().engineLabel());
    EXPECT_EQ(view.sidebar()->helperBadge()->palette().color(QPalette::WindowText), view.ink().colour(QuelboColourRole::faint));

    // Choosing a cloud without the Helper asks nothing of it either.
    view.selectService(QuelboServiceKind::aws);
    EXPECT_FALSE(cloud().aws().error);
    EXPECT_FALSE(cloud().aws().refreshing);
    EXPECT_FALSE(view.dockerSection());
    view.selectService(QuelboServiceKind::docker);
    EXPECT_FALSE(cloud().docker().error);

    // Asking anyway shows the model's sentence as the failure, without the download.
    cloud().refreshDocker();
    EXPECT_EQ(docker().bodyKind(), QuelboDockerRules::Body::failure);
    EXPECT_EQ(docker().failureMessage()->text(),
              QStringLiteral("Quelbo Helper is required to connect to Docker: it runs the command-line tools for Quelbo."));
    EXPECT_FALSE(docker().downloadLink());
    EXPECT_TRUE(docker().checkAgainButton()->isEnabled());
}

TEST_F(ServicesSurfaceTest, TheSidebarMovesOnlyWithinItsBoundsInBothLayouts)
{
    for (auto layout : {QuelboToolSurfaceLayout::horizontal, QuelboToolSurfaceLayout::vertical}) {
        auto &view = openSurface(false, layout);
        view.resize(1000, 900);
        view.show();
        QTest::qWait(20);
        const bool vertical = layout == QuelboToolSurfaceLayout::vertical;
        const auto extent = [&] { return vertical ? view.sidebar()->height() : view.sidebar()->width(); };
        EXPECT_EQ(extent(), vertical ? 280 : 260);
        // Dragging the divider to either end stops at the bounds.
        QWidget *handle = view.splitter()->handle(1);
        const auto drag = [&](int to) {
            const QPoint start = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, start);
            QTest::mouseMove(handle, vertical ? QPoint(start.x(), to - handle->y()) : QPoint(to - handle->x(), start.y()));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, vertical ? QPoint(start.x(), to - handle->y()) : QPoint(to - handle->x(), start.y()));
        };
        drag(20);
        EXPECT_EQ(extent(), 180);
        drag(800);
        EXPECT_EQ(extent(), 420);
        surface.reset();
        model.session.reset();
    }
}

TEST_F(ServicesSurfaceTest, LinkedServicesListTheLatestPerProviderOpenTheirProviderAndUnlink)
{
    auto &view = openSurface(false);
    QuelboCloudServiceLink first;
    first.provider = QuelboCloudServiceLink::Provider::amazonWebServices;
    first.service = QuelboCloudServiceLink::Service::appRunner;
    first.resourceID = QStringLiteral("arn:aws:apprunner:us-east-1:123:service/api/1");
    first.displayName = QStringLiteral("api");
    first.region = QStringLiteral("us-east-1");
    QuelboCloudServiceLink second = first;
    second.resourceID = QStringLiteral("arn:aws:apprunner:us-east-1:123:service/web/2");
    second.displayName = QStringLiteral("web");
    second.scopeID = QStringLiteral("123");
    cloud().linkCloudService(first);
    cloud().linkCloudService(second);
    EXPECT_EQ(headers(), (QStringList{"CLOUD", "THIS PROJECT"}));
    EXPECT_EQ(rowTitles().last(), QStringLiteral("App Runner \u2192 web"));
    EXPECT_FALSE(rowTitles().contains(QStringLiteral("App Runner \u2192 api")));
    const QString linked = QStringLiteral("App Runner \u2192 web");
    EXPECT_EQ(look(linked).subtitle, QStringLiteral("123 \u00B7 us-east-1"));
    EXPECT_TRUE(look(linked).ellipsis);
    EXPECT_EQ(view.sidebar()->rows().index(row(linked)).data(Qt::ToolTipRole).toString(), QStringLiteral("Open web"));
    EXPECT_EQ(menuTitles(linked), QStringList{QStringLiteral("Unlink from This Project")});

    click(linked);
    EXPECT_EQ(view.viewState().selectedService(), QuelboServiceKind::aws);

    trigger(QStringLiteral("App Runner \u2192 web"), QStringLiteral("Unlink from This Project"));
    EXPECT_EQ(headers(), QStringList{QStringLiteral("CLOUD")});
    EXPECT_EQ(rowTitles().last(), QStringLiteral("Microsoft Azure"));
    EXPECT_TRUE(model->projectStore().project.cloudServiceLinks.isEmpty());
}

// The whole road with the stand-in Helper and a fake docker: shown once,
// Docker loads by itself; two containers; Stop on the running one shows
// the progress and then the completion, the client got "stop <id>", and
// the container's buttons turn to Start.
TEST_F(ServicesSurfaceTest, ShowingTheSurfaceLoadsDockerOnceAndStopRunsThroughTheClient)
{
    useFakeDocker();
    auto &view = openSurface(true);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return cloud().docker().status.has_value(); })) << cloud().docker().extra.statusText.toStdString();
    EXPECT_EQ(dockerCalls().count(QStringLiteral("context show")), 1);
    // Shown again with the engine known: nothing more.
    view.hide();
    view.show();
    QTest::qWait(100);
    EXPECT_EQ(dockerCalls().count(QStringLiteral("context show")), 1);

    EXPECT_EQ(docker().statusLabel()->text(), QStringLiteral("Docker is connected \u00B7 2 containers \u00B7 1 images"));
    EXPECT_EQ(docker().contextLabel()->text(), QStringLiteral("Context: default"));
    EXPECT_EQ(docker().engineLabel()->text(), QStringLiteral("Engine 27.5.1"));
    const QStringList titles = rowTitles();
    EXPECT_EQ(titles.mid(0, 6), (QStringList{"Docker", "Containers", "web", "worker", "Images", "4f2a9c01d3e5"}));
    EXPECT_EQ(look(QStringLiteral("Docker")).dot, view.ink().colour(QuelboColourRole::success));
    EXPECT_EQ(look(QStringLiteral("web")).symbolColour, view.ink().colour(QuelboColourRole::success));
    EXPECT_EQ(look(QStringLiteral("worker")).height, 36);

    // The image's copy item writes the full ID, prefix and all.
    trigger(QStringLiteral("4f2a9c01d3e5"), QStringLiteral("Copy Image ID"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("sha256:4f2a9c01d3e5b7a8c9d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6"));

    EXPECT_EQ(menuTitles(QStringLiteral("web")), (QStringList{"Stop Container", "Restart Container", "Show Details", "Copy Container ID", "Refresh Docker"}));
    click(QStringLiteral("web"));
    EXPECT_EQ(cloud().docker().extra.selectedContainerID, QStringLiteral("3f4e5d6c7b8a"));
    auto *details = qobject_cast<QuelboDockerContainerDetails *>(docker().bodyView());
    ASSERT_TRUE(details);
    ASSERT_EQ(details->buttons().size(), 2);
    EXPECT_EQ(details->buttons().first()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(details->statusLabel()->text(), QStringLiteral("Up 3 hours"));

    QTest::mouseClick(details->buttons().first(), Qt::LeftButton);
    EXPECT_EQ(docker().statusLabel()->text(), QStringLiteral("Docker is trying to stop web\u2026"));
    details = qobject_cast<QuelboDockerContainerDetails *>(docker().bodyView());
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->progress());
    EXPECT_FALSE(details->buttons().first()->isEnabled());
    EXPECT_FALSE(docker().refreshButton()->isEnabled());
    // Every container menu waits too.
    EXPECT_EQ(menuTitles(QStringLiteral("worker")),
              (QStringList{"Start Container (off)", "Show Details", "Copy Container ID", "Refresh Docker (off)"}));

    ASSERT_TRUE(spinUntil([&] { return !cloud().docker().extra.operationContainerID; }));
    EXPECT_EQ(docker().statusLabel()->text(), QStringLiteral("web: stop completed."));
    EXPECT_TRUE(dockerCalls().contains(QStringLiteral("stop 3f4e5d6c7b8a")));
    details = qobject_cast<QuelboDockerContainerDetails *>(docker().bodyView());
    ASSERT_TRUE(details);
    ASSERT_EQ(details->buttons().size(), 1);
    EXPECT_EQ(details->buttons().first()->text(), QStringLiteral("Start"));
    EXPECT_TRUE(details->buttons().first()->isEnabled());
    EXPECT_FALSE(details->progress());

    // Another service and back to the Docker label: the overview, tree as left.
    view.toggleDockerGroup(QuelboDockerGroup::containers);
    view.selectService(QuelboServiceKind::azure);
    view.selectDockerOverview();
    EXPECT_TRUE(qobject_cast<QuelboDockerDashboard *>(docker().bodyView()));
    EXPECT_FALSE(rowTitles().contains(QStringLiteral("web")));
}

// A client that hangs, an engine that is down, output of an unknown shape
// and no client at all: each ends in the failure state with its own reason,
// the download only where Docker is missing, and the surface answers again
// once the client does.
TEST_F(ServicesSurfaceTest, ABrokenDockerClientEndsInTheFailureStateWithItsReason)
{
    useFakeDocker();
    auto &view = openSurface(true);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return cloud().docker().status.has_value(); }));
    const QString client = tools.filePath(QStringLiteral("docker"));
    struct Case {
        const char *name;
        const char *file; // the fault's switch beside the client; none: no client at all
        QString message;  // a part of what the failure says
        bool offersDownload;
    };
    const QList<Case> cases = {
        {"engine down", "engine-down", QStringLiteral("Cannot connect to the Docker daemon"), false},
        {"hangs", "hang", QStringLiteral("docker did not finish within 10 seconds and was stopped."), false},
        {"unknown shape", "garbled", QStringLiteral("isn't in the correct format"), false},
        {"no client", nullptr, QStringLiteral("the Docker CLI was not found on PATH"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file)
            writeProgram(tools.filePath(QString::fromLatin1(c.file)), "");
        else
            QFile::rename(client, client + QStringLiteral(".away"));
        const bool loaded = !QuelboDockerRules::hasNoResources(cloud().docker().lists);
        cloud().refreshDocker();
        // Over loaded lists the lists stay; over none the body says it is connecting.
        EXPECT_EQ(docker().bodyKind(), loaded ? QuelboDockerRules::Body::detail : QuelboDockerRules::Body::connecting);
        EXPECT_TRUE(docker().headerSpinner()->isVisibleTo(&view));
        EXPECT_FALSE(docker().refreshButton()->isEnabled());
        ASSERT_TRUE(spinUntil([&] { return !cloud().docker().refreshing; }, 60000));
        EXPECT_EQ(docker().bodyKind(), QuelboDockerRules::Body::failure);
        ASSERT_TRUE(docker().failureMessage());
        EXPECT_TRUE(docker().failureMessage()->text().contains(c.message)) << docker().failureMessage()->text().toStdString();
        EXPECT_EQ(docker().statusLabel()->colour(), view.ink().colour(QuelboColourRole::error));
        EXPECT_EQ(bool(docker().downloadLink()), c.offersDownload);
        EXPECT_TRUE(docker().checkAgainButton()->isEnabled());
        EXPECT_TRUE(docker().refreshButton()->isEnabled());
        if (c.file)
            QFile::remove(tools.filePath(QString::fromLatin1(c.file)));
        else
            QFile::rename(client + QStringLiteral(".away"), client);
    }
    // Mended: "Check Again" brings the lists back.
    QTest::mouseClick(docker().checkAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !cloud().docker().refreshing; }));
    EXPECT_EQ(docker().bodyKind(), QuelboDockerRules::Body::detail);
    EXPECT_EQ(docker().statusLabel()->text(), QStringLiteral("Docker is connected \u00B7 2 containers \u00B7 1 images"));
}

TEST_F(ServicesSurfaceTest, LaunchingDockerDesktopStartsItsUserServiceOrSaysItIsNotInstalled)
{
    auto &view = openSurface(false);
    view.setDockerLaunchDelay(300);
    cloud().refreshDocker(); // the failure state, where "Launch Docker" is

    // No systemctl at all: not installed, with the download offered.
    QTemporaryDir nothing;
    setOwnPath(nothing.path());
    QTest::mouseClick(docker().launchButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return cloud().docker().error == u"Docker Desktop is not installed."; }, 5000));
    EXPECT_EQ(cloud().docker().extra.statusText, QStringLiteral("Docker Desktop is not installed."));
    EXPECT_FALSE(view.viewState().dockerLaunching());
    ASSERT_TRUE(docker().downloadLink());
    EXPECT_TRUE(docker().downloadLink()->text().contains(QStringLiteral("Get Docker Desktop")));

    // A user service that starts: the button turns to progress, then one check.
    const QString systemctl = tools.filePath(QStringLiteral("systemctl"));
    writeProgram(systemctl, QByteArrayLiteral("#!/bin/sh\necho \"$*\" >> \"$0.log\"\n"
                                             "[ \"$*\" = \"--user start --no-block docker-desktop\" ] || exit 5\n"));
    setOwnPath(tools.path() + QStringLiteral(":/usr/bin:/bin"));
    QTest::mouseClick(docker().launchButton(), Qt::LeftButton);
    // Off from the click on, before systemd has answered.
    EXPECT_TRUE(view.viewState().dockerLaunching());
    EXPECT_FALSE(docker().launchButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return cloud().docker().extra.statusText == u"Docker Desktop is starting\u2026"; }, 5000));
    EXPECT_EQ(docker().statusLabel()->text(), QStringLiteral("Docker Desktop is starting\u2026"));
    EXPECT_FALSE(docker().launchButton()->isEnabled());
    EXPECT_EQ(menuTitles(QStringLiteral("Docker")).first(), QStringLiteral("Open Docker Desktop (off)"));
    QFile log(systemctl + QStringLiteral(".log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArrayLiteral("--user start --no-block docker-desktop\n"));
    ASSERT_TRUE(spinUntil([&] { return !view.viewState().dockerLaunching(); }, 5000));
    // The check after the launch ran (and, with no Helper, says so).
    EXPECT_EQ(cloud().docker().extra.statusText, QStringLiteral("Quelbo Helper is required to connect to Docker: it runs the command-line tools for Quelbo."));
    EXPECT_TRUE(docker().launchButton()->isEnabled());
}

namespace {

QuelboCloudServiceLink linkOf(QuelboCloudServiceLink::Provider provider, QuelboCloudServiceLink::Service service, const QString &name)
{
    QuelboCloudServiceLink link;
    link.provider = provider;
    link.service = service;
    link.resourceID = QStringLiteral("resource/") + name;
    link.displayName = name;
    link.region = QStringLiteral("europe-west1");
    return link;
}

} // namespace

// Choosing a row far down the list changes that row and the one it
// replaces, nothing else: the list stays where it was scrolled to and the
// chosen row stays current.
TEST_F(ServicesSurfaceTest, ChoosingASidebarRowKeepsTheListWhereItWasScrolled)
{
    auto &view = openSurface(false, QuelboToolSurfaceLayout::vertical);
    using P = QuelboCloudServiceLink::Provider;
    using S = QuelboCloudServiceLink::Service;
    cloud().linkCloudService(linkOf(P::googleCloud, S::cloudRun, QStringLiteral("api")));
    cloud().linkCloudService(linkOf(P::amazonWebServices, S::appRunner, QStringLiteral("web")));
    cloud().linkCloudService(linkOf(P::microsoftAzure, S::containerApps, QStringLiteral("site")));
    view.show();
    view.refreshNow();
    QuelboThemedListView *list = view.sidebar()->list();
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the fixture must make the list scroll";
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();

    const QAbstractItemModel *rows = &view.sidebar()->rows();
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
    click(QStringLiteral("Microsoft Azure"));
    EXPECT_EQ(view.viewState().selectedService(), QuelboServiceKind::azure);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(list->currentRow(), row(QStringLiteral("Microsoft Azure")));
    EXPECT_EQ(resets.count() + inserts.count() + removes.count(), 0);
    EXPECT_GE(changes.count(), 1);

    // A group closed from its chevron, above the place, takes out its rows only.
    const QuelboServicesSidebarLook group = look(QStringLiteral("Containers"));
    bar->setValue(0);
    const QRect groupRect = list->visualRect(list->model()->index(row(QStringLiteral("Containers")), 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(int(group.shape(groupRect).left() + group.leadingPadding + 6), groupRect.center().y()));
    view.refreshNow();
    EXPECT_FALSE(view.viewState().isGroupExpanded(QuelboDockerGroup::containers));
    EXPECT_EQ(view.viewState().selectedService(), QuelboServiceKind::azure) << "the chevron does not choose the row";
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(list->currentRow(), row(QStringLiteral("Microsoft Azure")));

    // A section's header is no row to choose: a click on it moves neither
    // the choice nor the keyboard's place (nor its focus ring).
    int header = -1;
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, 0).data(Qt::AccessibleTextRole).toString() == QStringLiteral("CLOUD"))
            header = r;
    ASSERT_GE(header, 0);
    const QRect headerRect = list->visualRect(rows->index(header, 0));
    ASSERT_TRUE(list->viewport()->rect().contains(headerRect.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, headerRect.center());
    view.refreshNow();
    EXPECT_EQ(list->currentRow(), row(QStringLiteral("Microsoft Azure")));
    EXPECT_EQ(view.viewState().selectedService(), QuelboServiceKind::azure);
}

// The sidebar from the keyboard: Home and End, type-ahead, headers
// passed over, Return choosing, Left and Right closing and opening the
// tree, and rows named for assistive technologies.
TEST_F(ServicesSurfaceTest, TheSidebarWorksFromTheKeyboard)
{
    auto &view = openSurface(false);
    view.show();
    view.refreshNow();
    QuelboThemedListView *list = view.sidebar()->list();
    list->setFocus();
    const auto current = [&] { return list->currentIndex().data().toString(); };

    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(current(), QStringLiteral("Microsoft Azure"));
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(current(), QStringLiteral("Docker"));

    list->setCurrentRow(row(QStringLiteral("Volumes")));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("Google Cloud")) << "the CLOUD header is not a place of its own";

    QTest::keyClicks(list, QStringLiteral("Amaz"));
    EXPECT_EQ(current(), QStringLiteral("Amazon Web Services"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(view.viewState().selectedService(), QuelboServiceKind::aws);

    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Left);
    view.refreshNow();
    EXPECT_FALSE(view.viewState().dockerRootExpanded());
    EXPECT_FALSE(view.sidebar()->rowTitles().contains(QStringLiteral("Containers")));
    QTest::keyClick(list, Qt::Key_Right);
    view.refreshNow();
    EXPECT_TRUE(view.sidebar()->rowTitles().contains(QStringLiteral("Containers")));

    list->setCurrentRow(row(QStringLiteral("Images")));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(view.viewState().isGroupExpanded(QuelboDockerGroup::images));

    const auto named = [&](const QString &title) { return view.sidebar()->rows().index(row(title)).data(Qt::AccessibleTextRole).toString(); };
    EXPECT_EQ(named(QStringLiteral("Docker")), QStringLiteral("Docker services"));
    EXPECT_EQ(named(QStringLiteral("Images")), QStringLiteral("Images, 0, collapsed"));
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Services"));
}
