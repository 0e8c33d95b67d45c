#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperAccountClient.h"
#include "apps/quelbo/helper_client/QuelboHelperCloudClient.h"
#include "apps/quelbo/helper_client/QuelboHelperDockerClient.h"
#include "libs/helper_protocol/QuelboHelperAWSAzureTypes.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"
#include "libs/helper_protocol/QuelboHelperGCloudTypes.h"

#include <QJsonArray>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

using Code = QuelboExternalHelperErrorCode;

// A Helper whose PATH holds only the given folder: the stand-in tools of the
// test data, or an empty folder where no tool is installed.
class HelperToolsTest : public ::testing::Test {
protected:
    void startWith(const QString &path, const QMap<QString, QString> &extra = {})
    {
        QMap<QString, QString> variables = extra;
        variables.insert(QStringLiteral("PATH"), path);
        ASSERT_TRUE(helper.startWith(variables));
        project = makeProject(helper.home.path(), QStringLiteral("proj"), {{QStringLiteral("main.py"), QStringLiteral("print(1)\n")}});
    }
    void startWithTools(const QMap<QString, QString> &extra = {})
    {
        startWith(QStringLiteral(QUELBO_TEST_DATA_DIR "/tools"), extra);
    }
    void startWithoutTools()
    {
        startWith(empty.path());
    }

    QTemporaryDir empty;
    StandInHelper helper;
    QString project;
};

TEST_F(HelperToolsTest, DockerSnapshotIsReadFromTheToolsListsInSections)
{
    startWithTools();
    auto snapshot = helper.client().docker().status(QUrl::fromLocalFile(project));
    ASSERT_TRUE(snapshot.has_value()) << quelboExternalHelperErrorMessage(snapshot.error()).toStdString();
    EXPECT_EQ(snapshot->context, QStringLiteral("desktop-linux"));
    EXPECT_EQ(snapshot->serverVersion, QStringLiteral("27.3.1"));
    ASSERT_EQ(snapshot->containers.size(), 2);
    EXPECT_EQ(snapshot->containers[0].name, QStringLiteral("web2"));
    EXPECT_EQ(snapshot->containers[1].id, QStringLiteral("3f4e5d6c7b8a"));
    EXPECT_EQ(snapshot->containers[1].state, QStringLiteral("running"));
    ASSERT_EQ(snapshot->images.size(), 2);
    EXPECT_EQ(snapshot->images[0].repository, QStringLiteral("postgres"));
    ASSERT_EQ(snapshot->networks.size(), 1);
    EXPECT_EQ(snapshot->networks[0].ipv4, QStringLiteral("true"));
    ASSERT_EQ(snapshot->volumes.size(), 1);
    EXPECT_EQ(snapshot->volumes[0].mountpoint, QStringLiteral("/var/lib/docker/volumes/pgdata/_data"));
}

TEST_F(HelperToolsTest, DockerWithoutARunningEngineGivesTheToolsOwnWords)
{
    startWithTools({{QStringLiteral("FAKE_DOCKER_ENGINE"), QStringLiteral("down")}});
    auto snapshot = helper.client().docker().status(QUrl::fromLocalFile(project));
    ASSERT_FALSE(snapshot.has_value());
    EXPECT_EQ(snapshot.error().code, Code::dockerFailed);
    EXPECT_TRUE(snapshot.error().message.startsWith(QStringLiteral("Cannot connect to the Docker daemon")))
        << snapshot.error().message.toStdString();
}

TEST_F(HelperToolsTest, ContainerActionsReachTheToolAndItsRefusalComesBack)
{
    startWithTools();
    const QUrl folder = QUrl::fromLocalFile(project);
    EXPECT_TRUE(helper.client().docker().containerAction(QuelboHelperWire::DockerContainerOperation::restart,
                                                      QStringLiteral("3f4e5d6c7b8a"), folder));
    auto missing = helper.client().docker().containerAction(QuelboHelperWire::DockerContainerOperation::stop,
                                                         QStringLiteral("ffffffffffff"), folder);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, QStringLiteral("Error response from daemon: No such container: ffffffffffff"));

    // Whatever reaches the Helper directly is checked there as well.
    const auto bad = helper.post(QStringLiteral("v1/docker/container"),
                                 {{QStringLiteral("operation"), QStringLiteral("rm")}, {QStringLiteral("containerID"), QStringLiteral("3f4e5d6c7b8a")}});
    EXPECT_FALSE(bad.body.value(QStringLiteral("ok")).toBool());
    const auto option = helper.post(QStringLiteral("v1/docker/container"),
                                    {{QStringLiteral("operation"), QStringLiteral("stop")}, {QStringLiteral("containerID"), QStringLiteral("--time=0")}});
    EXPECT_FALSE(option.body.value(QStringLiteral("ok")).toBool());
}

