/*
 * Runs the assistant model, the real Ollama provider and a workspace model together against a
 * local HTTP server. The server's routes play Ollama: one lists a model, the other streams chat
 * replies as NDJSON. A prompt travels from the model through the provider to the server, the
 * streamed pieces come back as a reply or a tool request, and a proposed edit is finally written
 * through the workspace. The server must be listening before its URL is handed to a provider.
 */
#include "apps/quelbo/assistant/core/QuelboOllamaAssistantProvider.h"
#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/model/QuelboAssistantEditsModel.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "support/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Response = TestHttpServer::Response;

// One NDJSON line of a streamed Ollama chat reply.
QByteArray chatLine(const QString &content, bool done)
{
    // The content may hold line breaks and quotes, as the tool blocks do. Building the line as
    // JSON escapes them, so that they cannot end the NDJSON line early.
    QJsonObject message{{"role", "assistant"}, {"content", content}};
    QJsonObject line{{"model", "llama3:8b"}, {"created_at", "2026-12-18T09:00:00Z"}, {"message", message}, {"done", done}};
    // Just the closing line of a reply carries a reason.
    if (done)
        line.insert(QStringLiteral("done_reason"), QStringLiteral("stop"));
    // Compact output has no line breaks of its own, so the newline added here is the one that
    // separates records.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// A reply streamed in pieces of a few words, cut across lines as a
// network hands them over.
Response streamed(const QStringList &pieces)
{
    // The whole reply is laid out first and cut up afterwards, so the cuts fall without regard to
    // where a JSON line ends.
    QByteArray body;
    for (const QString &piece : pieces)
        body += chatLine(piece, false);
    // The end of the reply is a line of its own with empty content; it adds no text and marks the
    // stream as done.
    body += chatLine(QString(), true);
    Response response;
    response.headers = {{"Content-Type", "application/x-ndjson"}};
    // Slices of 37 bytes: a body of 100 bytes goes out as 37, 37 and 26, since mid() stops at the
    // end of the data. The provider has to put lines together from several chunks, and one chunk
    // may hold the end of one line and the start of the next.
    for (qsizetype at = 0; at < body.size(); at += 37)
        response.chunks.append(body.mid(at, 37));
    response.chunkDelayMs = 2;
    return response;
}

// The window's assistant over a local server that speaks Ollama's API.
class AssistantChatEndToEndTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        // Listening comes before the tests ask for server.url(), which the providers are built
        // with.
        ASSERT_TRUE(server.listen());
        // One model is listed, so the assistant has a definite choice even though nothing has been
        // remembered.
        server.route("GET", "/api/tags",
                     Response{200, {{"Content-Type", "application/json"}},
                              R"({"models":[{"name":"llama3:8b","model":"llama3:8b","size":4661224676,
                                  "digest":"365c0bd3c000","modified_at":"2026-12-01T10:00:00Z",
                                  "details":{"family":"llama","parameter_size":"8B"}}]})"});
    }
    // The services keep a plain pointer to the workspace's defaults, so the workspace has to
    // outlive the assistant. The tests declare the workspace first, which destroys it last.
    std::unique_ptr<QuelboAssistantChatModel> assistantFor(QuelboWorkspaceModel &workspace)
    {
        QuelboAssistantChatModel::Services services;
        services.defaults = &workspaceParts(workspace).project.defaults();
        // The URL is copied into the factory. The provider ID is ignored: whichever provider is
        // asked for, an Ollama one for this server is made.
        services.makeProvider = [url = server.url()](QuelboAssistantProviderID) {
            return std::make_unique<QuelboOllamaAssistantProvider>(url);
        };
        return std::make_unique<QuelboAssistantChatModel>(QuelboWorkspaceSession::assistantChatWindow(workspace), services);
    }
    // The messages of each chat request the server received.
    QList<QJsonArray> chatRequests() const
    {
        // The server also records the model list requests, hence the filter on the path. What
        // remains is in the order of the turns.
        QList<QJsonArray> requests;
        for (const TestHttpServer::Request &request : server.requests())
            if (request.path == "/api/chat")
                requests.append(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("messages")).toArray());
        return requests;
    }

    TestHttpServer server;
};

} // namespace

