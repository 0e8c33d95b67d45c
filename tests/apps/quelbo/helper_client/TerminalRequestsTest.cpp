#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QByteArray startReply = R"({"ok":true,"sessionID":"T1","shell":"/bin/bash","workingDirectory":"/work/p"})";

TEST_F(HelperClientTest, TerminalStartSendsTheSessionShape)
{
    fake.route("POST", "/v1/terminal/start", FakeHelper::Response{200, startReply});

    auto session = client->terminals().start(QUrl::fromLocalFile("/work/my project"), std::nullopt, 120, 40, true);
    ASSERT_TRUE(session.has_value()) << qPrintable(session.error().errorDescription());
    EXPECT_EQ(*session, (QuelboHelperTerminalClient::TerminalSession{"T1", "/bin/bash", "/work/p"}));
    const auto first = fake.requests().last();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.headers.value("Content-Type"), "application/json");
    EXPECT_EQ(json(first.body), (QJsonObject{{"projectPath", "/work/my project"}, {"columns", 120}, {"rows", 40},
                                             {"loginShell", true}}));

    ASSERT_TRUE(client->terminals().start(QUrl::fromLocalFile("/work/p"), QUrl::fromLocalFile("/work/p/src"), 80, 24, false));
    EXPECT_EQ(json(fake.requests().last().body).value("workingDirectoryPath"), "/work/p/src");

    // A start reply missing any of its three texts cannot be used.
    for (const char *reply : {R"({"ok":true,"shell":"/bin/bash","workingDirectory":"/w"})",
                              R"({"ok":true,"sessionID":"T1","workingDirectory":"/w"})",
                              R"({"ok":true,"sessionID":"T1","shell":"/bin/bash","workingDirectory":7})"}) {
        fake.route("POST", "/v1/terminal/start", FakeHelper::Response{200, reply});
        auto bad = client->terminals().start(QUrl::fromLocalFile("/w"), std::nullopt, 80, 24, false);
        ASSERT_FALSE(bad.has_value()) << reply;
        EXPECT_EQ(bad.error(), Error::invalidResponse()) << reply;
    }
}

// Real shell output, served in pieces by cursor the way the Helper's buffer
// would, split inside a multi-byte character.
TEST_F(HelperClientTest, TerminalReadsFollowTheCursor)
{
    QProcess bash;
    bash.start("/usr/bin/bash", {"-c", "echo 'hello from bash'; printf 'caf\\xc3\\xa9 %s\\n' done; exit 3"});
    ASSERT_TRUE(bash.waitForFinished(10000));
    const QByteArray shellOutput = bash.readAllStandardOutput();
    ASSERT_TRUE(shellOutput.contains("caf\xc3\xa9 done"));
    const int split = shellOutput.indexOf("\xc3\xa9") + 1;

    fake.route("POST", "/v1/terminal/read", [&](const FakeHelper::Request &request) {
        const QJsonObject body = json(request.body);
        const qint64 cursor = body.value("cursor").toInteger();
        QJsonObject reply{{"ok", true}};
        if (cursor == 0) {
            reply.insert("output", QString(shellOutput.left(split).toBase64()));
            reply.insert("cursor", split);
            reply.insert("running", true);
        } else if (cursor == split) {
            reply.insert("output", QString(shellOutput.mid(split).toBase64()));
            reply.insert("cursor", shellOutput.size());
            reply.insert("running", false);
            reply.insert("exitCode", bash.exitCode());
            reply.insert("truncated", true);
        } else {
            return FakeHelper::Response{200, R"({"ok":false,"stderr":"bad cursor"})"};
        }
        return FakeHelper::Response{200, encode(reply)};
    });

    QByteArray collected;
    qint64 cursor = 0;
    std::optional<QuelboHelperTerminalClient::TerminalOutput> last;
    for (int reads = 0; reads < 5; ++reads) {
        auto output = client->terminals().read("T1", cursor);
        ASSERT_TRUE(output.has_value()) << qPrintable(output.error().errorDescription());
        collected += output->data;
        cursor = output->cursor;
        last = *output;
        if (!output->running)
            break;
    }
    EXPECT_EQ(collected, shellOutput);
    ASSERT_TRUE(last.has_value());
    EXPECT_FALSE(last->running);
    EXPECT_EQ(last->exitCode, std::optional<qint32>(3));
    EXPECT_TRUE(last->truncated);

    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(json(requests[0].body), (QJsonObject{{"sessionID", "T1"}, {"cursor", 0}, {"waitMilliseconds", 500}}));
    EXPECT_EQ(json(requests[1].body).value("cursor").toInteger(), split);
}