TEST_F(HelperToolsTest, IdentifiersAreMatchedAsTheWholeText)
{
    startWithTools();
    // Each is accepted without the final line feed; "^…$" would also let the line feed through.
    struct Case {
        QString path;
        QJsonObject body;
        QString refusal;
    };
    const Case cases[] = {
        {QStringLiteral("v1/docker/container"),
         {{QStringLiteral("operation"), QStringLiteral("restart")}, {QStringLiteral("containerID"), QStringLiteral("3f4e5d6c7b8a\n")}},
         QStringLiteral("The container identifier is not valid.")},
        {QStringLiteral("v1/gcloud/project/select"), {{QStringLiteral("projectID"), QStringLiteral("demo-project\n")}},
         QStringLiteral("The Google Cloud project identifier is not valid.")},
        {QStringLiteral("v1/azure/subscription/select"),
         {{QStringLiteral("subscriptionID"), QStringLiteral("11111111-2222-3333-4444-555555555555\n")}},
         QStringLiteral("The Azure subscription identifier is not valid.")},
        {QStringLiteral("v1/git/command"),
         {{QStringLiteral("projectPath"), project}, {QStringLiteral("operation"), QStringLiteral("commit-diff")},
          {QStringLiteral("hash"), QStringLiteral("abcdef\n")}},
         QStringLiteral("“abcdef\n” is not a commit hash.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto reply = helper.post(c.path, c.body);
        EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
        EXPECT_EQ(reply.body.value(QStringLiteral("stderr")).toString(), c.refusal);
    }
}

// Every reply of the tool families, with the tools there and without them,
// is exactly the wire record the client decodes it with.
QList<RecordCase> toolRecordCases(const QString &project)
{
    using namespace QuelboHelperWire;
    const QJsonObject inProject{{QStringLiteral("projectPath"), project}};
    return {
        {QStringLiteral("v1/docker/status"), inProject, throughRecord<DockerCommandResponse>},
        {QStringLiteral("v1/docker/container"),
         {{QStringLiteral("operation"), QStringLiteral("restart")}, {QStringLiteral("containerID"), QStringLiteral("3f4e5d6c7b8a")}},
         throughRecord<DockerCommandResponse>},
        {QStringLiteral("v1/docker/container"),
         {{QStringLiteral("operation"), QStringLiteral("rm")}, {QStringLiteral("containerID"), QStringLiteral("3f4e5d6c7b8a")}},
         throughRecord<DockerCommandResponse>},
        {QStringLiteral("v1/gcloud/status"), {}, throughRecord<GCloudStatus>},
        {QStringLiteral("v1/gcloud/projects"), {}, throughRecord<DockerCommandResponse>, QStringLiteral("GET")},
        {QStringLiteral("v1/aws/status"), {}, throughRecord<AWSStatus>},
        {QStringLiteral("v1/aws/ec2/instances"), {}, throughRecord<CloudResourceListResponse>},
        {QStringLiteral("v1/azure/status"), {}, throughRecord<AzureStatus>},
        {QStringLiteral("v1/azure/vm/instances"), {}, throughRecord<CloudResourceListResponse>, QStringLiteral("GET")},
    };
}

TEST_F(HelperToolsTest, RepliesAreTheSharedWireRecords)
{
    startWithTools();
    const auto replies = expectRepliesAreRecords(helper, toolRecordCases(project));
    // The lists are not empty, so each resource's keys were checked as well.
    EXPECT_FALSE(replies[6].value(QStringLiteral("resources")).toArray().isEmpty());
    EXPECT_FALSE(replies[7].value(QStringLiteral("subscriptions")).toArray().isEmpty());
    EXPECT_FALSE(replies[8].value(QStringLiteral("resources")).toArray().isEmpty());
}

TEST_F(HelperToolsTest, RepliesWithoutTheToolsAreTheSharedWireRecords)
{
    startWithoutTools();
    expectRepliesAreRecords(helper, toolRecordCases(project));
}

TEST_F(HelperToolsTest, EveryServiceSaysSoWhenItsToolIsMissing)
{
    startWithoutTools();
    auto docker = helper.client().docker().status(QUrl::fromLocalFile(project));
    ASSERT_FALSE(docker.has_value());
    EXPECT_EQ(docker.error().code, Code::dockerFailed);
    EXPECT_TRUE(docker.error().message.startsWith(QStringLiteral("Docker is not installed"))) << docker.error().message.toStdString();

    auto gcloud = helper.client().clouds().gcloudStatus();
    ASSERT_TRUE(gcloud.has_value());
    EXPECT_FALSE(gcloud->installed);
    EXPECT_TRUE(gcloud->message.value_or(QString()).startsWith(QStringLiteral("Google Cloud CLI was not found")));
    auto projects = helper.client().clouds().gcloudProjects();
    ASSERT_FALSE(projects.has_value());
    EXPECT_EQ(projects.error().code, Code::gcloudFailed);

    auto aws = helper.client().clouds().awsStatus(std::nullopt, std::nullopt);
    ASSERT_TRUE(aws.has_value());
    EXPECT_FALSE(aws->installed);
    EXPECT_TRUE(aws->profiles.isEmpty());
    auto ec2 = helper.client().clouds().cloudResources(QStringLiteral("POST"), QStringLiteral("v1/aws/ec2/instances"), QJsonObject(),
                                              QStringLiteral("AWS"));
    ASSERT_FALSE(ec2.has_value());
    EXPECT_EQ(ec2.error().code, Code::awsFailed);
    EXPECT_TRUE(ec2.error().message.startsWith(QStringLiteral("AWS CLI was not found")));

    auto azure = helper.client().clouds().azureStatus();
    ASSERT_TRUE(azure.has_value());
    EXPECT_FALSE(azure->installed);
    auto vms = helper.client().clouds().cloudResources(QStringLiteral("GET"), QStringLiteral("v1/azure/vm/instances"), std::nullopt,
                                              QStringLiteral("Azure"));
    ASSERT_FALSE(vms.has_value());
    EXPECT_EQ(vms.error().code, Code::azureFailed);

    auto github = helper.client().accounts().githubRequest(QStringLiteral("v1/github/accounts"), QStringLiteral("GET"), {}, std::nullopt);
    ASSERT_TRUE(github.has_value());
    EXPECT_FALSE(github->cliInstalled);
    EXPECT_TRUE(github->accounts.isEmpty());
}

TEST_F(HelperToolsTest, GoogleCloudStatusProjectsAndServicesComeFromTheTool)
{
    startWithTools();
    auto status = helper.client().clouds().gcloudStatus();
    ASSERT_TRUE(status.has_value()) << quelboExternalHelperErrorMessage(status.error()).toStdString();
    EXPECT_TRUE(status->installed);
    EXPECT_EQ(status->version, QStringLiteral("498.0.0"));
    EXPECT_EQ(status->activeAccount, QStringLiteral("dev@example.com"));
    EXPECT_EQ(status->activeProject, QStringLiteral("quelbo-demo"));
    EXPECT_EQ(status->activeConfiguration, QStringLiteral("default"));

    auto projects = helper.client().clouds().gcloudProjects();
    ASSERT_TRUE(projects.has_value()) << quelboExternalHelperErrorMessage(projects.error()).toStdString();
    ASSERT_EQ(projects->size(), 2);
    EXPECT_EQ(projects->at(0).projectID, QStringLiteral("quelbo-demo"));

    auto services = helper.client().clouds().gcloudRunServices();
    ASSERT_TRUE(services.has_value()) << quelboExternalHelperErrorMessage(services.error()).toStdString();
    ASSERT_EQ(services->size(), 1);
    EXPECT_EQ(services->at(0).region, QStringLiteral("europe-west1"));
    EXPECT_TRUE(services->at(0).ready);

    EXPECT_TRUE(helper.client().clouds().selectGCloudProject(QStringLiteral("quelbo-demo")));
    // An identifier that would read as an option never reaches the tool.
    auto option = helper.client().clouds().selectGCloudProject(QStringLiteral("--impersonate-service-account=x"));
    ASSERT_FALSE(option.has_value());
    EXPECT_EQ(option.error().code, Code::gcloudFailed);
    // A list the tool refuses carries its error.
    auto sql = helper.client().clouds().gcloudSQLInstances();
    ASSERT_FALSE(sql.has_value());
    EXPECT_TRUE(sql.error().message.startsWith(QStringLiteral("ERROR: (gcloud)")));
}

TEST_F(HelperToolsTest, GoogleCloudWithoutAnAccountIsSignedOut)
{
    startWithTools({{QStringLiteral("FAKE_GCLOUD_SIGNED_OUT"), QStringLiteral("1")}});
    auto status = helper.client().clouds().gcloudStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->installed);
    EXPECT_FALSE(status->activeAccount.has_value());
    EXPECT_FALSE(status->activeProject.has_value());
}

TEST_F(HelperToolsTest, AwsStatusFollowsTheChosenProfileAndResourcesAreReduced)
{
    startWithTools();
    auto status = helper.client().clouds().awsStatus(QStringLiteral("staging"), std::nullopt);
    ASSERT_TRUE(status.has_value()) << quelboExternalHelperErrorMessage(status.error()).toStdString();
    EXPECT_TRUE(status->installed);
    EXPECT_EQ(status->version, QStringLiteral("2.15.30"));
    EXPECT_EQ(status->profiles, (QList<QString>{QStringLiteral("default"), QStringLiteral("staging")}));
    EXPECT_EQ(status->activeProfile, QStringLiteral("staging"));
    EXPECT_EQ(status->region, QStringLiteral("eu-west-1"));
    EXPECT_EQ(status->accountID, QStringLiteral("123456789012"));
    EXPECT_EQ(status->principalARN, QStringLiteral("arn:aws:iam::123456789012:user/dev"));

    auto instances = helper.client().clouds().cloudResources(QStringLiteral("POST"), QStringLiteral("v1/aws/ec2/instances"),
                                                    QuelboHelperCloudClient::awsRequestBody(std::nullopt, QStringLiteral("ap-south-1")),
                                                    QStringLiteral("AWS"));
    ASSERT_TRUE(instances.has_value()) << quelboExternalHelperErrorMessage(instances.error()).toStdString();
    ASSERT_EQ(instances->size(), 2);
    EXPECT_EQ(instances->at(0).id, QStringLiteral("i-0abc"));
    EXPECT_EQ(instances->at(0).name, QStringLiteral("web"));
    EXPECT_TRUE(instances->at(0).detail.contains(QStringLiteral("ap-south-1a"))) << instances->at(0).detail.toStdString();
    EXPECT_TRUE(instances->at(0).healthy);
    EXPECT_EQ(instances->at(1).name, QStringLiteral("i-0def"));
    EXPECT_EQ(instances->at(1).state, QStringLiteral("stopped"));
    EXPECT_FALSE(instances->at(1).healthy);

    auto databases = helper.client().clouds().cloudResources(QStringLiteral("POST"), QStringLiteral("v1/aws/rds/instances"), QJsonObject(),
                                                    QStringLiteral("AWS"));
    ASSERT_FALSE(databases.has_value());
    EXPECT_EQ(databases.error().code, Code::awsFailed);
    EXPECT_TRUE(databases.error().message.contains(QStringLiteral("AccessDenied")));
}

TEST_F(HelperToolsTest, AwsWithoutCredentialsIsInstalledWithoutAnAccount)
{
    startWithTools({{QStringLiteral("FAKE_AWS_SIGNED_OUT"), QStringLiteral("1")}});
    auto status = helper.client().clouds().awsStatus(std::nullopt, std::nullopt);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->installed);
    EXPECT_EQ(status->activeProfile, QStringLiteral("default"));
    EXPECT_EQ(status->region, QStringLiteral("us-east-1"));
    EXPECT_FALSE(status->accountID.has_value());
    EXPECT_TRUE(status->message.value_or(QString()).startsWith(QStringLiteral("Unable to locate credentials")));
}

