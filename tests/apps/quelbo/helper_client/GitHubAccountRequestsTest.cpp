/*
 * Checks that the account status decodes only with its required fields and survives being written
 * and read again, and that a GitHub reply without accounts turns into an error with the Helper's
 * own text.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperAccountClient.h"

#include <QJsonDocument>

namespace {

TEST(GitHubAccountWire, AccountsStatusShapes)
{
    struct Case {
        const char *body;
        bool decodes;
    };
    // The refused bodies are one without accounts and one whose account lacks gitProtocol. An
    // empty account list is fine, and the Git user fields and the message may be absent.
    const Case cases[] = {
        {R"({"ok":true,"cliInstalled":false,"accounts":[]})", true},
        {R"({"ok":true,"cliInstalled":true,"accounts":[{"login":"ada","active":true,"state":"Logged in","gitProtocol":"ssh"}],
            "gitUserName":"Ada","gitUserEmail":"ada@example.org","message":"Switched"})", true},
        {R"({"ok":false,"cliInstalled":true})", false},
        {R"({"ok":true,"cliInstalled":true,"accounts":[{"login":"ada","active":true,"state":"Logged in"}]})", false},
    };
    for (const Case &c : cases) {
        auto status = QuelboHelperAccountClient::GitHubAccountsStatus::fromJson(QJsonDocument::fromJson(c.body).object());
        EXPECT_EQ(status.has_value(), c.decodes) << c.body;
        // Only a decoded status can be written back; a field lost by toJson would make the two
        // differ.
        if (status) {
            EXPECT_EQ(QuelboHelperAccountClient::GitHubAccountsStatus::fromJson(status->toJson()), status) << c.body;
        }
    }
}

TEST_F(HelperClientTest, GitHubReplyWithoutAccountsSaysWhy)
{
    fake.route("POST", "/v1/github/login",
               FakeHelper::Response{200, R"({"ok":false,"cliInstalled":false,"stderr":"gh: command not found"})"});
    auto result = client->accounts().githubRequest("v1/github/login", "POST", {}, 600);
    ASSERT_FALSE(result.has_value());
    // The HTTP status was 200, yet the call fails and stderr becomes the message.
    EXPECT_EQ(result.error(), (QuelboExternalHelperError{Code::githubFailed, "gh: command not found"}));
    EXPECT_EQ(QJsonDocument::fromJson(fake.requests().last().body).object(), QJsonObject{});
}

} // namespace
