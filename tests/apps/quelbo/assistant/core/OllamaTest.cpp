#include "AssistantTestSupport.h"

#include "apps/quelbo/assistant/core/QuelboOllamaAssistantProvider.h"

#include <QNetworkReply>

using E = QuelboAssistantProviderError;
using Response = TestHttpServer::Response;

namespace {

class OllamaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    QuelboOllamaClient client()
    {
        return QuelboOllamaClient(server.url(), makeQuelboAssistantSession(), server.url(QStringLiteral("/catalog/api/tags")));
    }
    QuelboOllamaAssistantProvider provider() { return QuelboOllamaAssistantProvider(server.url()); }

    QuelboAssistantResult<void> chat(const QList<QuelboAssistantMessage> &messages = {{QuelboAssistantMessage::Role::user, QStringLiteral("Hi"), {}}})
    {
        auto p = provider();
        return awaitResult(p.stream(messages, QStringLiteral("llama3:8b"), [this](const QString &delta) { deltas.append(delta); }));
    }

    QuelboAssistantResult<void> pull()
    {
        return awaitResult(client().pullModel(QStringLiteral(" llama3 "), [this](const QuelboOllamaPullProgress &p) { progress.append(p); }));
    }

    static quint16 closedPort()
    {
        TestHttpServer gone;
        EXPECT_TRUE(gone.listen());
        return gone.port();
    }

    TestHttpServer server;
    QStringList deltas;
    QList<QuelboOllamaPullProgress> progress;
};

const QByteArray tags = R"({"models":[
    {"name":"beta","size":2,"digest":"d-beta","modified_at":"2025-01-01T00:00:00Z",
     "details":{"family":"llama","parameter_size":"8B"}},
    {"name":"Alpha","size":1},
    {"name":"gamma","size":3,"digest":""},
    {"name":"Beta","size":4},
    {"name":"","size":5}]})";

} // namespace

TEST_F(OllamaTest, InstalledModelsSortedByNameAndDecoded)
{
    server.route("GET", "/api/tags", Response{200, {}, tags});
    const auto models = awaitResult(client().installedModels());
    ASSERT_TRUE(models);
    QStringList names;
    for (const auto &model : *models)
        names.append(model.name);
    // Names equal but for case keep the server's order.
    EXPECT_EQ(names, (QStringList{"", "Alpha", "beta", "Beta", "gamma"}));
    const QuelboOllamaModel &beta = models->at(2);
    EXPECT_EQ(beta.identity(), QStringLiteral("d-beta"));
    EXPECT_EQ(beta.modifiedAt, QStringLiteral("2025-01-01T00:00:00Z"));
    ASSERT_TRUE(beta.details);
    EXPECT_EQ(beta.details->family, QStringLiteral("llama"));
    EXPECT_EQ(beta.details->parameterSize, QStringLiteral("8B"));
    EXPECT_EQ(beta.details->format, std::nullopt);
    EXPECT_EQ(models->at(1).identity(), QStringLiteral("Alpha"));
    EXPECT_EQ(models->at(4).identity(), QString());

    // The provider lists the names, empty ones left out.
    auto p = provider();
    EXPECT_EQ(awaitResult(p.availableModels()).value_or(QStringList{}), (QStringList{"Alpha", "beta", "Beta", "gamma"}));
}

