#include "AssistantTestSupport.h"

#include "apps/quelbo/assistant/core/QuelboCloudAssistantProvider.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

using ID = QuelboAssistantProviderID;
using E = QuelboAssistantProviderError;
using Response = TestHttpServer::Response;

namespace {

QList<QuelboAssistantMessage> conversation()
{
    using Role = QuelboAssistantMessage::Role;
    const QuelboAssistantAttachment png{QStringLiteral("shot.png"), QStringLiteral("image/png"), "PNG"};
    const QuelboAssistantAttachment capitals{QStringLiteral("shot2.png"), QStringLiteral("IMAGE/PNG"), "NO"};
    const QuelboAssistantAttachment text{QStringLiteral("notes.txt"), QStringLiteral("text/plain"), "notes"};
    const QuelboAssistantAttachment pdf{QStringLiteral("doc.pdf"), QStringLiteral("application/pdf"), "%PDF"};
    return {
        {Role::system, QStringLiteral("You are helpful."), {}},
        {Role::user, QStringLiteral("Hi"), {png, capitals, text, pdf}},
        {Role::assistant, QStringLiteral("Hello"), {}},
        {Role::system, QStringLiteral("Be brief."), {}},
        {Role::user, QString(), {}},
    };
}

QuelboCloudAssistantProvider::APIKeyProvider fixedKey(std::optional<QString> key)
{
    return [key] { return QtFuture::makeReadyFuture(QuelboAssistantResult<std::optional<QString>>(key)); };
}

class CloudProviderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    QuelboCloudAssistantProvider provider(ID id, std::optional<QString> key = QStringLiteral("sk-test"),
                                          QuelboAssistantSessionConfiguration configuration = {})
    {
        return QuelboCloudAssistantProvider(id, fixedKey(key), makeQuelboAssistantSession(configuration), server.url());
    }

    // Streams and collects the deltas, checking each arrives on the main thread.
    QuelboAssistantResult<void> stream(QuelboCloudAssistantProvider &p, const QString &model = QStringLiteral("claude-test"))
    {
        return awaitResult(p.stream(conversation(), model, [this](const QString &delta) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            deltas.append(delta);
        }));
    }

    TestHttpServer server;
    QStringList deltas;
};

const QByteArray anthropicPath = "/v1/messages";

} // namespace

