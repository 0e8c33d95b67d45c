#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/environment/services/QuelboDockerContainerDetails.h"
#include "apps/quelbo/environment/services/QuelboDockerSection.h"
#include "apps/quelbo/environment/services/QuelboServicesSidebar.h"
#include "apps/quelbo/environment/services/QuelboServicesSurface.h"
#include "apps/quelbo/environment/services/QuelboWholeText.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/TestDockerEngine.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>

#include <csignal>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// The Docker section against an engine of the test's own, through the real Helper.
class DockerEngineSectionTest : public TestDockerEngineSuite<ServicesTest> {
protected:
    void TearDown() override
    {
        surface.reset();
        TestDockerEngineSuite<ServicesTest>::TearDown();
    }

    QuelboServicesSurface &open(const QMap<QString, QString> &variables)
    {
        setHelperEnvironment(variables);
        openServices(true);
        surface = std::make_unique<QuelboServicesSurface>(QuelboServicesViewModels{model.session->services().cloud(), workspaceParts(*model).helperStatus},
                                                          QuelboToolSurfaceLayout::horizontal);
        surface->resize(900, 560);
        surface->show();
        return *surface;
    }
    QuelboCloudController &cloud() const { return model.session->services().cloud(); }
    QuelboDockerSection &docker() const
    {
        surface->refreshNow();
        return *surface->dockerSection();
    }
    bool refreshed()
    {
        cloud().refreshDocker();
        return spinUntil([&] { return !cloud().docker().refreshing; }, 60000);
    }
    QuelboDockerContainerDetails *details() const { return qobject_cast<QuelboDockerContainerDetails *>(docker().bodyView()); }
    QStringList buttonTitles() const
    {
        QStringList titles;
        if (auto *shown = details())
            for (QPushButton *button : shown->buttons())
                titles << button->text();
        return titles;
    }
    void press(const QString &title)
    {
        auto *shown = details();
        ASSERT_TRUE(shown);
        for (QPushButton *button : shown->buttons())
            if (button->text() == title) {
                QTest::mouseClick(button, Qt::LeftButton);
                ASSERT_TRUE(spinUntil([&] { return !cloud().docker().extra.operationContainerID; }, 60000));
                return;
            }
        FAIL() << "no button " << title.toStdString();
    }
    QString stateOf(const QString &id) const
    {
        return engine().docker({QStringLiteral("inspect"), QStringLiteral("--format"), QStringLiteral("{{.State.Status}}"), id}).value_or(QString());
    }

    std::unique_ptr<QuelboServicesSurface> surface;
};

} // namespace

// What the engine holds is what the section lists; its buttons act on the
// engine and offer what the container's state allows.
TEST_F(DockerEngineSectionTest, TheSectionListsTheEngineAndItsButtonsFollowTheContainersState)
{
    const auto id = engine().runSleeping(QStringLiteral("web"));
    ASSERT_TRUE(id) << id.error().toStdString();
    auto &view = open(engine().clientEnvironment());
    ASSERT_TRUE(refreshed()) << cloud().docker().extra.statusText.toStdString();
    EXPECT_EQ(docker().statusLabel()->text(), QStringLiteral("Docker is connected \u00B7 1 containers \u00B7 1 images"));
    const QString version =
        engine().docker({QStringLiteral("version"), QStringLiteral("--format"), QStringLiteral("{{.Server.Version}}")}).value_or(QString());
    ASSERT_TRUE(docker().engineLabel());
    EXPECT_EQ(docker().engineLabel()->text(), QStringLiteral("Engine ") + version);
    EXPECT_EQ(docker().contextLabel()->text(), QStringLiteral("Context: default \u00B7 ") + engine().host());
    ASSERT_EQ(cloud().docker().lists.containers.size(), 1);
    EXPECT_EQ(cloud().docker().lists.containers[0].id, *id);

    view.selectDockerItem({QuelboDockerSelection::Kind::container, *id});
    EXPECT_EQ(buttonTitles(), (QStringList{"Stop", "Restart"}));
    press(QStringLiteral("Stop"));
    EXPECT_EQ(stateOf(*id), QStringLiteral("exited"));
    EXPECT_EQ(buttonTitles(), QStringList{QStringLiteral("Start")});
    press(QStringLiteral("Start"));
    EXPECT_EQ(stateOf(*id), QStringLiteral("running"));

    // Paused behind Quelbo's back: seen on refresh, with what works on it.
    ASSERT_TRUE(engine().docker({QStringLiteral("pause"), *id}));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(buttonTitles(), (QStringList{"Unpause", "Stop"}));
    EXPECT_TRUE(details()->statusLabel()->text().contains(QStringLiteral("Paused"))) << details()->statusLabel()->text().toStdString();
    press(QStringLiteral("Unpause"));
    EXPECT_EQ(stateOf(*id), QStringLiteral("running"));
    EXPECT_EQ(buttonTitles(), (QStringList{"Stop", "Restart"}));
}