TEST_F(OllamaTest, ListAndVersionFailures)
{
    const struct {
        const char *name;
        Response response;
        E error;
    } cases[] = {
        {"entry without size", Response{200, {}, R"({"models":[{"name":"x"}]})"}, E::invalidResponse("Ollama")},
        {"no models key", Response{200, {}, R"({})"}, E::invalidResponse("Ollama")},
        {"server error keeps no message", Response{500, {}, R"({"error":{"message":"boom"}})"}, E::server("Ollama", 500, std::nullopt)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/api/tags", c.response);
        EXPECT_EQ(providerError(awaitResult(client().installedModels())), c.error);
    }
    server.route("GET", "/api/tags", Response{200, {}, R"({"models":[]})"});
    auto p = provider();
    EXPECT_EQ(awaitResult(p.availableModels()).value_or(QStringList{"<failed>"}), QStringList{});

    server.route("GET", "/api/version", Response{200, {}, R"({"version":"0.5.7"})"});
    EXPECT_EQ(awaitResult(client().version()).value_or(QString()), QStringLiteral("0.5.7"));
    server.route("GET", "/api/version", Response{200, {}, R"({"version":5})"});
    EXPECT_EQ(providerError(awaitResult(client().version())), E::invalidResponse("Ollama"));
}

TEST_F(OllamaTest, ARefusedLocalServerIsNotRunningButTheCatalogueKeepsItsError)
{
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    QuelboOllamaClient local(nowhere, makeQuelboAssistantSession(), nowhere.resolved(QUrl(QStringLiteral("/api/tags"))));
    QuelboOllamaAssistantProvider p(nowhere);
    const E notRunning = E::unavailable("Ollama");
    EXPECT_EQ(providerError(awaitResult(local.version())), notRunning);
    EXPECT_EQ(providerError(awaitResult(local.installedModels())), notRunning);
    EXPECT_EQ(providerError(awaitResult(p.availableModels())), notRunning);
    EXPECT_EQ(providerError(awaitResult(local.pullModel(QStringLiteral("x"), {}))), notRunning);
    EXPECT_EQ(providerError(awaitResult(p.stream({}, QStringLiteral("x"), {}))), notRunning);
    EXPECT_EQ(notRunning.description(), QStringLiteral("Ollama is not running on this computer."));

    const auto catalog = awaitResult(local.catalogModels());
    ASSERT_FALSE(catalog);
    const auto *transport = std::get_if<QuelboAssistantTransportError>(&catalog.error());
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->code, QNetworkReply::ConnectionRefusedError);
}

TEST_F(OllamaTest, CatalogueReadsItsErrorMessage)
{
    server.route("GET", "/catalog/api/tags", Response{503, {}, R"({"error":{"message":"maintenance"}})"});
    EXPECT_EQ(providerError(awaitResult(client().catalogModels())), E::server("Ollama", 503, QStringLiteral("maintenance")));
    server.route("GET", "/catalog/api/tags", Response{200, {}, tags});
    EXPECT_EQ(awaitResult(client().catalogModels()).value_or(QList<QuelboOllamaModel>{}).size(), 5);
}

TEST_F(OllamaTest, ChatSendsTheGoldenRequestAndStreamsUntilDone)
{
    using Role = QuelboAssistantMessage::Role;
    const QuelboAssistantAttachment png{QStringLiteral("a.png"), QStringLiteral("image/png"), "PNG"};
    const QuelboAssistantAttachment capitals{QStringLiteral("b.png"), QStringLiteral("IMAGE/PNG"), "NO"};
    const QuelboAssistantAttachment text{QStringLiteral("c.txt"), QStringLiteral("text/plain"), "text"};
    const QByteArray lines = "{\"message\":{\"role\":\"assistant\",\"content\":\"Hel\"},\"done\":false}\n"
                             "\n"
                             "{\"done\":false}\n"
                             "{\"message\":{\"content\":\"\"},\"done\":false}\r\n"
                             "{\"message\":{\"content\":\"lo \xc3\xa9\"},\"done\":false}\n"
                             "{\"message\":{\"content\":\"!\"},\"done\":true}\n"
                             "{\"message\":{\"content\":\"never read\"},\"done\":false}\n";
    const qsizetype inside = lines.indexOf("\xc3\xa9") + 1;
    server.route("POST", "/api/chat", chunked({lines.left(7), lines.mid(7, inside - 7), lines.mid(inside)}, 10));
    const auto result = chat({{Role::system, QStringLiteral("You are helpful."), {}},
                              {Role::user, QStringLiteral("Hi"), {png, capitals, text}},
                              {Role::assistant, QStringLiteral("Hello"), {}},
                              {Role::system, QStringLiteral("Be brief."), {}},
                              {Role::user, QString(), {}}});
    ASSERT_TRUE(result) << quelboAssistantFailureDescription(result.error()).toStdString();
    EXPECT_EQ(deltas, (QStringList{"Hel", "lo é", "!"}));
    const auto request = server.requests().value(0);
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("accept"), "application/x-ndjson");
    expectSameJson(request.body, testData(QStringLiteral("ollama-request.json")));
}