TEST_F(HelperToolsTest, AzureStatusSubscriptionsAndMachines)
{
    startWithTools();
    auto status = helper.client().clouds().azureStatus();
    ASSERT_TRUE(status.has_value()) << quelboExternalHelperErrorMessage(status.error()).toStdString();
    EXPECT_EQ(status->version, QStringLiteral("2.64.0"));
    EXPECT_EQ(status->signedInUser, QStringLiteral("dev@example.com"));
    EXPECT_EQ(status->activeSubscriptionID, QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));
    EXPECT_EQ(status->activeSubscriptionName, QStringLiteral("Production"));
    ASSERT_EQ(status->subscriptions.size(), 2);
    EXPECT_FALSE(status->subscriptions[0].isDefault);

    auto machines = helper.client().clouds().cloudResources(QStringLiteral("GET"), QStringLiteral("v1/azure/vm/instances"), std::nullopt,
                                                   QStringLiteral("Azure"));
    ASSERT_TRUE(machines.has_value()) << quelboExternalHelperErrorMessage(machines.error()).toStdString();
    ASSERT_EQ(machines->size(), 2);
    EXPECT_EQ(machines->at(0).name, QStringLiteral("vm1"));
    EXPECT_TRUE(machines->at(0).healthy);
    EXPECT_EQ(machines->at(1).state, QStringLiteral("VM deallocated"));
    EXPECT_FALSE(machines->at(1).healthy);

    EXPECT_TRUE(helper.client().clouds().selectAzureSubscription(QStringLiteral("11111111-2222-3333-4444-555555555555")));
    auto option = helper.client().clouds().selectAzureSubscription(QStringLiteral("--help"));
    ASSERT_FALSE(option.has_value());
    EXPECT_EQ(option.error().code, Code::azureFailed);
}

