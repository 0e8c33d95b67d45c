#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QByteArray taskReply = R"({"ok":false,"exitCode":1,"stdout":"src/a.py:3: error: bad","stderr":"",
    "pythonExecutable":"/w/.venv/bin/python","virtualEnvironment":"/w/.venv","coverageJSON":"{}"})";

TEST_F(HelperClientTest, TaskResultKeepsAFailedToolRun)
{
    fake.route("POST", "/v1/project/task", FakeHelper::Response{200, taskReply});
    auto result = client->runs().runProjectTask("mypy", QUrl::fromLocalFile("/w"), {"--strict", "src"}, false, QString("/opt/py"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QuelboHelperRunClient::ProjectTaskResult{false, 1, "src/a.py:3: error: bad", "", QString("/w/.venv/bin/python"),
                                                  QString("/w/.venv"), false}));
    const QJsonObject body = json(fake.requests().last().body);
    EXPECT_EQ(body.value("task"), "mypy");
    EXPECT_EQ(body.value("projectPath"), "/w");
    EXPECT_EQ(body.value("arguments").toArray(), (QJsonArray{"--strict", "src"}));
    EXPECT_EQ(body.value("customInterpreterPath"), "/opt/py");
    EXPECT_FALSE(body.value("requestID").toString().isEmpty());

    struct Case {
        FakeHelper::Response response;
        Code error;
    };
    const Case cases[] = {
        {{401, ""}, Code::unauthorized},
        {{404, ""}, Code::invalidResponse},
        {{200, R"({"ok":true,"exitCode":0,"stdout":""})"}, Code::decodingFailed},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/project/task", c.response);
        auto failed = client->runs().runProjectTask("test", QUrl::fromLocalFile("/w"), {}, true, std::nullopt);
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().code, c.error);
        EXPECT_FALSE(client->activeRunID().has_value());
    }
}

// The Helper answers the task late (on a thread of its own), so a stop can
// be sent while the task is pending.
class PendingTaskTest : public HelperClientTest {
protected:
    QFuture<Client::Result<QuelboHelperRunClient::ProjectTaskResult>> startTask(bool tracked)
    {
        fake.route("POST", "/v1/project/task", FakeHelper::Response{200, taskReply, 2000});
        auto task = client->async(
            [this, tracked] { return client->runs().runProjectTask("test", QUrl::fromLocalFile("/w"), {}, tracked, std::nullopt); });
        EXPECT_TRUE(fake.waitForRequests(1));
        requestID = json(fake.requests().first().body).value("requestID").toString();
        return task;
    }
    QString requestID;
};

TEST_F(PendingTaskTest, TrackedTaskCanBeStopped)
{
    fake.route("POST", "/v1/process/stop", FakeHelper::Response{200, R"({"ok":true,"stopped":true,"message":"killed"})"});
    auto task = startTask(true);
    EXPECT_EQ(client->activeRunID(), requestID);
    EXPECT_TRUE(client->runs().stopActiveRun());
    auto result = task.result();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->wasStopped);
    EXPECT_FALSE(client->stoppedRunIDs().contains(requestID));
    EXPECT_FALSE(client->activeRunID().has_value());
}

TEST_F(PendingTaskTest, UntrackedTaskIsOutOfStopsReach)
{
    auto task = startTask(false);
    EXPECT_FALSE(client->activeRunID().has_value());
    EXPECT_FALSE(client->runs().stopActiveRun());
    auto result = task.result();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->wasStopped);
    EXPECT_EQ(fake.requests().size(), 1); // no stop was sent
}

TEST_F(PendingTaskTest, NewerRunKeepsTheActiveSlot)
{
    auto task = startTask(true);
    client->setActiveRunID(QString("NEWER-RUN"));
    ASSERT_TRUE(task.result().has_value());
    EXPECT_EQ(client->activeRunID(), QString("NEWER-RUN"));
}

} // namespace
