/*
 * Pins how replies from the Helper become results or errors, first in the plain mapping functions
 * and then through a client that talks to the fake Helper. The plain tests walk tables of status
 * codes and error values without any transport. The fixture tests set a route on the fake, call
 * the client and compare the outcome, then read back the recorded requests to check what was sent.
 * A route has to be in place before the call it answers, and the fake is killed only once no more
 * replies are needed.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperAccountClient.h"
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"

#include <QJsonDocument>

namespace {

// One status means different things under different policies. A 404 is an invalid response under
// strict, a call to update under versioned, and the family's own code and text under
// versionedWithUpdateText. A 401 is unauthorized under those three, yet unavailable under
// diagnostic and invalid under probe.
TEST(HelperReplyPolicy, StatusTable)
{
    using P = QuelboHelperReplyPolicy;
    // Only the update text of this family shows up in the table: versionedWithUpdateText turns 404
    // into dockerFailed with "update docker", while its 500 stays an invalid response and does not
    // take "docker default".
    const QuelboHelperFamilyTexts docker{Code::dockerFailed, "update docker", "docker default", 200};
    struct Case {
        P policy;
        qint64 status;
        std::optional<QuelboExternalHelperError> error;
    };
    const Case cases[] = {
        {P::strict, 200, std::nullopt},
        {P::strict, 401, QuelboExternalHelperError::unauthorized()},
        {P::strict, 404, QuelboExternalHelperError::invalidResponse()},
        {P::strict, 500, QuelboExternalHelperError::invalidResponse()},
        {P::versioned, 200, std::nullopt},
        {P::versioned, 401, QuelboExternalHelperError::unauthorized()},
        {P::versioned, 404, QuelboExternalHelperError::updateRequired()},
        {P::versioned, 202, QuelboExternalHelperError::invalidResponse()},
        {P::versionedWithUpdateText, 404, QuelboExternalHelperError{Code::dockerFailed, "update docker"}},
        {P::versionedWithUpdateText, 401, QuelboExternalHelperError::unauthorized()},
        {P::versionedWithUpdateText, 500, QuelboExternalHelperError::invalidResponse()},
        {P::diagnostic, 200, std::nullopt},
        {P::diagnostic, 401, QuelboExternalHelperError::unavailable()},
        {P::diagnostic, 404, QuelboExternalHelperError::updateRequired()},
        {P::diagnostic, 503, QuelboExternalHelperError::unavailable()},
        {P::probe, 401, QuelboExternalHelperError::invalidResponse()},
    };
    for (const Case &c : cases) {
        // Policy and status go into the failure text because all rows share this one check.
        EXPECT_EQ(quelboHelperStatusError(c.policy, c.status, {}, docker), c.error)
            << int(c.policy) << " " << c.status;
    }
}

// An error built from a code and a text describes itself with that text, even an empty one, so a
// default has to be filled in before the error is made. The detail given to decodingFailed does
// not appear in its description. Of the errors listed, only unavailable and timedOut count as
// transient.
TEST(HelperErrors, DescriptionsAndTransience)
{
    struct Case {
        QuelboExternalHelperError error;
        QString text;
        bool transient;
    };
    const Case cases[] = {
        {QuelboExternalHelperError::unavailable(), "Quelbo Helper is not running", true},
        {QuelboExternalHelperError::invalidResponse(), "Quelbo Helper returned an invalid response", false},
        {QuelboExternalHelperError::unauthorized(), "Quelbo Helper could not verify this copy of Quelbo", false},
        {QuelboExternalHelperError::updateRequired(), "Update Quelbo Helper to use this feature", false},
        {QuelboExternalHelperError{Code::gitFailed, "fatal: not a git repository"}, "fatal: not a git repository", false},
        {QuelboExternalHelperError{Code::installFailed, ""}, "", false},
        {QuelboExternalHelperError::timedOut(), "The request timed out.", true},
        {QuelboExternalHelperError::decodingFailed("x"), "The data couldn't be read because it isn't in the correct format.", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.text);
        EXPECT_EQ(isTransientHelperError(c.error), c.transient) << qPrintable(c.text);
    }
}

// The three commands share one scheme with different details: uninstall and restart succeed with
// 202, mcp with 200, and each has its own error code and default text. A failed command shows the
// reply's stderr if there is one, otherwise the default; the reply's message is kept for success.
TEST_F(HelperClientTest, MaintenanceCommandsFollowTheCommandPolicy)
{
    enum class Command { uninstall, restart, mcp };
    struct Case {
        Command command;
        qint64 status;
        const char *body;
        std::optional<Code> error; // nothing: success
        QString text;
    };
    const QString uninstallDefault = "Quelbo Helper could not start its uninstaller.";
    const QString restartDefault = "Quelbo Helper could not restart.";
    const QString mcpDefault = "Quelbo Helper could not change the MCP setting.";
    // Success needs the right status, a true "ok" and a complete body. Uninstall answered with 200
    // and "ok":true still fails: with no stderr it shows the default, with "use 202" in stderr it
    // shows that. A 401 overrides the body, so its stderr "x" is not shown. The HTML under 500
    // holds no stderr to read, which leads to the default.
    const Case cases[] = {
        {Command::uninstall, 202, R"({"ok":true,"message":"Bye"})", std::nullopt, "Bye"},
        {Command::uninstall, 200, R"({"ok":true,"message":"Bye"})", Code::uninstallFailed, uninstallDefault},
        {Command::uninstall, 200, R"({"ok":true,"message":"Bye","stderr":"use 202"})", Code::uninstallFailed, "use 202"},
        {Command::restart, 202, R"({"ok":false,"message":"no","stderr":"launchd said no"})", Code::restartFailed, "launchd said no"},
        {Command::restart, 202, R"({"ok":false,"message":"not shown"})", Code::restartFailed, restartDefault},
        {Command::restart, 202, R"({"ok":true,"message":"Restarting"})", std::nullopt, "Restarting"},
        {Command::mcp, 200, R"({"ok":true,"enabled":true,"message":"on"})", Code::mcpFailed, mcpDefault}, // no "installed"
        {Command::mcp, 200, R"({"ok":true,"installed":true,"enabled":false,"message":"off"})", std::nullopt, "off"},
        {Command::uninstall, 401, R"({"ok":false,"stderr":"x"})", Code::unauthorized, "Quelbo Helper could not verify this copy of Quelbo"},
        {Command::restart, 404, "", Code::restartFailed, "Update Quelbo Helper before restarting it from the app."},
        {Command::uninstall, 404, "", Code::uninstallFailed, "Update Quelbo Helper before uninstalling it from the app."},
        {Command::mcp, 404, "", Code::mcpFailed, "Update to Quelbo Helper 0.3.3 or later to manage MCP independently."},
        {Command::mcp, 500, "<html>oops</html>", Code::mcpFailed, mcpDefault},
        {Command::restart, 500, R"({"ok":false,"stderr":"busy"})", Code::restartFailed, "busy"},
    };
    // The same few paths are routed again and again, so the table relies on the latest route for a
    // path being the one that answers.
    for (const Case &c : cases) {
        // Fresh for each row, so that no text or error of an earlier command can pass for this
        // one's.
        QString message;
        std::optional<QuelboExternalHelperError> error;
        switch (c.command) {
        case Command::uninstall: {
            fake.route("POST", "/v1/helper/uninstall", FakeHelper::Response{c.status, c.body});
            auto r = client->maintenance().uninstallHelper();
            // Both arms are cast to void because the two assignments have different types, which
            // the conditional operator could not otherwise join.
            r ? void(message = r->message) : void(error = r.error());
            break;
        }
        case Command::restart: {
            fake.route("POST", "/v1/helper/restart", FakeHelper::Response{c.status, c.body});
            auto r = client->maintenance().restartHelper();
            r ? void(message = r->message) : void(error = r.error());
            break;
        }
        case Command::mcp: {
            fake.route("POST", "/v1/mcp/enabled", FakeHelper::Response{c.status, c.body});
            auto r = client->maintenance().setMCPEnabled(false);
            r ? void(message = r->message) : void(error = r.error());
            break;
        }
        }
        // Has to stop the test on a mismatch: the block below dereferences c.error whenever the
        // call failed.
        ASSERT_EQ(error.has_value(), c.error.has_value()) << c.status << " " << c.body;
        if (error) {
            EXPECT_EQ(error->code, *c.error) << c.body;
            EXPECT_EQ(error->errorDescription(), c.text) << c.body;
        } else {
            EXPECT_EQ(message, c.text);
        }
    }

    // What went over the wire: POST, empty bodies for the two commands, one key for the switch.
    for (const auto &request : fake.requests()) {
        EXPECT_EQ(request.method, "POST");
        // The switch sends its new value as JSON and so needs a content type; the two commands
        // carry neither body nor headers.
        if (request.path == "/v1/mcp/enabled") {
            EXPECT_EQ(json(request.body), (QJsonObject{{"enabled", false}}));
            EXPECT_EQ(request.headers.value("Content-Type"), "application/json");
        } else {
            EXPECT_TRUE(request.body.isEmpty()) << qPrintable(request.path);
            EXPECT_TRUE(request.headers.isEmpty());
        }
    }

    // Comes last, as the table needs a living Helper. With nobody answering, the error keeps its
    // own code and is not turned into restartFailed.
    fake.kill();
    EXPECT_EQ(client->maintenance().restartHelper().error().code, Code::unavailable); // passed through unchanged
}

// GitHub and Git identity calls treat failures differently from the maintenance commands: stderr
// counts only in a 200 reply, and a 404 gives the general update error.
TEST_F(HelperClientTest, GitHubRequests)
{
    const QByteArray accounts = R"({"ok":true,"cliInstalled":true,"gitUserName":"Ada",
        "accounts":[{"login":"ada","active":true,"state":"Logged in","gitProtocol":"https"}]})";
    fake.route("POST", "/v1/github/switch", FakeHelper::Response{200, accounts});
    auto switched = client->accounts().switchGitHubAccount("ada");
    ASSERT_TRUE(switched.has_value());
    // Stops here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(switched->accounts.size(), 1);
    EXPECT_EQ(switched->accounts[0].login, "ada");
    EXPECT_EQ(switched->gitUserName, QString("Ada"));
    const auto sent = fake.requests().last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(json(sent.body), (QJsonObject{{"login", "ada"}}));

    struct Case {
        qint64 status;
        const char *body;
        QuelboExternalHelperError error;
    };
    // With 200 and a false "ok" the text is stderr or the family default. A true "ok" without the
    // account data is an invalid response, not an empty result. Under 500 the stderr "ignored" is
    // dropped, whereas the restart command would have shown it.
    const Case cases[] = {
        {200, R"({"ok":false,"stderr":"gh: not logged in"})", {Code::githubFailed, "gh: not logged in"}},
        {200, R"({"ok":false})", {Code::githubFailed, "Quelbo Helper could not complete the GitHub request"}},
        {200, R"({"ok":true})", QuelboExternalHelperError::invalidResponse()},
        {200, "garbage", QuelboExternalHelperError::invalidResponse()},
        {500, R"({"ok":false,"stderr":"ignored"})", QuelboExternalHelperError::invalidResponse()},
        {401, "", QuelboExternalHelperError::unauthorized()},
        {404, "", QuelboExternalHelperError::updateRequired()},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/git/identity", FakeHelper::Response{c.status, c.body});
        auto result = client->accounts().setGitIdentity("Ada", "ada@example.org");
        ASSERT_FALSE(result.has_value()) << c.body;
        EXPECT_EQ(result.error(), c.error) << c.body;
    }
    // The last row was answered with 404, but the fake records a request whatever it replies, so
    // the body can still be checked.
    EXPECT_EQ(json(fake.requests().last().body), (QJsonObject{{"name", "Ada"}, {"email", "ada@example.org"}}));

    // A GET never carries the body.
    fake.route("GET", "/v1/github/accounts", FakeHelper::Response{200, accounts});
    // The path is given without a leading slash and still reaches the route registered with one.
    // The login is passed on purpose, to show that it is left out.
    ASSERT_TRUE(client->accounts().githubRequest("v1/github/accounts", "GET", {{"login", "ada"}}).has_value());
    EXPECT_TRUE(fake.requests().last().body.isEmpty());

    // A time-out becomes unavailable.
    fake.route("POST", "/v1/github/logout", FakeHelper::Response{.noReply = true});
    // The short limit of 0.2 spares the test the client's usual wait. The error would otherwise be
    // timedOut, which has a code of its own.
    auto slow = client->accounts().githubRequest("v1/github/logout", "POST", {{"login", "ada"}}, 0.2);
    ASSERT_FALSE(slow.has_value());
    EXPECT_EQ(slow.error().code, Code::unavailable);
}

// The application's client speaks to the Helper's service address, with
// the usual time limit.
TEST(HelperClientDefaults, AClientOfTheUsersHelperNamesItsService)
{
    // Built without the fake: the checks below only read settings and build a request, and nothing
    // is sent.
    const Client client;
    EXPECT_EQ(client.baseURL().toString(), "x-quelbo-helper://service");
    EXPECT_EQ(client.timeout(), 3.0);
    // The relative path is resolved against the base URL, which gives it the leading slash.
    EXPECT_EQ(client.makeRequest("v1/status", {}, 3).url.path(), "/v1/status");
}

} // namespace