TEST_F(HelperToolsTest, AzureSignedOutHasNoActiveSubscription)
{
    startWithTools({{QStringLiteral("FAKE_AZ_SIGNED_OUT"), QStringLiteral("1")}});
    auto status = helper.client().clouds().azureStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->installed);
    EXPECT_TRUE(status->subscriptions.isEmpty());
    EXPECT_FALSE(status->activeSubscriptionID.has_value());
}

// Both forms of the GitHub tool's status give the same accounts.
class HelperGitHubTest : public HelperToolsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HelperGitHubTest, AccountsAreReadFromTheToolsStatus)
{
    QMap<QString, QString> extra;
    if (GetParam())
        extra.insert(QStringLiteral("FAKE_GH_JSON"), QStringLiteral("1"));
    startWithTools(extra);
    auto status = helper.client().accounts().githubRequest(QStringLiteral("v1/github/accounts"), QStringLiteral("GET"), {}, std::nullopt);
    ASSERT_TRUE(status.has_value()) << quelboExternalHelperErrorMessage(status.error()).toStdString();
    EXPECT_TRUE(status->cliInstalled);
    ASSERT_EQ(status->accounts.size(), 2);
    EXPECT_EQ(status->accounts[0].login, QStringLiteral("octocat"));
    EXPECT_TRUE(status->accounts[0].active);
    EXPECT_EQ(status->accounts[0].gitProtocol, QStringLiteral("https"));
    EXPECT_EQ(status->accounts[1].login, QStringLiteral("hubot"));
    EXPECT_FALSE(status->accounts[1].active);
    EXPECT_FALSE(status->accounts[1].state.isEmpty());
    EXPECT_NE(status->accounts[1].state, status->accounts[0].state);
}

INSTANTIATE_TEST_SUITE_P(TextAndJson, HelperGitHubTest, ::testing::Bool());

TEST_F(HelperToolsTest, GitHubSwitchAndSignOutNameTheAccountSafely)
{
    startWithTools();
    auto switched = helper.client().accounts().switchGitHubAccount(QStringLiteral("hubot"));
    ASSERT_TRUE(switched.has_value()) << quelboExternalHelperErrorMessage(switched.error()).toStdString();
    EXPECT_EQ(switched->message, QStringLiteral("Switched to hubot."));

    auto refused = helper.client().accounts().logOutGitHubAccount(QStringLiteral("ghost"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, Code::githubFailed);
    EXPECT_EQ(refused.error().message, QStringLiteral("not logged in to github.com account ghost"));

    for (const QString &login : {QStringLiteral("--help"), QStringLiteral("a b"), QString()}) {
        auto bad = helper.client().accounts().switchGitHubAccount(login);
        ASSERT_FALSE(bad.has_value()) << login.toStdString();
        EXPECT_EQ(bad.error().code, Code::githubFailed);
    }
}

} // namespace
