/*
 * Checks the debug calls of the Helper client: starting a session, reading adapter output, writing
 * messages and closing. Starting first asks for the Helper's status and goes on only if that is
 * authenticated and recent enough. Reading is a loop kept by the caller, who passes back the
 * message and stderr cursors from the last reply until running is false. Adapter messages travel
 * as base64 strings inside the JSON in both directions. The fake Helper's routes stay in force
 * until replaced, and some steps rely on one set earlier.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperDebugClient.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The version is pasted between the quotes without escaping, so it must be plain text such as
// 0.5.0.
QByteArray statusReply(const char *version)
{
    return QByteArray(R"({"ok":true,"authenticated":true,"version":")") + version + "\"}";
}

const QByteArray startReply = R"({"ok":true,"sessionID":"D1","pythonExecutable":"/w/.venv/bin/python","workingDirectory":"/w"})";

TEST_F(HelperClientTest, DebugStartIsBehindTheVersionCheck)
{
    fake.route("POST", "/v1/debug/start", FakeHelper::Response{200, startReply});
    struct Case {
        QByteArray status;
        std::optional<Error> error;
    };
    // Versions are compared number by number: 0.10.0 passes because 10 is more than 5, though as
    // text it would sort before 0.5.0. A status with no version counts as too old. Authentication
    // is a condition of its own, so 0.9.0 is still refused when authenticated is false.
    const Case cases[] = {
        {statusReply("0.4.9"), Error::updateRequired()},
        {R"({"ok":true,"authenticated":true})", Error::updateRequired()},
        {R"({"ok":true,"authenticated":false,"version":"0.9.0"})", Error::unavailable()},
        {statusReply("0.5.0"), {}},
        {statusReply("0.10.0"), {}},
    };
    for (const Case &c : cases) {
        fake.route("GET", "/v1/status", FakeHelper::Response{200, c.status});
        fake.clearRequests();
        auto started = client->debug().startSession(QUrl::fromLocalFile("/w"), QUrl::fromLocalFile("/w/src"), std::nullopt,
                                                 "/res/debugpy");
        // The whole record is searched because the status request is in it as well. A refused
        // start must not have reached the start endpoint.
        bool sentStart = false;
        for (const auto &request : fake.requests())
            sentStart |= request.path == "/v1/debug/start";
        if (c.error) {
            ASSERT_FALSE(started.has_value()) << c.status.constData();
            EXPECT_EQ(started.error(), *c.error);
            EXPECT_FALSE(sentStart) << c.status.constData();
        } else {
            ASSERT_TRUE(started.has_value()) << c.status.constData();
            EXPECT_EQ(*started, (QuelboHelperDebugClient::DebugSessionStart{"D1", "/w/.venv/bin/python", "/w"}));
            // No interpreter was given, and the exact comparison shows that its key is left out
            // and not sent as null or empty.
            EXPECT_EQ(json(fake.requests().last().body),
                      (QJsonObject{{"projectPath", "/w"}, {"workingDirectoryPath", "/w/src"}, {"bundledDebugpyPath", "/res/debugpy"}}));
        }
    }

    // pythonExecutable is missing here, so the reply is invalid although ok is true. The call gets
    // this far because the status route still holds 0.10.0 from the last case.
    fake.route("POST", "/v1/debug/start", FakeHelper::Response{200, R"({"ok":true,"sessionID":"D1","workingDirectory":"/w"})"});
    auto incomplete = client->debug().startSession(QUrl::fromLocalFile("/w"), QUrl::fromLocalFile("/w"), QString("/opt/py"), "/d");
    ASSERT_FALSE(incomplete.has_value());
    EXPECT_EQ(incomplete.error(), Error::invalidResponse());
    EXPECT_EQ(json(fake.requests().last().body).value("customInterpreterPath"), "/opt/py");
}

// Adapter messages served by cursor: each read returns what lies past the
// cursors it was sent.
TEST_F(HelperClientTest, DebugReadsFollowBothCursors)
{
    const QList<QByteArray> messages{
        R"({"seq":1,"type":"event","event":"initialized"})",
        R"({"seq":2,"type":"response","command":"launch","success":true})",
        R"({"seq":3,"type":"event","event":"stopped","body":{"reason":"breakpoint"}})"};
    const QByteArray errors = "warning: frozen modules\n";
    // Serves at most two messages a read. Cursor 0 gives end 2, so messages 0 and 1 with running
    // true; cursor 2 gives end 3, so the last message with running false and the exit code. The
    // stderr cursor is an offset into the text, so the first read returns it all and the second
    // returns nothing.
    fake.route("POST", "/v1/debug/read", [&](const FakeHelper::Request &request) {
        const QJsonObject body = json(request.body);
        const qint64 cursor = body.value("cursor").toInteger();
        const qint64 stderrCursor = body.value("stderrCursor").toInteger();
        QJsonArray batch;
        const qint64 end = std::min<qint64>(cursor + 2, messages.size());
        for (qint64 i = cursor; i < end; ++i)
            batch.append(QString(messages[i].toBase64()));
        QJsonObject reply{{"ok", true}, {"messages", batch}, {"cursor", end}, {"running", end < messages.size()},
                          {"stderr", QString(errors.mid(stderrCursor))}, {"stderrCursor", errors.size()}};
        if (end == messages.size())
            reply.insert("exitCode", 0);
        return FakeHelper::Response{200, encode(reply)};
    });

    QList<QByteArray> received;
    QString stderrText;
    qint64 cursor = 0;
    qint64 stderrCursor = 0;
    // The limit ends the loop even if running never turns false; the comparisons below then show
    // what was lost.
    for (int reads = 0; reads < 5; ++reads) {
        auto output = client->debug().readOutput("D1", cursor, stderrCursor);
        ASSERT_TRUE(output.has_value()) << qPrintable(output.error().errorDescription());
        received += output->messages;
        stderrText += output->stderrText;
        cursor = output->cursor;
        // A reply may leave out its stderr cursor, and the old position is then kept so that text
        // already read is not fetched again.
        stderrCursor = output->stderrCursor.value_or(stderrCursor);
        if (!output->running) {
            EXPECT_EQ(output->exitCode, std::optional<qint32>(0));
            break;
        }
    }
    EXPECT_EQ(received, messages);
    EXPECT_EQ(stderrText, QString(errors));
    EXPECT_EQ(json(fake.requests().first().body),
              (QJsonObject{{"sessionID", "D1"}, {"cursor", 0}, {"stderrCursor", 0}, {"waitMilliseconds", 500}}));
    // The last request started from cursor 2, which shows that the loop stopped after the read
    // that reported the end.
    EXPECT_EQ(json(fake.requests().last().body).value("cursor").toInteger(), 2);
}

TEST_F(HelperClientTest, DebugReadReplyShapes)
{
    struct Case {
        const char *reply;
        std::optional<QuelboHelperDebugClient::DebugOutput> expected; // nothing: invalidResponse
    };
    // messages, cursor and running are required, while the stderr fields, the exit code and the
    // truncation flags have defaults. "e30=" is base64 for {}. A single bad entry, such as "%%%"
    // or the number 7, makes the whole reply invalid, so that no message is lost without notice
    // while the cursor moves on.
    const Case cases[] = {
        {R"({"ok":true,"messages":[],"cursor":4,"running":true})", {{{}, 4, true, std::nullopt, "", std::nullopt, false, false}}},
        {R"({"ok":true,"messages":["e30="],"cursor":5,"running":false,"exitCode":1,"stderr":"x","stderrCursor":1,
            "stderrTruncated":true,"truncated":true})",
         {{{"{}"}, 5, false, 1, "x", 1, true, true}}},
        {R"({"ok":true,"messages":["e30=","%%%"],"cursor":5,"running":true})", std::nullopt},
        {R"({"ok":true,"messages":[7],"cursor":5,"running":true})", std::nullopt},
        {R"({"ok":true,"cursor":5,"running":true})", std::nullopt},
        {R"({"ok":true,"messages":[],"running":true})", std::nullopt},
        {R"({"ok":true,"messages":[],"cursor":5})", std::nullopt},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/debug/read", FakeHelper::Response{200, c.reply});
        auto output = client->debug().readOutput("D1", 0, 0);
        if (c.expected) {
            ASSERT_TRUE(output.has_value()) << c.reply;
            EXPECT_EQ(*output, *c.expected) << c.reply;
        } else {
            ASSERT_FALSE(output.has_value()) << c.reply;
            EXPECT_EQ(output.error(), Error::invalidResponse()) << c.reply;
        }
    }
}

TEST_F(HelperClientTest, DebugRequestFailuresAndWrites)
{
    struct Case {
        FakeHelper::Response response;
        Error error;
    };
    // When ok is false, stderr becomes the message if there is one, and a fixed text stands in if
    // not. A 200 reply that is not JSON counts as the Helper being unavailable, while a 502 is an
    // invalid response.
    const Case cases[] = {
        {{200, R"({"ok":false,"stderr":"adapter exited"})"}, {Code::debugFailed, "adapter exited"}},
        {{200, R"({"ok":false})"}, {Code::debugFailed, "Quelbo Helper could not complete the debug request"}},
        {{200, "nope"}, Error::unavailable()},
        {{404, ""}, Error::updateRequired()},
        {{401, ""}, Error::unauthorized()},
        {{502, ""}, Error::invalidResponse()},
    };
    const QByteArray message = R"({"seq":1,"type":"request","command":"initialize"})";
    for (const Case &c : cases) {
        fake.route("POST", "/v1/debug/write", c.response);
        auto written = client->debug().request("v1/debug/write", QuelboHelperDebugClient::writeBody("D1", message));
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), c.error) << c.response.body.constData();
    }
    // The refused writes were still sent and recorded, so the last of them can be used to check
    // the body.
    const QJsonObject body = json(fake.requests().last().body);
    EXPECT_EQ(body.value("sessionID"), "D1");
    // Decoding gives back the exact bytes, so the message went through without being parsed and
    // written out again.
    EXPECT_EQ(QByteArray::fromBase64(body.value("message").toString().toLatin1()), message);

    client->debug().closeSession("ended"); // unrouted: 404, not reported
    // The record is read with no wait, so closeSession has to have sent its request by the time it
    // returns.
    EXPECT_EQ(json(fake.requests().last().body), (QJsonObject{{"sessionID", "ended"}}));
}

} // namespace
