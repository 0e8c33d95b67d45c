/*
 * Runs the GitHub accounts model against a fake Helper that serves canned replies and records the
 * requests it receives. A test sets a route, calls the model, waits for isWorking to clear, and
 * then compares the model's state and the request that was sent. The replies cover success,
 * failures of the Helper itself, failures of the tool behind it, and silence. The last test uses
 * the built Helper instead, to show that the two really understand each other.
 */
#include "PreferencesTestSupport.h"

#include "apps/quelbo/preferences/model/QuelboGitHubAccountsModel.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using HelperState = QuelboGitHubAccountsModel::HelperState;

// The identity is complete and the accounts differ in every field, with "ada" active and "bob"
// failed; tests use "bob" as the account to switch to or sign out.
const QByteArray twoAccounts = R"({"ok":true,"cliInstalled":true,"gitUserName":"Ada","gitUserEmail":"ada@example.com",
  "accounts":[{"login":"ada","active":true,"state":"success","gitProtocol":"https"},
              {"login":"bob","active":false,"state":"failed","gitProtocol":"ssh"}]})";

class GitHubAccountsModelTest : public TempHomeTest {
protected:
    // The order matters: the client is made for a fake that is already running, and the model
    // works through that client.
    void SetUp() override
    {
        ASSERT_TRUE(fake.start());
        client = makePreferencesHelperClient(fake);
        model = std::make_unique<QuelboGitHubAccountsModel>(*client);
    }
    // An idle model passes at once, so this must come after the call that starts a request.
    bool finished()
    {
        return eventually([this] { return !model->state().isWorking; });
    }

    // Destruction runs in reverse order, so the model goes before its client and the client before
    // the fake.
    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client;
    std::unique_ptr<QuelboGitHubAccountsModel> model;
};

} // namespace

TEST_F(GitHubAccountsModelTest, AReplyReplacesTheAccountsAndTheTypedIdentity)
{
    fake.route("GET", "/v1/github/accounts", FakeHelper::Response{200, twoAccounts});
    model->refresh();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(model->state().status);
    EXPECT_EQ(model->state().status->accounts.size(), 2);
    EXPECT_EQ(model->state().gitUserName, QStringLiteral("Ada"));

    // Unsaved edits give way to what the Helper reports; a missing e-mail empties the field.
    model->setGitUserName(QStringLiteral("typed"));
    model->setGitUserEmail(QStringLiteral("typed@example.com"));
    fake.route("POST", "/v1/github/switch", FakeHelper::Response{200, R"({"ok":true,"cliInstalled":true,"accounts":[],"gitUserName":"Bob"})"});
    model->switchAccount(QStringLiteral("bob"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(model->state().gitUserName, QStringLiteral("Bob"));
    EXPECT_EQ(model->state().gitUserEmail, QString());
    // The switch is the last request, so no separate refresh follows it; the new accounts and
    // identity come from its own reply.
    const auto sent = fake.requests().last();
    EXPECT_EQ(sent.path, QStringLiteral("/v1/github/switch"));
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), QJsonObject({{"login", "bob"}}));
}

TEST_F(GitHubAccountsModelTest, TheIdentityIsSentExactlyAsTyped)
{
    fake.route("POST", "/v1/git/identity", FakeHelper::Response{200, R"({"ok":true,"cliInstalled":false,"accounts":[]})"});
    model->setGitUserName(QStringLiteral("  Ada Lovelace "));
    model->setGitUserEmail(QStringLiteral("ada@example.com"));
    model->saveIdentity();
    ASSERT_TRUE(finished());
    // The two leading spaces and the trailing one must arrive untrimmed.
    EXPECT_EQ(QJsonDocument::fromJson(fake.requests().last().body).object(),
              QJsonObject({{"name", "  Ada Lovelace "}, {"email", "ada@example.com"}}));
}

