/*
 * Turns a conversation into one POST to api/chat below the base address and passes the reply on
 * piece by piece as its lines arrive. The records at the top describe the JSON in both directions:
 * chatBody fills the request ones, and stream decodes each reply line into a ChatChunk. The model
 * list is not fetched here but taken from client_, which is built on the same base address and
 * session as the chat. Failures come back as the error inside the future's result.
 */
#include "QuelboOllamaAssistantProvider.h"
#include "libs/utilities/QuelboFuture.h"

#include "QuelboAssistantHttp.h"
#include "QuelboAssistantWireRecord.h"

#include <QJsonDocument>

namespace {

const QString ollama = QStringLiteral("Ollama");

// The quoted names are the JSON keys, tied to the members that hold their values.
struct ChatMessage : QuelboAssistantWireRecord<ChatMessage> {
    QString role;
    QString content;
    std::optional<QStringList> images; // left out when the message has none
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("role", s.role);
        m.required("content", s.content);
        m.optional("images", s.images);
    };
};

struct ChatOptions : QuelboAssistantWireRecord<ChatOptions> {
    // chatBody leaves this at its default, so each request carries num_predict 8192.
    int numPredict = 8192;
    static constexpr auto fields = [](auto &m, auto &s) { m.required("num_predict", s.numPredict); };
};

struct ChatRequest : QuelboAssistantWireRecord<ChatRequest> {
    QString model;
    QList<ChatMessage> messages;
    // Stays true, since stream reads the reply as one JSON object per line.
    bool stream = true;
    ChatOptions options;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("model", s.model);
        m.required("messages", s.messages);
        m.required("stream", s.stream);
        m.required("options", s.options);
    };
};

struct ChatChunkMessage : QuelboAssistantWireRecord<ChatChunkMessage> {
    QString content;
    static constexpr auto fields = [](auto &m, auto &s) { m.required("content", s.content); };
};

struct ChatChunk : QuelboAssistantWireRecord<ChatChunk> {
    std::optional<ChatChunkMessage> message;
    bool done = false;
    std::optional<QString> error;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.optional("message", s.message);
        m.required("done", s.done);
        m.optional("error", s.error);
    };
};

QByteArray chatBody(const QList<QuelboAssistantMessage> &messages, const QString &model)
{
    ChatRequest request;
    request.model = model;
    for (const QuelboAssistantMessage &message : messages) {
        // The leading {} initialises the wire record base; the other values follow in member
        // order.
        ChatMessage entry{{}, quelboAssistantRoleRaw(message.role), message.content, std::nullopt};
        QStringList images;
        // Only images are sent. Any other attachment is left out altogether, its name included.
        // Base64 is plain ASCII, so fromLatin1 keeps it exactly: the bytes "abc" become "YWJj".
        for (const QuelboAssistantAttachment &attachment : message.attachments)
            if (attachment.isImage())
                images.append(QString::fromLatin1(attachment.data.toBase64()));
        if (!images.isEmpty())
            entry.images = images;
        request.messages.append(entry);
    }
    return QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

QuelboOllamaAssistantProvider::QuelboOllamaAssistantProvider(QUrl baseURL, QuelboAssistantSessionPtr session)
    : baseURL_(baseURL), session_(session), client_(baseURL, session)
{
}

QFuture<QuelboAssistantResult<QStringList>> QuelboOllamaAssistantProvider::availableModels()
{
    // An error passes through unchanged, and the names keep the sorted order of installedModels.
    return QuelboFuture::then(client_.installedModels(), [](const QuelboAssistantResult<QList<QuelboOllamaModel>> &models)
                                                              -> QuelboAssistantResult<QStringList> {
        if (!models)
            return std::unexpected(models.error());
        QStringList names;
        for (const QuelboOllamaModel &model : *models)
            if (!model.name.isEmpty())
                names.append(model.name);
        return names;
    });
}

QFuture<QuelboAssistantResult<void>> QuelboOllamaAssistantProvider::stream(const QList<QuelboAssistantMessage> &messages,
                                                                           const QString &model, DeltaHandler onDelta)
{
    auto operation = QuelboAssistantOperation<void>::make(session_->context());
    QuelboHttpRequest request = session_->request(quelboAssistantURL(baseURL_, QStringLiteral("api/chat")));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/x-ndjson"}};
    // The body is built before the work moves to the session's thread, so the lambda below needs
    // neither messages nor model, both references that may be gone when it runs.
    request.body = chatBody(messages, model);
    const auto session = session_;
    quelboAssistantOnSessionThread(session, [=] {
        const auto onLine = [onDelta](const QByteArray &line) -> QuelboAssistantLineOutcome {
            // A blank line carries no JSON and would otherwise fail to decode and end the reply.
            if (line.isEmpty())
                return QuelboAssistantLineStep::next;
            auto chunk = QuelboJson::decode<ChatChunk>(line);
            // A line that does not decode and one with a non-empty error give the same result, so
            // the server's own error text is not passed on. An empty error string counts as no
            // error.
            if (!chunk || (chunk->error && !chunk->error->isEmpty()))
                return std::unexpected(QuelboAssistantProviderError::invalidResponse(ollama));
            // Text goes out before done is looked at, so a last line that carries both, such as
            // content "!" with done true, still delivers its "!".
            if (chunk->message && !chunk->message->content.isEmpty() && onDelta)
                onDelta(chunk->message->content);
            return chunk->done ? QuelboAssistantLineStep::end : QuelboAssistantLineStep::next;
        };
        // A reply ends with its "done" line; a body that stops before it was cut.
        const auto atEnd = []() -> QuelboAssistantResult<void> {
            return std::unexpected(QuelboAssistantProviderError::cutOff(ollama));
        };
        quelboAssistantStreamLines(operation, session, request, {ollama, 0}, onLine, atEnd);
    });
    return operation->future();
}