TEST_F(CloudProviderTest, AnthropicSendsTheGoldenRequestAndStreamsEvents)
{
    // Event names, a comment, empty lines, a data line without a space, a
    // character and lines split across network reads.
    const QByteArray body = "event: message_start\n"
                            "data: {\"type\":\"message_start\",\"message\":{\"id\":\"m1\"}}\n\n"
                            ": keep-alive comment\n"
                            "event: content_block_delta\n"
                            "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"Gr\xc3\xbc\xc3\x9f\"}}\r\n\r\n"
                            "data:{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{}\"}}\n"
                            "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\"}}\n"
                            "data:    \n"
                            "data: {\"type\":\"ping\"}\n"
                            "data:{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\" e \xe2\x82\xac\"}}\n"
                            "data: {\"type\":\"message_stop\"}\n"
                            "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"after stop\"}}\n";
    const qsizetype insideUmlaut = body.indexOf("\xc3\xbc") + 1;
    const qsizetype insideEuro = body.indexOf("\xe2\x82\xac") + 2;
    server.route("POST", anthropicPath,
                 chunked({body.left(insideUmlaut), body.mid(insideUmlaut, insideEuro - insideUmlaut), body.mid(insideEuro)}, 20));
    auto p = provider(ID::anthropic);
    const auto result = stream(p);
    ASSERT_TRUE(result) << quelboAssistantFailureDescription(result.error()).toStdString();
    EXPECT_EQ(deltas, (QStringList{QStringLiteral("Grüß"), QStringLiteral(" e €")}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const auto &request = requests.first();
    EXPECT_EQ(request.path, anthropicPath);
    EXPECT_EQ(request.headers.value("x-api-key"), "sk-test");
    EXPECT_EQ(request.headers.value("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.headers.value("accept"), "text/event-stream");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_FALSE(request.headers.contains("x-goog-api-key"));
    expectSameJson(request.body, testData(QStringLiteral("anthropic-request.json")));
}

TEST_F(CloudProviderTest, GeminiSendsTheGoldenRequestAndJoinsCandidates)
{
    const QByteArray path = "/v1beta/models/gemini 2.0/flash:streamGenerateContent";
    server.route("POST", "/v1beta/models/gemini%202.0/flash:streamGenerateContent",
                 chunked({"data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"One\"},{\"inline\":1}]}},"
                          "{\"content\":{\"parts\":[{\"text\":\" two\"}]}},{}]}\n\n",
                          "data: {\"error\":{\"message\":\"not a chunk\"}}\n\n"}));
    auto p = provider(ID::gemini);
    const auto result = stream(p, QStringLiteral("gemini 2.0/flash"));
    ASSERT_TRUE(result) << quelboAssistantFailureDescription(result.error()).toStdString();
    EXPECT_EQ(deltas, QStringList{QStringLiteral("One two")});

    const auto request = server.requests().value(0);
    EXPECT_EQ(request.query, "alt=sse");
    EXPECT_EQ(request.headers.value("x-goog-api-key"), "sk-test");
    EXPECT_EQ(request.headers.value("accept"), "text/event-stream");
    EXPECT_FALSE(request.headers.contains("x-api-key"));
    expectSameJson(request.body, testData(QStringLiteral("gemini-request.json")));
    Q_UNUSED(path);
}

TEST_F(CloudProviderTest, SystemTextsOnlyWhenThereAreSystemMessages)
{
    using Role = QuelboAssistantMessage::Role;
    server.route("POST", anthropicPath, chunked({"data: [DONE]\n"}));
    auto p = provider(ID::anthropic);
    ASSERT_TRUE(awaitResult(p.stream({{Role::user, QStringLiteral("x"), {}}}, QStringLiteral("m"), {})));
    ASSERT_TRUE(awaitResult(p.stream({{Role::system, QString(), {}}, {Role::user, QStringLiteral("x"), {}}}, QStringLiteral("m"), {})));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(QJsonDocument::fromJson(requests[0].body).object().contains(QStringLiteral("system")));
    EXPECT_EQ(QJsonDocument::fromJson(requests[1].body).object().value(QStringLiteral("system")), QJsonValue(QString()));
}

TEST_F(CloudProviderTest, StreamEndings)
{
    const QByteArray text = "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"partial\"}}\n";
    const QByteArray gemini = "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"partial\"}]}}]}\n";
    const struct {
        const char *name;
        ID id;
        QList<QByteArray> chunks;
        std::optional<E> error; // none: ends normally
        QStringList deltas;
    } cases[] = {
        {"anthropic ends without message_stop", ID::anthropic, {text}, E::cutOff("Anthropic"), {"partial"}},
        {"anthropic error event after text", ID::anthropic,
         {text, "event: error\ndata: {\"type\":\"error\",\"error\":{\"message\":\"Overloaded\"}}\n"},
         E::invalidResponse("Anthropic"), {"partial"}},
        {"anthropic [DONE] alone", ID::anthropic, {"data: [DONE]\n"}, std::nullopt, {}},
        {"anthropic undecodable payload", ID::anthropic, {text, "data: {\"type\":5}\n"}, E::invalidResponse("Anthropic"), {"partial"}},
        {"anthropic payload that is not JSON", ID::anthropic, {"data: hello\n"}, E::invalidResponse("Anthropic"), {}},
        {"gemini ends after a chunk", ID::gemini, {gemini}, std::nullopt, {"partial"}},
        {"gemini [DONE] alone", ID::gemini, {"data: [DONE]\n"}, E::invalidResponse("Gemini"), {}},
        {"gemini nothing but comments", ID::gemini, {": ping\n\nevent: x\n"}, E::invalidResponse("Gemini"), {}},
        {"gemini chunk then [DONE]", ID::gemini, {gemini, "data: [DONE]\n"}, std::nullopt, {"partial"}},
        {"gemini last line without a break", ID::gemini, {gemini.chopped(1)}, std::nullopt, {"partial"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        deltas.clear();
        server.route("POST", anthropicPath, chunked(c.chunks));
        server.route("POST", "/v1beta/models/m:streamGenerateContent", chunked(c.chunks));
        auto p = provider(c.id);
        const auto result = stream(p, QStringLiteral("m"));
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(providerError(result), *c.error);
        } else {
            EXPECT_TRUE(result) << quelboAssistantFailureDescription(result.error()).toStdString();
        }
        EXPECT_EQ(deltas, c.deltas);
    }
}

TEST_F(CloudProviderTest, InvalidUtf8InsideAJsonStringStillDecodes)
{
    server.route("POST", anthropicPath,
                 chunked({"data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"a\xff" "b\"}}\n",
                          "data: {\"type\":\"message_stop\"}\n"}));
    auto p = provider(ID::anthropic);
    ASSERT_TRUE(stream(p));
    EXPECT_EQ(deltas, QStringList{QStringLiteral("a\uFFFDb")});
}

TEST_F(CloudProviderTest, FailedStatusesMapToProviderErrors)
{
    Response limited;
    limited.status = 429;
    server.route("POST", anthropicPath, limited);
    auto p = provider(ID::anthropic);
    EXPECT_EQ(providerError(stream(p)), E::rateLimited("Anthropic"));

    Response forbidden;
    forbidden.status = 403;
    server.route("GET", "/v1beta/models", forbidden);
    auto g = provider(ID::gemini);
    EXPECT_EQ(providerError(awaitResult(g.availableModels())), E::unauthorized("Gemini"));

    Response failed;
    failed.status = 500;
    failed.body = R"({"error":{"type":"api_error","message":"Internal server error"}})";
    server.route("POST", anthropicPath, failed);
    EXPECT_EQ(providerError(stream(p)), E::server("Anthropic", 500, QStringLiteral("Internal server error")));
    EXPECT_TRUE(deltas.isEmpty());
}

TEST_F(CloudProviderTest, ABadRequestCarriesTheServicesMessage)
{
    // A 400 is the service's answer, not a broken connection: its message
    // (the conversation too long, say) is what the user needs to see.
    Response bad;
    bad.status = 400;
    bad.body = R"({"type":"error","error":{"type":"invalid_request_error","message":"prompt is too long"}})";
    server.route("POST", anthropicPath, bad);
    auto p = provider(ID::anthropic);
    EXPECT_EQ(providerError(stream(p)), E::server("Anthropic", 400, QStringLiteral("prompt is too long")));
    server.route("GET", "/v1/models", bad);
    EXPECT_EQ(providerError(awaitResult(p.availableModels())), E::server("Anthropic", 400, QStringLiteral("prompt is too long")));
}

TEST_F(CloudProviderTest, TheKeyTravelsOnlyInItsHeader)
{
    // Failures are where a request's details get written down: the key must
    // reach neither a log line nor the text of an error.
    const QString key = QStringLiteral("sk-secret-0123456789");
    LogCapture log;
    Response unauthorized;
    unauthorized.status = 401;
    server.route("POST", anthropicPath, unauthorized);
    Response dropped;
    dropped.dropConnection = true;
    server.route("GET", "/v1beta/models", dropped);
    auto p = provider(ID::anthropic, key);
    auto g = provider(ID::gemini, key);
    const QList<QuelboAssistantResult<void>> failures = {
        stream(p),
        [&]() -> QuelboAssistantResult<void> {
            const auto models = awaitResult(g.availableModels());
            return models ? QuelboAssistantResult<void>() : std::unexpected(models.error());
        }(),
    };
    for (const auto &failure : failures) {
        ASSERT_FALSE(failure);
        EXPECT_FALSE(quelboAssistantFailureDescription(failure.error()).contains(key));
    }
    EXPECT_EQ(log.count(key), 0);
    // Sent all the same (a dropped connection may be tried once more).
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 2);
    for (const auto &request : requests) {
        const QByteArray header = request.path == anthropicPath ? "x-api-key" : "x-goog-api-key";
        EXPECT_EQ(request.headers.value(header), key.toUtf8()) << request.path.toStdString();
        EXPECT_FALSE(request.path.contains(key.toUtf8()) || request.query.contains(key.toUtf8()));
    }
}

TEST_F(CloudProviderTest, AFailedStreamReadsOnlyTheFirst64KiBOfItsBody)
{
    // 100 KiB of error body: the first 64 KiB arrive at once, the rest only
    // after a minute. The error must come from the first part alone, which
    // no longer decodes, so it has no message.
    const QByteArray body = R"({"error":{"message":")" + QByteArray(100 * 1024, 'x') + "\"}}";
    server.route("POST", anthropicPath, chunked({body.left(70000), body.mid(70000)}, 60000, 500));
    auto p = provider(ID::anthropic);
    const auto result = awaitResult(p.stream(conversation(), QStringLiteral("m"), {}), std::chrono::seconds(30));
    EXPECT_EQ(providerError(result), E::server("Anthropic", 500, std::nullopt));
}

TEST_F(CloudProviderTest, KeysAreCheckedBeforeAnyRequest)
{
    for (const std::optional<QString> &key : {std::optional<QString>(), std::optional<QString>(QString())}) {
        auto p = provider(ID::anthropic, key);
        EXPECT_EQ(providerError(awaitResult(p.availableModels())), E::missingAPIKey("Anthropic"));
        EXPECT_EQ(providerError(stream(p)), E::missingAPIKey("Anthropic"));
        auto g = provider(ID::gemini, key);
        EXPECT_EQ(providerError(awaitResult(g.availableModels())), E::missingAPIKey("Gemini"));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // The key reader's own failure passes unchanged.
    const auto failing = [] {
        return QtFuture::makeReadyFuture(QuelboAssistantResult<std::optional<QString>>(
            std::unexpected(QuelboAssistantFailure(QuelboAssistantCredentialError::invalidData()))));
    };
    QuelboCloudAssistantProvider p(ID::gemini, failing, makeQuelboAssistantSession(), server.url());
    const auto result = awaitResult(p.availableModels());
    ASSERT_FALSE(result);
    EXPECT_EQ(std::get<QuelboAssistantCredentialError>(result.error()), QuelboAssistantCredentialError::invalidData());

    // A key of spaces is sent as it is.
    server.route("GET", "/v1/models", Response{200, {}, R"({"data":[]})"});
    auto spaced = provider(ID::anthropic, QStringLiteral("  "));
    EXPECT_TRUE(awaitResult(spaced.availableModels()));
    EXPECT_EQ(server.requests().value(0).headers.value("x-api-key"), "");
}

TEST_F(CloudProviderTest, AnthropicModelsNewestFirstThenById)
{
    server.route("GET", "/v1/models",
                 Response{200, {}, R"({"data":[
                    {"id":"claude-old","created_at":"2024-03-01T00:00:00Z"},
                    {"id":"no-date"},
                    {"id":"Claude-b","created_at":"2025-01-01T00:00:00Z"},
                    {"id":"claude-a","created_at":"2025-01-01T00:00:00Z"},
                    {"id":"claude-new","created_at":"2025-06-01T00:00:00Z","created":1},
                    {"id":"claude-new","created_at":"2025-06-01T00:00:00Z"},
                    {"name":"models/only-name"},
                    {}
                 ],"has_more":true})"});
    auto p = provider(ID::anthropic);
    const auto models = awaitResult(p.availableModels());
    ASSERT_TRUE(models);
    EXPECT_EQ(*models, (QStringList{"claude-new", "claude-a", "Claude-b", "claude-old", "only-name", "no-date"}));
    const auto request = server.requests().value(0);
    EXPECT_EQ(request.query, "limit=1000");
    EXPECT_EQ(request.headers.value("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.headers.value("x-api-key"), "sk-test");
}

TEST_F(CloudProviderTest, GeminiModelsThatGenerateContent)
{
    const struct {
        QByteArray body;
        std::optional<QStringList> models; // none: invalid response
    } cases[] = {
        {R"({"models":[
            {"name":"models/gemini-pro","supportedGenerationMethods":["countTokens","generateContent"]},
            {"name":"models/embed","supportedGenerationMethods":["embedContent"]},
            {"name":"models/bare"},
            {"name":"models/gemini-pro","supportedGenerationMethods":["generateContent"]},
            {"name":"models/flash","supportedGenerationMethods":["generateContent"]}]})",
         QStringList{"gemini-pro", "flash"}},
        {R"({"data":[],"models":[{"name":"models/x","supportedGenerationMethods":["generateContent"]}]})", QStringList{}},
        {R"({"nextPageToken":"abc"})", QStringList{}},
        {R"({"models":{"name":"x"}})", std::nullopt},
        {R"({"models":[{"name":5}]})", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        server.route("GET", "/v1beta/models", Response{200, {}, c.body});
        auto p = provider(ID::gemini);
        const auto models = awaitResult(p.availableModels());
        if (c.models)
            EXPECT_EQ(models.value_or(QStringList{"<failed>"}), *c.models);
        else
            EXPECT_EQ(providerError(models), E::invalidResponse("Gemini"));
    }
    EXPECT_EQ(server.requests().value(0).query, "pageSize=1000");
}

TEST_F(CloudProviderTest, UnreachableServicesAreUnavailable)
{
    // A port that nothing listens on.
    quint16 closedPort = 0;
    {
        TestHttpServer gone;
        ASSERT_TRUE(gone.listen());
        closedPort = gone.port();
    }
    QuelboCloudAssistantProvider p(ID::gemini, fixedKey(QStringLiteral("k")), makeQuelboAssistantSession(),
                                   QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    EXPECT_EQ(providerError(awaitResult(p.availableModels())), E::unavailable("Gemini"));
    EXPECT_EQ(providerError(stream(p)), E::unavailable("Gemini"));
}

TEST_F(CloudProviderTest, AConnectionLostMidStreamCutsTheReply)
{
    Response cut = chunked({"data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"half\"}}\n"});
    cut.closeMidBody = true;
    server.route("POST", anthropicPath, cut);
    auto p = provider(ID::anthropic);
    // Qt reports a connection cut inside a chunked body either as a lost
    // connection or, when it sees the close first, as the body's end; the
    // reply has no end event then, so both ways it was cut after the text.
    EXPECT_EQ(providerError(stream(p)), E::cutOff("Anthropic"));
    EXPECT_EQ(deltas, QStringList{QStringLiteral("half")});

    // A body that ends cleanly before the closing event is cut all the same.
    server.route("POST", anthropicPath,
                 chunked({"data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"more\"}}\n"}));
    EXPECT_EQ(providerError(stream(p)), E::cutOff("Anthropic"));
}

TEST_F(CloudProviderTest, SilenceLongerThanTheRequestTimeoutIsATimeoutNotAStop)
{
    server.route("POST", anthropicPath,
                 chunked({"data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"first\"}}\n",
                          "data: {\"type\":\"message_stop\"}\n"},
                         60000));
    auto p = provider(ID::anthropic, QStringLiteral("k"), {std::chrono::seconds(2), std::chrono::seconds(1800)});
    const auto result = stream(p);
    EXPECT_EQ(providerError(result), E::timedOut("Anthropic", 2));
    EXPECT_EQ(deltas, QStringList{QStringLiteral("first")});

    // The whole-transfer limit ends a reply that keeps trickling, and is the
    // time the error names.
    QList<QByteArray> trickle(50, QByteArray(": still here\n"));
    server.route("POST", anthropicPath, chunked(trickle, 100));
    auto q = provider(ID::anthropic, QStringLiteral("k"), {std::chrono::seconds(60), std::chrono::milliseconds(1500)});
    EXPECT_EQ(providerError(stream(q)), E::timedOut("Anthropic", 2));
}

namespace {

// Every line logged through a category while it lives, with its type.
class CategoryLog {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };
    CategoryLog()
    {
        active = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (active) {
                QMutexLocker locker(&active->lock_);
                active->lines_.append({type, QString::fromLatin1(context.category), message});
            }
        });
    }
    ~CategoryLog()
    {
        qInstallMessageHandler(previous_);
        active = nullptr;
    }
    QList<Line> lines()
    {
        QMutexLocker locker(&lock_);
        return lines_;
    }

private:
    static inline CategoryLog *active = nullptr;
    QtMessageHandler previous_;
    QMutex lock_;
    QList<Line> lines_;
};

} // namespace

TEST_F(CloudProviderTest, FailuresAreNamedAndLoggedWithoutTheKeyOrThePrompt)
{
    const QString key = QStringLiteral("sk-ant-secret-4242");
    Response rejected;
    rejected.status = 401;
    rejected.body = R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})";
    Response limited;
    limited.status = 429;
    limited.headers = {{"Retry-After", "7"}};
    limited.body = R"({"type":"error","error":{"type":"rate_limit_error","message":"slow down"}})";
    Response failed;
    failed.status = 500;
    failed.body = R"({"error":{"message":"Internal server error"}})";
    Response silent = chunked({"data: {\"type\":\"message_stop\"}\n"});
    silent.delayMs = 30000;
    Response cut = chunked({"data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"half\"}}\n"});
    cut.closeMidBody = true;
    const struct {
        const char *name;
        Response response;
        E error;
        const char *text;
    } cases[] = {
        {"401", rejected, E::unauthorized("Anthropic", QStringLiteral("invalid x-api-key")),
         "Anthropic rejected the access credentials: invalid x-api-key. Reconnect and try again."},
        {"429", limited, E::rateLimited("Anthropic", 7), "Anthropic is temporarily rate limited. Try again in 7 seconds."},
        {"500", failed, E::server("Anthropic", 500, QStringLiteral("Internal server error")),
         "Anthropic returned HTTP 500: Internal server error"},
        {"silent", silent, E::timedOut("Anthropic", 1), "Anthropic did not answer within the time allowed (1 second)."},
        {"cut", cut, E::cutOff("Anthropic"),
         "Anthropic's reply was cut off: the connection closed before the reply ended."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("POST", anthropicPath, c.response);
        auto p = provider(ID::anthropic, key, {std::chrono::seconds(1), std::chrono::seconds(1800)});
        CategoryLog log;
        deltas.clear();
        const auto error = providerError(stream(p));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.description(), QString::fromUtf8(c.text));
        const auto lines = log.lines();
        const auto warning = std::find_if(lines.begin(), lines.end(), [&](const CategoryLog::Line &line) {
            return line.type == QtWarningMsg && line.category == QLatin1String("quelbo.assistant_core")
                && line.message.contains(QString::fromUtf8(c.text));
        });
        EXPECT_NE(warning, lines.end()) << "no warning in the assistant's category";
        for (const auto &line : lines) {
            EXPECT_FALSE(line.message.contains(key)) << line.message.toStdString();
            // The conversation's texts ("Hi", "You are helpful.").
            EXPECT_FALSE(line.message.contains(QStringLiteral("helpful"))) << line.message.toStdString();
        }
    }
    // The models list names the same failures.
    server.route("GET", "/v1/models", limited);
    auto p = provider(ID::anthropic, key);
    EXPECT_EQ(providerError(awaitResult(p.availableModels())), E::rateLimited("Anthropic", 7));
    server.route("GET", "/v1/models", rejected);
    EXPECT_EQ(providerError(awaitResult(p.availableModels())), E::unauthorized("Anthropic", QStringLiteral("invalid x-api-key")));
}

