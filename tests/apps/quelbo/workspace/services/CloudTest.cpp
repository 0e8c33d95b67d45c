#include "ServicesFixture.h"

#include "apps/quelbo/environment/services/model/QuelboCloudController.h"

#include <QTemporaryDir>

namespace {

using Operation = QuelboHelperWire::DockerContainerOperation;

// The stand-in Helper with the stand-in command-line tools as its whole
// PATH (or an empty folder: nothing installed), and flags they read.
class CloudControllerTest : public ServicesTest {
protected:
    // The environment has to be set before the services open with Helper, because a process gets
    // its environment when it starts. Variables are taken by value, so the caller's map is not
    // changed by the PATH added here.
    QuelboCloudController &openWithTools(QMap<QString, QString> variables = {}, bool installed = true)
    {
        // insert replaces an existing key, so a PATH among the passed variables would lose to the
        // one chosen by installed.
        variables.insert(QStringLiteral("PATH"), installed ? QStringLiteral(QUELBO_HELPER_TOOLS_DIR) : empty.path());
        setHelperEnvironment(variables);
        return openServices(true).cloud();
    }
    // googletest builds a new fixture for each test, so each gets its own empty folder, which is
    // deleted with the fixture.
    QTemporaryDir empty;
};

TEST_F(CloudControllerTest, WithoutTheHelperEachProviderSaysItIsRequired)
{
    auto &services = openServices(false).cloud();
    // There is no spinning after these four calls: the refusal is set before each one returns, and
    // no provider is left refreshing.
    services.refreshDocker();
    services.refreshGoogleCloud();
    services.refreshAWS();
    services.refreshAzure();
    EXPECT_EQ(services.docker().extra.statusText,
              QStringLiteral("Quelbo Helper is required to connect to Docker: it runs the command-line tools for Quelbo."));
    // Docker shows the same text in two places, the status line and the error, and both have to be
    // filled.
    EXPECT_EQ(services.docker().error, services.docker().extra.statusText);
    EXPECT_FALSE(services.docker().refreshing);
    EXPECT_EQ(services.googleCloud().error,
              QStringLiteral("Quelbo Helper is required to connect to Google Cloud: it runs the command-line tools for Quelbo."));
    EXPECT_EQ(services.aws().error, QStringLiteral("Quelbo Helper is required to connect to AWS: it runs the command-line tools for Quelbo."));
    EXPECT_EQ(services.azure().error, QStringLiteral("Quelbo Helper is required to connect to Azure: it runs the command-line tools for Quelbo."));
    EXPECT_FALSE(services.googleCloud().refreshing || services.aws().refreshing || services.azure().refreshing);

    // A profile choice is kept and clears the status even so.
    services.selectAWSProfile(QStringLiteral("staging"));
    EXPECT_EQ(services.aws().extra.profile, QStringLiteral("staging"));
    // A subscription choice asks anyway and shows the client's failure.
    services.selectAzureSubscription(QStringLiteral("sub"));
    // A selection has its own progress flag, separate from refreshing. The text below differs from
    // the "required" message above because it comes back from the attempted request.
    ASSERT_TRUE(spinUntil([&] { return !services.azure().selectionInProgress; }));
    EXPECT_EQ(services.azure().error, QStringLiteral("Quelbo Helper is not running"));
}

TEST_F(CloudControllerTest, DockerListsItsEngineAndRestartsAContainer)
{
    auto &services = openWithTools();
    services.refreshDocker();
    // Read before the event loop gets to run, so the connecting text must be set by the call
    // itself.
    EXPECT_EQ(services.docker().extra.statusText, QStringLiteral("Connecting to Docker\u2026"));
    services.refreshDocker(); // dropped while one runs
    ASSERT_TRUE(spinUntil([&] { return !services.docker().refreshing; }));
    EXPECT_EQ(services.docker().extra.statusText, QStringLiteral("Docker is connected \u00B7 2 containers \u00B7 2 images"));
    // The error is optional; false here means that no error is held at all, not that its text is
    // empty.
    EXPECT_FALSE(services.docker().error);
    EXPECT_EQ(services.docker().status->context, QStringLiteral("desktop-linux"));
    EXPECT_EQ(services.docker().status->serverVersion, QStringLiteral("27.3.1"));
    EXPECT_EQ(services.docker().lists.networks.size(), 1);
    EXPECT_EQ(services.docker().lists.volumes.size(), 1);
    const auto containers = services.docker().lists.containers;
    // With nothing selected before, the first listed container becomes the selection.
    EXPECT_EQ(services.docker().extra.selectedContainerID, containers.first().id);

    // The selection survives a refresh while its container is listed.
    services.selectDockerContainer(containers.last().id);
    services.refreshDocker();
    ASSERT_TRUE(spinUntil([&] { return !services.docker().refreshing; }));
    EXPECT_EQ(services.docker().extra.selectedContainerID, containers.last().id);

    QuelboHelperWire::DockerContainer web;
    for (const auto &container : containers) {
        if (container.id == u"3f4e5d6c7b8a")
            web = container;
    }
    services.performDockerContainerAction(Operation::restart, web);
    EXPECT_EQ(services.docker().extra.statusText, QStringLiteral("Docker is trying to restart ") + web.name + QStringLiteral("\u2026"));
    services.refreshDocker(); // dropped during an action
    // An accepted refresh would have raised the flag before returning, so false right after the
    // call shows that it was dropped.
    EXPECT_FALSE(services.docker().refreshing);
    // operationContainerID marks the running action and names its container; it is emptied when
    // the action ends, whether it succeeded or failed.
    ASSERT_TRUE(spinUntil([&] { return !services.docker().extra.operationContainerID; }));
    EXPECT_EQ(services.docker().extra.statusText, web.name + QStringLiteral(": restart completed."));
    EXPECT_FALSE(services.docker().error);

    // A container the engine does not know fails and keeps the lists; the
    // engine that answered stays connected, the refusal is that container's.
    QuelboHelperWire::DockerContainer other = containers.first().id == web.id ? containers.last() : containers.first();
    services.performDockerContainerAction(Operation::stop, other);
    ASSERT_TRUE(spinUntil([&] { return !services.docker().extra.operationContainerID; }));
    EXPECT_FALSE(services.docker().error);
    ASSERT_TRUE(services.docker().extra.actionFailure);
    // The failure carries the container's ID, so it can be shown with that container and not with
    // whichever one is selected.
    EXPECT_EQ(services.docker().extra.actionFailure->containerID, other.id);
    EXPECT_TRUE(services.docker().extra.actionFailure->message.contains(QStringLiteral("No such container")))
        << services.docker().extra.actionFailure->message.toStdString();
    EXPECT_EQ(services.docker().extra.statusText, other.name + QStringLiteral(": stop failed."));
    // Both containers are still listed, so the failed action did not empty what the earlier
    // refresh had loaded.
    EXPECT_EQ(services.docker().lists.containers.size(), 2);
}

TEST_F(CloudControllerTest, DockerThatIsNotInstalledEmptiesEverything)
{
    // With false, PATH names the empty folder and no docker command can be found, although Helper
    // itself runs.
    auto &services = openWithTools({}, false);
    services.refreshDocker();
    ASSERT_TRUE(spinUntil([&] { return !services.docker().refreshing; }));
    // The lines below dereference the optional error, so the test has to stop here if there is
    // none.
    ASSERT_TRUE(services.docker().error);
    EXPECT_TRUE(services.docker().error->startsWith(QStringLiteral("Docker is not installed"))) << services.docker().error->toStdString();
    EXPECT_EQ(services.docker().extra.statusText, *services.docker().error);
    EXPECT_TRUE(services.docker().lists.containers.isEmpty());
    // Docker holds no status at all in this case, whereas Google Cloud keeps one that says it is
    // not installed.
    EXPECT_FALSE(services.docker().status);
}

TEST_F(CloudControllerTest, GoogleCloudFailingListsEmptyOnlyThemselves)
{
    auto &services = openWithTools();
    services.refreshGoogleCloud();
    // The flag is already up when the call returns; the wait below relies on that, as it would
    // otherwise end at once on the old state.
    EXPECT_TRUE(services.googleCloud().refreshing);
    ASSERT_TRUE(spinUntil([&] { return !services.googleCloud().refreshing; }));
    ASSERT_TRUE(services.googleCloud().status);
    EXPECT_EQ(services.googleCloud().status->activeProject, QStringLiteral("quelbo-demo"));
    EXPECT_FALSE(services.googleCloud().error);
    EXPECT_EQ(services.googleCloud().lists.projects.size(), 2);
    EXPECT_EQ(services.googleCloud().lists.runServices.size(), 1);
    // An empty list alone could also mean that there are no instances. The entry under "sql" in
    // resourceErrors is what tells a failed listing from an empty one.
    EXPECT_TRUE(services.googleCloud().lists.sqlInstances.isEmpty());
    // The stand-in tool knows no Compute or SQL listing: those two fail on
    // their own, Cloud Run and the projects are filled.
    EXPECT_EQ(services.googleCloud().resourceErrors.keys(), (QStringList{QStringLiteral("compute"), QStringLiteral("sql")}));
    EXPECT_TRUE(services.googleCloud().resourceErrors.value(QStringLiteral("sql")).startsWith(QStringLiteral("ERROR: (gcloud)")));

    // The active project is not selected again.
    services.selectGoogleCloudProject(QStringLiteral("quelbo-demo"));
    // Checked without spinning: a selection that was sent would have its flag raised at this
    // point.
    EXPECT_FALSE(services.googleCloud().selectionInProgress);
}

TEST_F(CloudControllerTest, GoogleCloudSignedOutOrMissing)
{
    {
        // Signed out counts as a state and not as a failure: the tool is reported as installed,
        // the lists are empty, and neither the error nor resourceErrors is filled.
        auto &services = openWithTools({{QStringLiteral("FAKE_GCLOUD_SIGNED_OUT"), QStringLiteral("1")}});
        services.refreshGoogleCloud();
        ASSERT_TRUE(spinUntil([&] { return !services.googleCloud().refreshing; }));
        ASSERT_TRUE(services.googleCloud().status);
        EXPECT_TRUE(services.googleCloud().status->installed);
        EXPECT_FALSE(services.googleCloud().error);
        EXPECT_TRUE(services.googleCloud().lists.projects.isEmpty());
        EXPECT_TRUE(services.googleCloud().resourceErrors.isEmpty());
    }
    // A running Helper keeps the environment it was started with. It has to be stopped, its flag
    // cleared and the model dropped before openWithTools can bring up a second one with the empty
    // PATH. The block above ends the use of the first controller before the model goes.
    helper.stop();
    helperStarted = false;
    model.reset();
    auto &missing = openWithTools({}, false);
    missing.refreshGoogleCloud();
    ASSERT_TRUE(spinUntil([&] { return !missing.googleCloud().refreshing; }));
    ASSERT_TRUE(missing.googleCloud().error);
    EXPECT_TRUE(missing.googleCloud().error->startsWith(QStringLiteral("Google Cloud CLI was not found")));
    EXPECT_FALSE(missing.googleCloud().status->installed);
}

TEST_F(CloudControllerTest, AwsTakesProfileAndRegionFromItsStatusAndKeepsFailingListsApart)
{
    auto &services = openWithTools();
    services.refreshAWS();
    ASSERT_TRUE(spinUntil([&] { return !services.aws().refreshing; }));
    ASSERT_TRUE(services.aws().status);
    // No profile or region was chosen here, so both are taken over from what the status reports.
    EXPECT_EQ(services.aws().extra.profile, services.aws().status->activeProfile);
    EXPECT_EQ(services.aws().extra.region, services.aws().status->region);
    EXPECT_EQ(services.aws().lists.first.size(), 2);
    EXPECT_TRUE(services.aws().lists.third.isEmpty());
    // Two failed listings are recorded under their own keys, while the provider's error stays
    // empty and the first list is still filled.
    EXPECT_EQ(services.aws().resourceErrors.keys(), (QStringList{QStringLiteral("appRunner"), QStringLiteral("rds")}));
    EXPECT_TRUE(services.aws().resourceErrors.value(QStringLiteral("rds")).contains(QStringLiteral("AccessDenied")));
    EXPECT_FALSE(services.aws().error);

    services.selectAWSProfile(QStringLiteral("staging"));
    // Read before spinning: choosing a profile drops the old status at once and starts a refresh
    // by itself, so the old account's status is not shown under the new profile.
    EXPECT_FALSE(services.aws().status);
    EXPECT_TRUE(services.aws().refreshing);
    ASSERT_TRUE(spinUntil([&] { return !services.aws().refreshing; }));
    // The fresh status reports the chosen profile, so the choice reached the tool and was not
    // overwritten by the default one.
    EXPECT_EQ(services.aws().status->activeProfile, QStringLiteral("staging"));
    EXPECT_EQ(services.aws().extra.profile, QStringLiteral("staging"));
}

TEST_F(CloudControllerTest, AwsWithoutCredentialsAndAzureWithoutASubscriptionListNothing)
{
    // Both flags go into one environment because the same Helper serves both providers in this
    // test.
    auto &services = openWithTools({{QStringLiteral("FAKE_AWS_SIGNED_OUT"), QStringLiteral("1")},
                                    {QStringLiteral("FAKE_AZ_SIGNED_OUT"), QStringLiteral("1")}});
    services.refreshAWS();
    services.refreshAzure();
    // The two refreshes run side by side and may end in either order, so the wait covers both
    // flags.
    ASSERT_TRUE(spinUntil([&] { return !services.aws().refreshing && !services.azure().refreshing; }));
    EXPECT_TRUE(services.aws().status->installed);
    // Installed but without an account ID is how missing credentials show. No listing is reported
    // as failed, and no error is set.
    EXPECT_FALSE(services.aws().status->accountID);
    EXPECT_FALSE(services.aws().error);
    EXPECT_TRUE(services.aws().resourceErrors.isEmpty());
    EXPECT_TRUE(services.aws().lists.first.isEmpty());
    EXPECT_TRUE(services.azure().status->installed);
    EXPECT_FALSE(services.azure().error);
    EXPECT_TRUE(services.azure().lists.first.isEmpty());
}

TEST_F(CloudControllerTest, AzureListsItsResources)
{
    auto &services = openWithTools();
    services.refreshAzure();
    ASSERT_TRUE(spinUntil([&] { return !services.azure().refreshing; }));
    ASSERT_TRUE(services.azure().status);
    EXPECT_EQ(services.azure().status->activeSubscriptionName, QStringLiteral("Production"));
    EXPECT_FALSE(services.azure().error);
    EXPECT_FALSE(services.azure().lists.first.isEmpty());
    // Choosing the active subscription sends nothing.
    services.selectAzureSubscription(*services.azure().status->activeSubscriptionID);
    EXPECT_FALSE(services.azure().selectionInProgress);
}

TEST_F(CloudControllerTest, LinksKeepOnePerProviderAndAreSavedWithTheProject)
{
    auto &services = openServices(false).cloud();
    QuelboCloudServiceLink run;
    run.provider = QuelboCloudServiceLink::Provider::googleCloud;
    run.service = QuelboCloudServiceLink::Service::cloudRun;
    run.resourceID = QStringLiteral("api");
    run.displayName = QStringLiteral("api");
    // The copy keeps the resource ID "api" and changes provider and service, so the two links can
    // be told apart only by those. The third link stays with the first one's provider and service
    // and changes the resource ID.
    QuelboCloudServiceLink runner = run;
    runner.provider = QuelboCloudServiceLink::Provider::amazonWebServices;
    runner.service = QuelboCloudServiceLink::Service::appRunner;
    QuelboCloudServiceLink second = run;
    second.resourceID = QStringLiteral("web");
    services.linkCloudService(run);
    services.linkCloudService(runner);
    EXPECT_TRUE(services.isCloudServiceLinked(run));
    EXPECT_TRUE(services.isCloudServiceLinked(runner));
    // Google Cloud already has a link, so this one takes its place: run and runner become second
    // and runner, and the count stays at two.
    services.linkCloudService(second);
    EXPECT_FALSE(services.isCloudServiceLinked(run));
    EXPECT_EQ(services.cloudServiceLinks().size(), 2);
    // Links are removed by the ID they compute from themselves, so the caller does not need the
    // stored object.
    services.unlinkCloudService(runner.id());
    EXPECT_EQ(services.cloudServiceLinks(), QList<QuelboCloudServiceLink>{second});
    // The project store holds the same list as the controller, which is what makes the links part
    // of the saved project.
    EXPECT_EQ(model->projectStore().project.cloudServiceLinks, QList<QuelboCloudServiceLink>{second});
}

} // namespace