TEST_F(GitHubAccountsModelTest, FailuresByKind)
{
    // Each row: the Helper's answer to a sign-out of "bob" after a good
    // refresh, and what the pane is left with.
    struct Case {
        const char *name;
        FakeHelper::Response reply;
        HelperState state;
        bool keepsAccounts;
        // No value means that no message may be shown, which is not the same as an empty one.
        std::optional<QString> error;
    };
    FakeHelper::Response dropped;
    dropped.dropConnection = true;
    // The first three rows say that the Helper itself is of no use: the accounts go, and the state
    // explains it without a message. In the last three the Helper did answer, so the accounts stay
    // and a message names the action. It ends with the tool's stderr, or with a general sentence
    // when there is none. "Garbled" is valid JSON, but an array where an object is expected.
    const QList<Case> cases = {
        {"not authorised", FakeHelper::Response{401, R"({"ok":false})"}, HelperState::unavailable, false, std::nullopt},
        {"gone", dropped, HelperState::unavailable, false, std::nullopt},
        {"too old", FakeHelper::Response{404, R"({"ok":false})"}, HelperState::updateRequired, false, std::nullopt},
        {"tool failed", FakeHelper::Response{200, R"({"ok":false,"stderr":"gh: not logged in"})"}, HelperState::ready, true,
         QStringLiteral("Could not sign out @bob: gh: not logged in")},
        {"tool failed silently", FakeHelper::Response{200, R"({"ok":false})"}, HelperState::ready, true,
         QStringLiteral("Could not sign out @bob: Quelbo Helper could not complete the GitHub request")},
        {"garbled", FakeHelper::Response{200, R"([1,2])"}, HelperState::ready, true,
         QStringLiteral("Could not sign out @bob: Quelbo Helper returned an invalid response")},
    };
    fake.route("GET", "/v1/github/accounts", FakeHelper::Response{200, twoAccounts});
    for (const Case &c : cases) {
        // A new model for each row keeps an unavailable state or a message from leaking into the
        // next; the refresh gives it accounts to keep or lose.
        model = std::make_unique<QuelboGitHubAccountsModel>(*client);
        model->refresh();
        ASSERT_TRUE(finished()) << c.name;
        fake.route("POST", "/v1/github/logout", c.reply);
        model->signOut(QStringLiteral("bob"));
        ASSERT_TRUE(finished()) << c.name;
        EXPECT_EQ(model->state().helperState, c.state) << c.name;
        EXPECT_EQ(model->state().status.has_value(), c.keepsAccounts) << c.name;
        EXPECT_EQ(model->state().errorMessage, c.error) << c.name;
        // The identity fields survive in every row, even where the accounts are dropped.
        EXPECT_EQ(model->state().gitUserName, QStringLiteral("Ada")) << c.name;
    }
}

// A Helper that never answers is as good as none: the pane's Helper-required
// notice, not a request error.
TEST_F(GitHubAccountsModelTest, ARefreshThatTimesOutShowsTheHelperAsRequired)
{
    // A good refresh comes first, so that there is a status for the timeout to take away.
    fake.route("GET", "/v1/github/accounts", FakeHelper::Response{200, twoAccounts});
    model->refresh();
    ASSERT_TRUE(finished());
    FakeHelper::Response silent;
    silent.noReply = true;
    fake.route("GET", "/v1/github/accounts", silent);
    model->refresh();
    // The model goes on working until the request is given up, so this wait sets its own long
    // limit instead of using finished().
    ASSERT_TRUE(eventually([this] { return !model->state().isWorking; }, 30000));
    EXPECT_EQ(model->state().helperState, HelperState::unavailable);
    EXPECT_FALSE(model->state().status);
    EXPECT_EQ(model->state().errorMessage, std::nullopt);
}

TEST_F(GitHubAccountsModelTest, OneRequestAtATime)
{
    FakeHelper::Response slow{200, twoAccounts};
    // Keeps the refresh under way while the next two calls are made.
    slow.delayMs = 300;
    fake.route("GET", "/v1/github/accounts", slow);
    model->refresh();
    model->signIn();
    model->switchAccount(QStringLiteral("bob"));
    ASSERT_TRUE(finished());
    // The calls made meanwhile are dropped and not queued: nothing more is sent once the refresh
    // is done.
    EXPECT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests().first().path, QStringLiteral("/v1/github/accounts"));
}

TEST_F(GitHubAccountsModelTest, TheBuiltHelperAnswersTheAccountsRequest)
{
    BuiltHelper helper(home);
    ASSERT_TRUE(helper.start());
    QuelboGitHubAccountsModel real(helper.client());
    real.refresh();
    ASSERT_TRUE(eventually([&] { return !real.state().isWorking; }, 30000));
    // Which accounts are found depends on the machine, so only a ready Helper and a good status
    // are expected.
    EXPECT_EQ(real.state().helperState, HelperState::ready);
    ASSERT_TRUE(real.state().status) << real.state().errorMessage.value_or(QString()).toStdString();
    EXPECT_TRUE(real.state().status->ok);
}