TEST_F(CloudProviderTest, CancellingTheFutureStopsTheReply)
{
    QList<QByteArray> chunks;
    for (int i = 0; i < 20; ++i)
        chunks.append("data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"x\"}}\n");
    server.route("POST", anthropicPath, chunked(chunks, 50));
    auto p = provider(ID::anthropic);
    QFuture<QuelboAssistantResult<void>> future;
    future = p.stream(conversation(), QStringLiteral("m"), [&](const QString &delta) {
        deltas.append(delta);
        future.cancel();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
    EXPECT_TRUE(future.isCanceled());
    EXPECT_EQ(deltas.size(), 1);
}

TEST_F(CloudProviderTest, AReplyOutlivesItsProvider)
{
    server.route("POST", anthropicPath,
                 chunked({"data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"still\"}}\n",
                          "data: {\"type\":\"message_stop\"}\n"},
                         50));
    auto p = std::make_unique<QuelboCloudAssistantProvider>(provider(ID::anthropic));
    auto future = p->stream(conversation(), QStringLiteral("m"), [this](const QString &delta) { deltas.append(delta); });
    p.reset();
    EXPECT_TRUE(awaitResult(future));
    EXPECT_EQ(deltas, QStringList{QStringLiteral("still")});
}

TEST_F(CloudProviderTest, OperationsMayStartOnAnotherThread)
{
    server.route("GET", "/v1/models", Response{200, {}, R"({"data":[{"id":"claude-x"}]})"});
    auto p = provider(ID::anthropic);
    auto started = QtConcurrent::run([&p] { return p.availableModels(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.isFinished(); }, 30000));
    EXPECT_EQ(awaitResult(started.result()).value_or(QStringList{}), QStringList{QStringLiteral("claude-x")});
}