// A refused action says why, whole, in the details of the container it was for.
TEST_F(DockerEngineSectionTest, ARefusedActionSaysWhyWholeWhereTheUserActed)
{
    const auto id = engine().runSleeping(QStringLiteral("gone-soon"));
    ASSERT_TRUE(id);
    auto &view = open(engine().clientEnvironment());
    ASSERT_TRUE(refreshed());
    view.selectDockerItem({QuelboDockerSelection::Kind::container, *id});
    ASSERT_TRUE(details());
    EXPECT_FALSE(details()->refusalText());
    // Removed with the CLI: the section still lists it until it refreshes.
    ASSERT_TRUE(engine().docker({QStringLiteral("rm"), QStringLiteral("-f"), *id}));
    press(QStringLiteral("Stop"));
    ASSERT_TRUE(details());
    ASSERT_TRUE(details()->refusalText());
    const QString refusal = details()->refusalText()->toPlainText();
    EXPECT_TRUE(refusal.contains(QStringLiteral("No such container: ") + *id)) << refusal.toStdString();
    // One refused action is not the engine gone: the section stays connected,
    // and the refusal stays with the container it was for.
    EXPECT_FALSE(cloud().docker().error);
    EXPECT_TRUE(QuelboDockerRules::isConnected(cloud().docker()));
    EXPECT_EQ(docker().bodyKind(), QuelboDockerRules::Body::detail);
    const auto other = engine().runSleeping(QStringLiteral("other"));
    ASSERT_TRUE(other);
    ASSERT_TRUE(refreshed());
    view.selectDockerItem({QuelboDockerSelection::Kind::container, *other});
    ASSERT_TRUE(details());
    EXPECT_FALSE(details()->refusalText());
}

// A start the engine calls done whose command ends at once is said as the
// engine holds it a moment later; one it refuses says why, whole, however
// narrow the column.
TEST_F(DockerEngineSectionTest, AStartThatEndsAtOnceOrIsRefusedSaysWhatTheEngineFound)
{
    const auto created = engine().docker({QStringLiteral("create"), QStringLiteral("--network"), QStringLiteral("none"), QStringLiteral("--name"),
                                          QStringLiteral("badcmd"), TestDockerEngine::image(), QStringLiteral("sh"), QStringLiteral("-c"),
                                          QStringLiteral("exit 127")});
    ASSERT_TRUE(created) << created.error().toStdString();
    const auto missing = engine().docker({QStringLiteral("create"), QStringLiteral("--network"), QStringLiteral("none"), QStringLiteral("--name"),
                                          QStringLiteral("badcmd2"), TestDockerEngine::image(), QStringLiteral("/nonexistent")});
    ASSERT_TRUE(missing) << missing.error().toStdString();
    auto &view = open(engine().clientEnvironment());
    ASSERT_TRUE(refreshed());

    view.selectDockerItem({QuelboDockerSelection::Kind::container, *created});
    press(QStringLiteral("Start"));
    EXPECT_EQ(cloud().docker().extra.statusText, QStringLiteral("badcmd exited at once with code 127"));
    ASSERT_TRUE(details());
    ASSERT_TRUE(details()->refusalText());
    EXPECT_EQ(details()->refusalText()->toPlainText(), QStringLiteral("badcmd exited at once with code 127"));
    EXPECT_EQ(buttonTitles(), QStringList{QStringLiteral("Start")});

    view.selectDockerItem({QuelboDockerSelection::Kind::container, *missing});
    press(QStringLiteral("Start"));
    ASSERT_TRUE(details());
    ASSERT_TRUE(details()->refusalText());
    const QString refusal = details()->refusalText()->toPlainText();
    EXPECT_TRUE(refusal.contains(QStringLiteral("stat /nonexistent: no such file or directory"))) << refusal.toStdString();
    EXPECT_EQ(cloud().docker().extra.statusText, QStringLiteral("badcmd2: start failed."));
    // In the side column the whole text stands in its box, nothing scrolled
    // out of sight and nothing past its right edge.
    for (const int width : {205, 410, 900}) {
        SCOPED_TRACE(width);
        surface->resize(width, 560);
        details()->resize(width, 560);
        QCoreApplication::processEvents();
        auto *text = details()->refusalText();
        EXPECT_GE(text->height(), text->wholeHeight(text->width()));
        EXPECT_LE(text->document()->idealWidth(), text->viewport()->width() + 1);
        EXPECT_FALSE(text->verticalScrollBar()->isVisible());
    }
}