TEST_F(AssistantChatEndToEndTest, TheAgentReadsTwoFilesThenItsEditIsWritten)
{
    write("cart.py", "def total(items):\n    return sum(items)\n");
    write("lib/tax.py", "RATE = 0.2\n");
    // The saved text differs from what the editor holds below, so the system prompt shows which of
    // the two was sent.
    write("main.py", "print('saved')\n");
    const QString edited = QStringLiteral(
        "from lib.tax import RATE\n\n\ndef total(items):\n    return sum(items) * (1 + RATE)\n");
    // Each turn answers the conversation as it has grown: first a request
    // for two files, then the edit.
    server.route("POST", "/api/chat", [&](const TestHttpServer::Request &request) {
        // The handler keeps no counter; it tells the turns apart by the length of the conversation
        // it is sent.
        const auto messages = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("messages")).toArray();
        // Two messages are the system prompt and the user's request, so this is the first turn.
        // After the tool has run there are four, with the tool request and its result added, and
        // the edit is sent.
        if (messages.size() == 2)
            return streamed({QStringLiteral("```quelbo-tool\n{\"tool\":\"read_files\","),
                             QStringLiteral("\"paths\":[\"cart.py\",\"lib/tax.py\"]}\n```")});
        return streamed({QStringLiteral("The total now adds the tax.\n"), QStringLiteral("```quelbo-edit:cart.py\n"),
                         edited, QStringLiteral("```")});
    });

    auto workspace = makeModel();
    workspaceParts(*workspace).editorTabs.openFile(url("main.py"));
    attachEditor(*workspace, QStringLiteral("print('typed, not saved')\n"));
    auto assistant = assistantFor(*workspace);
    // Sending is refused while the model list is loading, so the prompt has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !assistant->isLoading(); }, 10000));
    EXPECT_EQ(assistant->status(), QStringLiteral("Connected"));
    EXPECT_EQ(assistant->models(), QStringList{QStringLiteral("llama3:8b")});
    EXPECT_EQ(assistant->selectedModel(), QStringLiteral("llama3:8b"));

    assistant->setMode(QuelboAssistantMode::agent);
    assistant->setPrompt(QStringLiteral("Apply the tax rate in cart.total"));
    assistant->send();
    // One wait covers both turns: the run still counts as generating while the tool reads the
    // files between them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !assistant->isGenerating(); }, 20000));
    EXPECT_EQ(assistant->status(), QStringLiteral("Connected"));

    const QList<QJsonArray> requests = chatRequests();
    ASSERT_EQ(requests.size(), 2);
    const QString system = requests[0][0].toObject().value(QStringLiteral("content")).toString();
    EXPECT_EQ(requests[0][0].toObject().value(QStringLiteral("role")).toString(), QStringLiteral("system"));
    EXPECT_TRUE(system.contains(QStringLiteral("Allowed project files:\ncart.py\nlib/tax.py\nmain.py")));
    // The blank line before the closing fence comes from two newlines: the one that ends the typed
    // text and the one put before the fence.
    EXPECT_TRUE(system.endsWith(QStringLiteral("Current file: main.py\n```\nprint('typed, not saved')\n\n```")));
    // Index 3 follows the system prompt, the user's request and the assistant's tool request.
    const QString toolResult = requests[1][3].toObject().value(QStringLiteral("content")).toString();
    EXPECT_TRUE(toolResult.contains(QStringLiteral("<project-file path=\"cart.py\">")));
    EXPECT_TRUE(toolResult.contains(QStringLiteral("<project-file path=\"lib/tax.py\">\nRATE = 0.2\n")));

    ASSERT_EQ(assistant->pendingEdits().size(), 1);
    // Taken as a copy, because reporting the edit as applied empties the pending list it comes
    // from.
    const QuelboAssistantEditProposal edit = assistant->pendingEdits()[0];
    EXPECT_EQ(edit.replacementContent, edited);
    EXPECT_TRUE(assistant->entries()[1].text.startsWith(QStringLiteral("The total now adds the tax.")));

    // The reviewed batch is written through the window, all or none.
    auto applying = workspaceParts(*workspace).assistantEditsModel.applyProposals(assistant->pendingEdits());
    ASSERT_TRUE(QTest::qWaitFor([&] { return applying.isFinished(); }, 10000));
    // The error is read only when the check fails; the streamed part of the macro is not evaluated
    // on success.
    ASSERT_TRUE(applying.result().has_value()) << applying.result().error().description.toStdString();
    // Reports back which edits were written; the assistant then takes them off its pending list.
    assistant->editsApplied({edit});
    EXPECT_EQ(read("cart.py"), edited.toUtf8());
    EXPECT_TRUE(assistant->pendingEdits().isEmpty());
    EXPECT_EQ(assistant->status(), QStringLiteral("Connected"));
}

TEST_F(AssistantChatEndToEndTest, WithNoServerAnsweringThereIsNoModelToChoose)
{
    // The URL outlives the server it came from. Listening for a moment yields a well-formed
    // address, and leaving the block destroys the server, so the provider meets a refused
    // connection and not a malformed URL.
    QUrl nowhere;
    {
        TestHttpServer gone;
        ASSERT_TRUE(gone.listen());
        nowhere = gone.url();
    }
    auto workspace = makeModel();
    // Stored before the assistant is created, since it reads the remembered choice at creation.
    workspaceParts(*workspace).project.defaults().setValue(QStringLiteral("Quelbo.Assistant.SelectedModel.ollama"), QStringLiteral("llama3:8b"));
    QuelboAssistantChatModel::Services services;
    services.defaults = &workspaceParts(*workspace).project.defaults();
    // assistantFor() would hand out the URL of the fixture's running server, so the services are
    // put together here by hand.
    services.makeProvider = [nowhere](QuelboAssistantProviderID) {
        return std::make_unique<QuelboOllamaAssistantProvider>(nowhere);
    };
    QuelboAssistantChatModel assistant(QuelboWorkspaceSession::assistantChatWindow(*workspace), services);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !assistant.isLoading(); }, 20000));
    EXPECT_EQ(assistant.status(), QuelboAssistantProviderError::unavailable(QStringLiteral("Ollama")).description());
    EXPECT_TRUE(assistant.models().isEmpty());
    // The remembered name is not offered as the selection while no list confirms it, and without a
    // selection nothing can be sent.
    EXPECT_EQ(assistant.selectedModel(), QString());
    EXPECT_FALSE(assistant.canSend());
    // The choice is kept for when the server is back.
    EXPECT_EQ(workspace->defaults().string(QStringLiteral("Quelbo.Assistant.SelectedModel.ollama")), QStringLiteral("llama3:8b"));
}
