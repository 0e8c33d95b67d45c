#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperCloudClient.h"

#include <QJsonDocument>

namespace {

QByteArray commandReply(bool ok, int exitCode, const QString &out, const QString &err)
{
    return QJsonDocument(QJsonObject{{"ok", ok}, {"exitCode", exitCode}, {"stdout", out}, {"stderr", err}})
        .toJson(QJsonDocument::Compact);
}

const QString updateText = "GCP Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then try again.";

// Shaped like the tool's indented JSON output, trimmed to a few keys.
const char *runServices = R"([
  {
    "apiVersion": "serving.knative.dev/v1",
    "kind": "Service",
    "metadata": {
      "labels": {"cloud.googleapis.com/location": "europe-west1", "run.googleapis.com/region": "ignored"},
      "name": "api10"
    },
    "status": {
      "conditions": [
        {"status": "False", "type": "Ready"},
        {"status": "true", "type": "Ready"}
      ],
      "url": "https://api10-xyz.a.run.app"
    }
  },
  {
    "metadata": {"labels": {"run.googleapis.com/region": "us-central1"}, "name": "API2"},
    "status": {"conditions": [{"status": "True", "type": "ready"}]}
  },
  {"metadata": {"name": "bare"}},
  {"metadata": {"name": ""}},
  {"status": {"url": "https://nameless.a.run.app"}}
]
)";

TEST(GoogleCloudLists, CloudRunServices)
{
    const auto services = QuelboHelperWire::parseGCloudRunServices(runServices);
    ASSERT_TRUE(services.has_value()) << qPrintable(services.error());
    const QList<QuelboHelperCloudClient::GCloudRunService> expected{
        {"API2", "us-central1", std::nullopt, false},
        {"api10", "europe-west1", QString("https://api10-xyz.a.run.app"), true},
        {"bare", "\u2014", std::nullopt, false},
    };
    EXPECT_EQ(*services, expected);
}

TEST(GoogleCloudLists, ComputeInstances)
{
    const char *output = R"([
  {
    "name": "worker-10",
    "zone": "https://www.googleapis.com/compute/v1/projects/demo/zones/europe-west1-b",
    "machineType": "https://www.googleapis.com/compute/v1/projects/demo/zones/europe-west1-b/machineTypes/e2-medium",
    "status": "RUNNING",
    "networkInterfaces": [
      {"networkIP": "10.0.0.2", "accessConfigs": [{"natIP": "34.1.2.3"}, {"natIP": "34.9.9.9"}]},
      {"networkIP": "10.0.1.2", "accessConfigs": [{"natIP": "35.0.0.1"}]}
    ]
  },
  {"name": "worker-2", "zone": "us-east1-c/", "status": "", "networkInterfaces": [{"networkIP": "10.0.0.3"}]},
  {"name": "bare"}
]
)";
    const auto instances = QuelboHelperWire::parseGCloudComputeInstances(output);
    ASSERT_TRUE(instances.has_value()) << qPrintable(instances.error());
    const QList<QuelboHelperCloudClient::GCloudComputeInstance> expected{
        {"bare", "\u2014", "\u2014", "UNKNOWN", std::nullopt, std::nullopt},
        {"worker-2", "us-east1-c", "\u2014", "", QString("10.0.0.3"), std::nullopt},
        {"worker-10", "europe-west1-b", "e2-medium", "RUNNING", QString("10.0.0.2"), QString("34.1.2.3")},
    };
    EXPECT_EQ(*instances, expected);
}

TEST(GoogleCloudLists, SQLInstancesAndProjects)
{
    const char *sql = R"([
  {"name": "main-db", "databaseVersion": "POSTGRES_15", "region": "europe-west1", "state": "RUNNABLE",
   "connectionName": "demo:europe-west1:main-db", "settings": {"tier": "db-f1-micro"}},
  {"name": "Archive", "region": ""}
])";
    const auto instances = QuelboHelperWire::parseGCloudSQLInstances(sql);
    ASSERT_TRUE(instances.has_value());
    const QList<QuelboHelperCloudClient::GCloudSQLInstance> expected{
        {"Archive", "Unknown", "", "UNKNOWN", std::nullopt, std::nullopt},
        {"main-db", "POSTGRES_15", "europe-west1", "RUNNABLE", QString("db-f1-micro"), QString("demo:europe-west1:main-db")},
    };
    EXPECT_EQ(*instances, expected);

    const auto projects = QuelboHelperWire::parseGCloudProjects(
        R"([{"projectId":"z-1","name":"Zeta","lifecycleState":"ACTIVE","projectNumber":"1"},
            {"projectId":"a-1","name":"alpha","lifecycleState":"ACTIVE"}])");
    ASSERT_TRUE(projects.has_value());
    EXPECT_EQ(*projects, (QList<QuelboHelperCloudClient::GCloudProject>{{"a-1", "alpha", "ACTIVE"}, {"z-1", "Zeta", "ACTIVE"}}));

    for (const char *bad : {R"([{"projectId":"a","name":"A"}])", "", "{}", R"([{"name":null}])"})
        EXPECT_FALSE(QuelboHelperWire::parseGCloudProjects(bad).has_value()) << bad;
}