// An engine that stops under an open section: the next request that finds
// it gone turns the section to its not-connected state, lists and all.
TEST_F(DockerEngineSectionTest, AnEngineGoneUnderAnActionTurnsTheSectionNotConnected)
{
    auto own = std::make_unique<TestDockerEngine>();
    ASSERT_TRUE(own->ready()) << own->reason().toStdString();
    const auto id = own->runSleeping(QStringLiteral("web"));
    ASSERT_TRUE(id);
    auto &view = open(own->clientEnvironment());
    ASSERT_TRUE(refreshed());
    view.selectDockerItem({QuelboDockerSelection::Kind::container, *id});
    ASSERT_EQ(buttonTitles(), (QStringList{"Stop", "Restart"}));
    auto *details = this->details();
    QPushButton *stop = details->buttons().constFirst();
    own.reset();
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !cloud().docker().extra.operationContainerID; }, 60000));
    EXPECT_EQ(docker().bodyKind(), QuelboDockerRules::Body::failure);
    EXPECT_FALSE(QuelboDockerRules::isConnected(cloud().docker()));
    EXPECT_TRUE(cloud().docker().lists.containers.isEmpty());
    ASSERT_TRUE(docker().failureMessage());
    EXPECT_TRUE(docker().failureMessage()->text().contains(QStringLiteral("Cannot connect to the Docker daemon")))
        << docker().failureMessage()->text().toStdString();
}

// With a client and no engine answering: the client's own words, how to
// start the engine, and no download offered for what is already there.
TEST_F(DockerEngineSectionTest, AClientWithoutAnEngineKeepsItsWordsAndSaysHowToStartTheEngine)
{
    QMap<QString, QString> variables = engine().clientEnvironment();
    const QString nobody = helper.home.path() + QStringLiteral("/nobody.sock");
    variables.insert(QStringLiteral("DOCKER_HOST"), QStringLiteral("unix://") + nobody);
    open(variables);
    ASSERT_TRUE(refreshed());
    ASSERT_EQ(docker().bodyKind(), QuelboDockerRules::Body::failure);
    ASSERT_TRUE(docker().failureMessage());
    EXPECT_TRUE(docker().failureMessage()->text().startsWith(QStringLiteral("Cannot connect to the Docker daemon at unix://") + nobody))
        << docker().failureMessage()->text().toStdString();
    ASSERT_TRUE(docker().failureHint());
    EXPECT_TRUE(docker().failureHint()->text().contains(QStringLiteral("No Docker engine answers at unix://") + nobody))
        << docker().failureHint()->text().toStdString();
    EXPECT_FALSE(docker().downloadLink());

    // No Docker Desktop to launch (no systemd here at all): the client's
    // words stay, and the section says there is nothing to launch.
    const QByteArray savedPath = qgetenv("PATH");
    QTemporaryDir nothing;
    qputenv("PATH", nothing.path().toUtf8());
    QTest::mouseClick(docker().launchButton(), Qt::LeftButton);
    EXPECT_FALSE(docker().launchButton()->isEnabled());
    const bool answered = spinUntil([&] { return !surface->viewState().dockerLaunching(); }, 20000);
    qputenv("PATH", savedPath);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(docker().failureMessage()->text().startsWith(QStringLiteral("Cannot connect to the Docker daemon")));
    ASSERT_TRUE(docker().failureHint());
    EXPECT_TRUE(docker().failureHint()->text().startsWith(QStringLiteral("Docker Desktop is not installed, so there is nothing to launch.")))
        << docker().failureHint()->text().toStdString();
    EXPECT_FALSE(docker().downloadLink());
    EXPECT_TRUE(docker().launchButton()->isEnabled());
}