TEST_F(OllamaTest, ChatFailures)
{
    const struct {
        const char *name;
        Response response;
        E error;
        QStringList deltas;
    } cases[] = {
        {"closes without done", chunked({"{\"message\":{\"content\":\"part\"},\"done\":false}\n"}), E::cutOff("Ollama"), {"part"}},
        {"line of spaces", chunked({"   \n"}), E::invalidResponse("Ollama"), {}},
        {"error line", chunked({"{\"error\":\"model not found\"}\n"}), E::invalidResponse("Ollama"), {}},
        {"error with done", chunked({"{\"done\":true,\"error\":\"out of memory\"}\n"}), E::invalidResponse("Ollama"), {}},
        {"not found", Response{404, {}, R"({"error":{"message":"no such model"}})"}, E::server("Ollama", 404, std::nullopt), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        deltas.clear();
        server.route("POST", "/api/chat", c.response);
        EXPECT_EQ(providerError(chat()), c.error);
        EXPECT_EQ(deltas, c.deltas);
    }
    // An empty error text is no error.
    server.route("POST", "/api/chat", chunked({"{\"message\":{\"content\":\"ok\"},\"done\":true,\"error\":\"\"}\n"}));
    deltas.clear();
    EXPECT_TRUE(chat());
    EXPECT_EQ(deltas, QStringList{"ok"});
    // No images: no "images" key at all.
    EXPECT_FALSE(QJsonDocument::fromJson(server.requests().last().body)["messages"][0].toObject().contains(QStringLiteral("images")));
}

TEST_F(OllamaTest, PullReportsEveryEventAndNeedsSuccess)
{
    server.route("POST", "/api/pull",
                 chunked({"{\"status\":\"pulling manifest\"}\n",
                          "{\"status\":\"downloading\",\"completed\":10,\"total\":100}\n{\"completed\":100,\"total\":100,\"error\":\"\"}\n",
                          "{\"status\":\"success\"}\n{\"status\":\"cleanup\"}\n"},
                         10));
    const auto result = pull();
    ASSERT_TRUE(result) << quelboAssistantFailureDescription(result.error()).toStdString();
    EXPECT_EQ(progress, (QList<QuelboOllamaPullProgress>{{"pulling manifest", std::nullopt, std::nullopt},
                                                         {"downloading", 10, 100},
                                                         {"Downloading", 100, 100},
                                                         {"success", std::nullopt, std::nullopt},
                                                         {"cleanup", std::nullopt, std::nullopt}}));
    const auto request = server.requests().value(0);
    expectSameJson(request.body, R"({"model":" llama3 ","stream":true})");
    EXPECT_EQ(request.headers.value("accept"), "application/x-ndjson");

    progress.clear();
    server.route("POST", "/api/pull", chunked({QByteArray("{\"status\":\"downloading\"}\n")}));
    EXPECT_EQ(providerError(pull()), E::invalidResponse("Ollama"));
}

// A download the server refuses is said in the server's own words, whether
// it refuses in the stream or with a failed status.
TEST_F(OllamaTest, ARefusedPullSaysWhatTheServerSaid)
{
    server.route("POST", "/api/pull",
                 chunked({QByteArray("{\"status\":\"pulling manifest\"}\n{\"error\":\" pull model manifest: file does not exist \"}\n")}));
    auto refused = pull();
    ASSERT_FALSE(refused);
    EXPECT_EQ(quelboAssistantFailureDescription(refused.error()),
              QStringLiteral("Ollama reported: pull model manifest: file does not exist."));

    server.route("POST", "/api/pull", Response{500, {}, R"({"error":"model name is invalid"})"});
    refused = pull();
    ASSERT_FALSE(refused);
    EXPECT_EQ(quelboAssistantFailureDescription(refused.error()), QStringLiteral("Ollama returned HTTP 500: model name is invalid"));
}