class GoogleCloudRequestsTest : public HelperClientTest {};

TEST_F(GoogleCloudRequestsTest, Status)
{
    fake.route("POST", "/v1/gcloud/status",
               FakeHelper::Response{200, R"({"ok":true,"installed":true,"version":"489.0.0","activeAccount":null,"activeProject":"demo"})"});
    auto status = client->clouds().gcloudStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->installed);
    EXPECT_FALSE(status->activeAccount.has_value());
    EXPECT_EQ(status->activeProject, "demo");
    EXPECT_TRUE(fake.requests()[0].body.isEmpty());
    EXPECT_FALSE(fake.requests()[0].headers.contains("Content-Type"));

    struct Case {
        qint64 status;
        QByteArray body;
        Code code;
    };
    const Case cases[] = {
        {404, "", Code::gcloudFailed},
        {401, "", Code::unauthorized},
        {503, "", Code::invalidResponse},
        {200, R"({"ok":true})", Code::decodingFailed},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/gcloud/status", FakeHelper::Response{c.status, c.body});
        auto result = client->clouds().gcloudStatus();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().code, c.code) << c.status;
    }
    fake.route("POST", "/v1/gcloud/status", FakeHelper::Response{404, ""});
    EXPECT_EQ(client->clouds().gcloudStatus().error().message, updateText);
}

TEST_F(GoogleCloudRequestsTest, CommandFailuresAndLists)
{
    struct Case {
        QByteArray reply;
        QString message;
    };
    const Case cases[] = {
        {commandReply(false, 1, "", " ERROR: (gcloud) You do not currently have an active account selected.\n"),
         "ERROR: (gcloud) You do not currently have an active account selected."},
        {commandReply(true, 2, "  listed nothing \n", " \n"), "listed nothing"},
        {commandReply(false, 0, "", ""), "Google Cloud CLI command failed."},
    };
    for (const Case &c : cases) {
        fake.route("GET", "/v1/gcloud/sql/instances", FakeHelper::Response{200, c.reply});
        EXPECT_EQ(client->clouds().gcloudSQLInstances(), std::unexpected(Error{Code::gcloudFailed, c.message}));
    }

    fake.route("GET", "/v1/gcloud/cloud-run/services", FakeHelper::Response{200, commandReply(true, 0, runServices, "")});
    auto services = client->clouds().gcloudRunServices();
    ASSERT_TRUE(services.has_value());
    EXPECT_EQ(services->size(), 3);

    // An empty output is no list at all.
    fake.route("GET", "/v1/gcloud/compute/instances", FakeHelper::Response{200, commandReply(true, 0, "", "")});
    EXPECT_EQ(client->clouds().gcloudComputeInstances().error().code, Code::decodingFailed);

    fake.route("GET", "/v1/gcloud/projects", FakeHelper::Response{404, ""});
    EXPECT_EQ(client->clouds().gcloudProjects(), std::unexpected(Error{Code::gcloudFailed, updateText}));

    fake.route("POST", "/v1/gcloud/project/select", FakeHelper::Response{200, commandReply(true, 0, "Updated property", "")});
    fake.clearRequests();
    EXPECT_TRUE(client->clouds().selectGCloudProject("demo-123").has_value());
    EXPECT_EQ(json(fake.requests()[0].body), (QJsonObject{{"projectID", "demo-123"}}));

    fake.route("POST", "/v1/gcloud/login", FakeHelper::Response{200, commandReply(true, 0, "", "")});
    fake.clearRequests();
    EXPECT_TRUE(client->clouds().gcloudRequest("POST", "v1/gcloud/login", std::nullopt, 605).has_value());
    EXPECT_TRUE(fake.requests()[0].body.isEmpty());
}

} // namespace