// An installed Helper that could not be started: the section says why and
// offers Start Helper (never Launch Docker or a set-up); once the Helper can
// run, Start Helper starts the installed program and the section reads the
// engine through it.
TEST_F(DockerEngineSectionTest, StartHelperStartsTheInstalledHelperAndTheSectionReadsTheEngine)
{
    const auto id = engine().runSleeping(QStringLiteral("web"));
    ASSERT_TRUE(id) << id.error().toStdString();
    // First a program that ends at once, as a broken install would.
    const QString installed = QDir(helper.home.dataHome()).filePath(QStringLiteral("QuelboHelper/bin/quelbo-helper"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).path()));
    {
        QFile script(installed);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 3\n");
    }
    QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QuelboHelperEndpoint endpoint;
    endpoint.socketPath = QuelboHelperSocket::defaultSocketPath();
    endpoint.executablePath = installed;
    endpoint.startOnDemand = true;
    endpoint.startWaitMilliseconds = 500;
    QuelboHelperClient client(std::make_shared<QuelboHelperSocketTransport>([endpoint] { return endpoint; }));
    // The window goes before its client, then the Helper it started (ended
    // earlier, the client would only start it again).
    qint64 started = 0;
    const auto endAll = qScopeGuard([&] {
        surface.reset();
        model.reset();
        if (started > 0)
            ::kill(pid_t(started), SIGTERM);
    });

    // The Helper the application starts has the application's environment: the engine's.
    QMap<QString, QByteArray> saved;
    const auto variables = engine().clientEnvironment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        saved.insert(it.key(), qgetenv(it.key().toLatin1().constData()));
        qputenv(it.key().toLatin1().constData(), it.value().toUtf8());
    }
    const auto restore = qScopeGuard([&] {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            qputenv(it.key().toLatin1().constData(), it.value());
    });

    QuelboWorkspaceSession::Services services;
    services.model.helperClient = &client;
    services.model.defaults = &defaults;
    services.model.autoSave = [] { return false; };
    services.registry = &registry;
    services.surfaces = surfaces;
    model.session = std::make_unique<QuelboWorkspaceSession>(QUrl::fromLocalFile(projectPath), services);
    ASSERT_TRUE(spinUntil([this] { return model->helper().helperStatusChecked; }, 30000));
    ASSERT_FALSE(model->helper().helperAvailable);
    ASSERT_TRUE(model->helper().helperInstalled);
    surface = std::make_unique<QuelboServicesSurface>(QuelboServicesViewModels{cloud(), workspaceParts(*model).helperStatus},
                                                      QuelboToolSurfaceLayout::horizontal);
    surface->resize(900, 560);
    surface->show();
    ASSERT_TRUE(refreshed());
    ASSERT_EQ(docker().bodyKind(), QuelboDockerRules::Body::failure);
    ASSERT_TRUE(docker().startHelperButton());
    EXPECT_FALSE(docker().launchButton());
    ASSERT_TRUE(docker().failureMessage());
    const QString why = docker().failureMessage()->text();
    EXPECT_TRUE(why.startsWith(QStringLiteral("Quelbo Helper was started but did not open its socket"))) << why.toStdString();
    EXPECT_TRUE(why.endsWith(QStringLiteral("Docker is reached through it: choose Start Helper."))) << why.toStdString();

    // The Helper installed properly now.
    ASSERT_TRUE(QFile::remove(installed));
    ASSERT_TRUE(QFile::copy(StandInHelper::executable(), installed));
    QTest::mouseClick(docker().startHelperButton(), Qt::LeftButton);
    const bool read = spinUntil([&] {
        return model->helper().helperAvailable && !cloud().docker().refreshing && cloud().docker().lists.containers.size() == 1;
    }, 60000);
    if (const auto status = client.maintenance().technicalStatus())
        started = status->processIdentifier;
    ASSERT_TRUE(read) << cloud().docker().extra.statusText.toStdString();
    EXPECT_EQ(cloud().docker().lists.containers[0].id, *id);
    EXPECT_EQ(docker().bodyKind(), QuelboDockerRules::Body::detail);
    EXPECT_FALSE(docker().startHelperButton());
}