TEST_F(HelperClientTest, TerminalReadReplyShapes)
{
    struct Case {
        const char *reply;
        std::optional<QuelboHelperTerminalClient::TerminalOutput> expected; // nothing: invalidResponse
    };
    const Case cases[] = {
        {R"({"ok":true,"output":"","cursor":9,"running":true})", {{{}, 9, true, std::nullopt, false}}},
        {R"({"ok":true,"output":"aGk=","cursor":2,"running":false,"exitCode":-15})", {{"hi", 2, false, -15, false}}},
        {R"({"ok":true,"output":"aGk=","cursor":2,"running":false,"exitCode":"1","truncated":"yes"})",
         {{"hi", 2, false, std::nullopt, false}}},
        {R"({"ok":true,"cursor":2,"running":true})", std::nullopt},
        {R"({"ok":true,"output":"not base64!","cursor":2,"running":true})", std::nullopt},
        {R"({"ok":true,"output":"aGk","cursor":2,"running":true})", std::nullopt},
        {R"({"ok":true,"output":"aGk=","running":true})", std::nullopt},
        {R"({"ok":true,"output":"aGk=","cursor":2.5,"running":true})", std::nullopt},
        {R"({"ok":true,"output":"aGk=","cursor":2})", std::nullopt},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/terminal/read", FakeHelper::Response{200, c.reply});
        auto output = client->terminals().read("T1", 0);
        if (c.expected) {
            ASSERT_TRUE(output.has_value()) << c.reply;
            EXPECT_EQ(*output, *c.expected) << c.reply;
        } else {
            ASSERT_FALSE(output.has_value()) << c.reply;
            EXPECT_EQ(output.error(), Error::invalidResponse()) << c.reply;
        }
    }
}

TEST_F(HelperClientTest, TerminalRequestFailures)
{
    struct Case {
        FakeHelper::Response response;
        Error error;
    };
    const Case cases[] = {
        {{200, R"({"ok":false,"stderr":"no such session"})"}, {Code::terminalFailed, "no such session"}},
        {{200, R"({"ok":false})"}, {Code::terminalFailed, "Quelbo Helper could not complete the terminal request"}},
        {{200, R"({"ok":"true","stderr":3})"}, {Code::terminalFailed, "Quelbo Helper could not complete the terminal request"}},
        {{200, R"([true])"}, Error::invalidResponse()},
        {{200, "<html>"}, Error::unavailable()},
        {{404, R"({"ok":false})"}, Error::updateRequired()},
        {{401, ""}, Error::unauthorized()},
        {{500, R"({"ok":true})"}, Error::invalidResponse()},
        {{.dropConnection = true}, Error::unavailable()},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/terminal/resize", c.response);
        auto result = client->terminals().resize("T1", 100, 30);
        ASSERT_FALSE(result.has_value()) << c.response.body.constData();
        EXPECT_EQ(result.error(), c.error) << c.response.body.constData();
    }
    EXPECT_EQ(json(fake.requests().first().body), (QJsonObject{{"sessionID", "T1"}, {"columns", 100}, {"rows", 30}}));
}

TEST_F(HelperClientTest, TerminalTimeOutIsUnavailable)
{
    // The request's own time-out is 3 s; the Helper never answers.
    fake.route("POST", "/v1/terminal/signal", FakeHelper::Response{.noReply = true});
    auto result = client->terminals().interrupt("T1");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), Error::unavailable());
    EXPECT_EQ(json(fake.requests().last().body), (QJsonObject{{"sessionID", "T1"}, {"signal", "interrupt"}}));
}

TEST_F(HelperClientTest, TerminalWriteAndClose)
{
    fake.route("POST", "/v1/terminal/write", FakeHelper::Response{200, R"({"ok":true})"});
    ASSERT_TRUE(client->terminals().request("v1/terminal/write",
                                        QuelboHelperTerminalClient::writeBody("T1", "print('é')\n")));
    const QJsonObject written = json(fake.requests().last().body);
    EXPECT_EQ(written.value("sessionID"), "T1");
    EXPECT_EQ(QByteArray::fromBase64(written.value("input").toString().toLatin1()), QByteArray("print('\xc3\xa9')\n"));

    // No route: the Helper answers 404 for a session it no longer knows, a
    // failure of the Helper's own that closing lets pass.
    const QJsonObject gone{{"sessionID", "gone"}};
    const auto unknown = client->terminals().request("v1/terminal/close", gone);
    ASSERT_FALSE(unknown.has_value());
    EXPECT_TRUE(unknown.error().isHelperError()) << qPrintable(unknown.error().errorDescription());
    const qsizetype sent = fake.requests().size();
    client->terminals().close("gone");
    ASSERT_EQ(fake.requests().size(), sent + 1);
    EXPECT_EQ(fake.requests().last().path, "/v1/terminal/close");
    EXPECT_EQ(json(fake.requests().last().body), gone);

    // A dead Helper is one that is not there, which closing lets pass too.
    fake.kill();
    const auto dead = client->terminals().request("v1/terminal/close", gone);
    ASSERT_FALSE(dead.has_value());
    EXPECT_EQ(dead.error(), Error::unavailable());
    client->terminals().close("gone");
}

} // namespace
