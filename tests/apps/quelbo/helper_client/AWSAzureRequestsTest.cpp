/*
 * Checks the cloud calls of the Helper client against a fake Helper that answers with canned JSON.
 * A test routes a reply for a method and path, makes the call through client->clouds(), then looks
 * at the decoded result or at the request the fake recorded. The fake keeps its routes and
 * recorded requests between steps, so routing a path again replaces its answer, and a test that
 * reads requests()[0] after earlier calls has to clear the record first.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperCloudClient.h"

#include <QJsonDocument>

namespace {

// Encodes in compact form the four fields that the Azure command tests vary. ok and exitCode are
// set apart from each other, so a case can pair ok true with a failing exit code.
QByteArray commandReply(bool ok, int exitCode, const QString &out, const QString &err)
{
    return QJsonDocument(QJsonObject{{"ok", ok}, {"exitCode", exitCode}, {"stdout", out}, {"stderr", err}})
        .toJson(QJsonDocument::Compact);
}

class AWSAzureRequestsTest : public HelperClientTest {};

TEST_F(AWSAzureRequestsTest, AWSStatusBodyAndDecoding)
{
    fake.route("POST", "/v1/aws/status",
               FakeHelper::Response{200, R"({"ok":true,"installed":true,"version":"aws-cli/2.17.0","activeProfile":"dev",
                   "region":"eu-west-1","accountID":"123456789012","principalARN":null,"profiles":["default","dev"]})"});
    struct Case {
        std::optional<QString> profile;
        std::optional<QString> region;
        QJsonObject body;
    };
    // An absent option and an empty one must stay distinct on the wire: nullopt leaves the key
    // out, so the first case sends {}, while QString("") sends {"profile":""}.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {QString(""), std::nullopt, {{"profile", ""}}},
        {QString("dev"), QString("eu-west-1"), {{"profile", "dev"}, {"region", "eu-west-1"}}},
    };
    for (const Case &c : cases) {
        // Without this, requests()[0] below would still be the request of the first case.
        fake.clearRequests();
        auto status = client->clouds().awsStatus(c.profile, c.region);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->profiles, (QList<QString>{"default", "dev"}));
        EXPECT_FALSE(status->principalARN.has_value());
        // The bytes are compared, not the parsed object, so the client has to send compact JSON as
        // well as the right keys.
        EXPECT_EQ(fake.requests()[0].body, QJsonDocument(c.body).toJson(QJsonDocument::Compact));
    }
    // For a status call, ok false is still a result and not an error: a missing tool is reported
    // through the installed field.
    fake.route("POST", "/v1/aws/status", FakeHelper::Response{200, R"({"ok":false,"installed":false,"profiles":[]})"});
    auto notInstalled = client->clouds().awsStatus(std::nullopt, std::nullopt);
    ASSERT_TRUE(notInstalled.has_value());
    EXPECT_FALSE(notInstalled->installed);
    // This reply has no profiles key. The list is required even when ok is true, and the empty
    // list in the reply before it shows that empty and absent differ.
    fake.route("POST", "/v1/aws/status", FakeHelper::Response{200, R"({"ok":true,"installed":true})"});
    EXPECT_EQ(client->clouds().awsStatus(std::nullopt, std::nullopt).error().code, Code::decodingFailed);
}

TEST_F(AWSAzureRequestsTest, AzureStatusDecoding)
{
    fake.route("POST", "/v1/azure/status",
               FakeHelper::Response{200, R"({"ok":true,"installed":true,"signedInUser":"ada@example.com",
                   "subscriptions":[{"id":"s1","name":"Pay-As-You-Go","state":"Enabled","isDefault":true}]})"});
    auto status = client->clouds().azureStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->subscriptions, (QList<QuelboHelperCloudClient::AzureSubscription>{{"s1", "Pay-As-You-Go", "Enabled", true}}));
    EXPECT_TRUE(fake.requests()[0].body.isEmpty());

    // The first reply lacks the subscriptions list and the second lacks isDefault inside an entry.
    // One incomplete entry fails the whole reply instead of being dropped.
    for (const char *bad : {R"({"ok":true,"installed":true})",
                            R"({"ok":true,"installed":true,"subscriptions":[{"id":"s1","name":"n","state":"Enabled"}]})"}) {
        fake.route("POST", "/v1/azure/status", FakeHelper::Response{200, bad});
        EXPECT_EQ(client->clouds().azureStatus().error().code, Code::decodingFailed) << bad;
    }
}

TEST_F(AWSAzureRequestsTest, ResourceLists)
{
    const QByteArray resources = R"({"ok":true,"resources":[
        {"id":"i-2","name":"web","detail":"t3.micro · eu-west-1a","state":"running","healthy":true},
        {"id":"i-1","name":"api","detail":"t3.small","state":"stopped","healthy":false}]})";
    fake.route("POST", "/v1/aws/ec2/instances", FakeHelper::Response{200, resources});
    auto list = client->clouds().cloudResources("POST", "v1/aws/ec2/instances", QuelboHelperCloudClient::awsRequestBody(QString("dev"), std::nullopt), "AWS");
    ASSERT_TRUE(list.has_value());
    // The Helper's order stands.
    EXPECT_EQ(*list, (QList<QuelboHelperCloudClient::CloudResource>{{"i-2", "web", "t3.micro · eu-west-1a", "running", true},
                                                    {"i-1", "api", "t3.small", "stopped", false}}));
    EXPECT_EQ(json(fake.requests()[0].body), (QJsonObject{{"profile", "dev"}}));

    struct Case {
        QString method;
        QString path;
        QString provider;
        qint64 status;
        QByteArray body;
        Error error;
    };
    // A message in the reply is used as it stands, even when empty, and only an absent one gives
    // "Resource discovery failed." The provider argument picks both the error code and the name in
    // the 404 text, while 401 and 502 give the same errors whatever the provider.
    const Case cases[] = {
        {"POST", "v1/aws/rds/instances", "AWS", 200, R"({"ok":false,"resources":[]})", {Code::awsFailed, "Resource discovery failed."}},
        {"GET", "v1/azure/vm/instances", "Azure", 200, R"({"ok":false,"resources":[]})", {Code::azureFailed, "Resource discovery failed."}},
        {"GET", "v1/azure/sql/servers", "Azure", 200, R"({"ok":false,"resources":[],"message":""})", {Code::azureFailed, ""}},
        {"POST", "v1/aws/rds/instances", "AWS", 404, "",
         {Code::awsFailed, "AWS Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then try again."}},
        {"GET", "v1/azure/container-apps", "Azure", 404, "",
         {Code::azureFailed, "Azure Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then try again."}},
        {"GET", "v1/azure/container-apps", "Azure", 401, "", Error::unauthorized()},
        {"GET", "v1/azure/container-apps", "Azure", 502, "", Error::invalidResponse()},
    };
    for (const Case &c : cases) {
        // The client is given paths without a leading slash, but the fake matches them with one,
        // so it is added here.
        fake.route(c.method, "/" + c.path, FakeHelper::Response{c.status, c.body});
        EXPECT_EQ(client->clouds().cloudResources(c.method, c.path, std::nullopt, c.provider), std::unexpected(c.error))
            << qPrintable(c.path) << " " << c.status;
    }
    // healthy holds the string "yes" where a boolean is needed. It is not converted, and the list
    // fails to decode.
    fake.route("GET", "/v1/azure/vm/instances",
               FakeHelper::Response{200, R"({"ok":true,"resources":[{"id":"1","name":"n","detail":"d","state":"s","healthy":"yes"}]})"});
    EXPECT_EQ(client->clouds().cloudResources("GET", "v1/azure/vm/instances", std::nullopt, "Azure").error().code, Code::decodingFailed);
}

TEST_F(AWSAzureRequestsTest, AzureCommands)
{
    struct Case {
        QByteArray reply;
        std::optional<QString> message; // nothing: success
    };
    // Success needs both ok true and exit code 0, so the second case fails although ok is true.
    // The message is the trimmed stderr if that is not blank, then the trimmed stdout, then
    // "Command failed." In the third case stderr is only white space, so "  Logout failed: no
    // account \n" from stdout is used, without its outer spaces.
    const Case cases[] = {
        {commandReply(true, 0, "[]", ""), std::nullopt},
        {commandReply(true, 2, "", ""), QString("Command failed.")},
        {commandReply(false, 1, "  Logout failed: no account \n", "\n "), QString("Logout failed: no account")},
        {commandReply(false, 1, "out", "ERROR: Please run 'az login'"), QString("ERROR: Please run 'az login'")},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/azure/logout", FakeHelper::Response{200, c.reply});
        auto result = client->clouds().azureRequest("POST", "v1/azure/logout", std::nullopt, 65, "Azure");
        if (c.message) {
            EXPECT_EQ(result, std::unexpected(Error{Code::azureFailed, *c.message}));
        } else {
            EXPECT_TRUE(result.has_value());
        }
    }
    fake.route("POST", "/v1/azure/login", FakeHelper::Response{404, ""});
    // A 404 means a Helper without this endpoint, so commands give the same update text as the
    // resource lists.
    EXPECT_EQ(client->clouds().azureRequest("POST", "v1/azure/login", std::nullopt, 605, "Azure"),
              std::unexpected(Error{Code::azureFailed,
                                    "Azure Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then try again."}));

    fake.route("POST", "/v1/azure/subscription/select", FakeHelper::Response{200, commandReply(true, 0, "", "")});
    // The earlier logout and login calls are dropped here so that index 0 is the select request.
    fake.clearRequests();
    EXPECT_TRUE(client->clouds().selectAzureSubscription("0000-1111").has_value());
    EXPECT_EQ(json(fake.requests()[0].body), (QJsonObject{{"subscriptionID", "0000-1111"}}));
    EXPECT_EQ(fake.requests()[0].headers.value("Content-Type"), "application/json");
}

} // namespace
