/*
 * Talks to the Anthropic and Gemini services through one class, choosing URL, headers, body and
 * event format by provider id. A call creates an operation, hops to the session's thread, reads
 * the API key there and only then sends the request, while the caller already holds the
 * operation's future. Model lists are fetched whole and reduced to names; replies are streamed as
 * server-sent events whose text goes to the delta handler piece by piece. The wire records
 * describe the JSON in both directions, and the two services differ in how a complete reply is
 * recognised.
 */
#include "QuelboCloudAssistantProvider.h"
#include "libs/utilities/QuelboFuture.h"

#include "QuelboAssistantHttp.h"
#include "QuelboAssistantWireRecord.h"

#include <QCollator>
#include <QJsonDocument>

#include <algorithm>

namespace {

// ---- Wire records ---------------------------------------------------------

struct ModelEntry : QuelboAssistantWireRecord<ModelEntry> {
    // Entries of both services decode into this one record, so every field is optional and
    // modelNames decides which of them count.
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QStringList> supportedGenerationMethods;
    std::optional<qint64> created;
    std::optional<QString> createdAt;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.optional("id", s.id);
        m.optional("name", s.name);
        m.optional("supportedGenerationMethods", s.supportedGenerationMethods);
        m.optional("created", s.created);
        m.optional("created_at", s.createdAt);
    };
};

// Each service fills one of the two lists. Keeping both optional lets the same decoding step serve
// either answer.
struct ModelList : QuelboAssistantWireRecord<ModelList> {
    std::optional<QList<ModelEntry>> data;   // Anthropic's list
    std::optional<QList<ModelEntry>> models; // Gemini's list
    static constexpr auto fields = [](auto &m, auto &s) {
        m.optional("data", s.data);
        m.optional("models", s.models);
    };
};

struct AnthropicDelta : QuelboAssistantWireRecord<AnthropicDelta> {
    std::optional<QString> type;
    std::optional<QString> text;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.optional("type", s.type);
        m.optional("text", s.text);
    };
};

// Only the type is required, since many events of a stream carry no delta. The type inside the
// JSON is what the stream reader goes by, not the "event:" line before it.
struct AnthropicStreamEvent : QuelboAssistantWireRecord<AnthropicStreamEvent> {
    QString type;
    std::optional<AnthropicDelta> delta;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("type", s.type);
        m.optional("delta", s.delta);
    };
};

// A part without text is valid and adds nothing to the reply.
struct GeminiPart : QuelboAssistantWireRecord<GeminiPart> {
    std::optional<QString> text;
    static constexpr auto fields = [](auto &m, auto &s) { m.optional("text", s.text); };
};

struct GeminiCandidateContent : QuelboAssistantWireRecord<GeminiCandidateContent> {
    std::optional<QList<GeminiPart>> parts;
    static constexpr auto fields = [](auto &m, auto &s) { m.optional("parts", s.parts); };
};

struct GeminiCandidate : QuelboAssistantWireRecord<GeminiCandidate> {
    std::optional<GeminiCandidateContent> content;
    static constexpr auto fields = [](auto &m, auto &s) { m.optional("content", s.content); };
};

struct GeminiStreamEvent : QuelboAssistantWireRecord<GeminiStreamEvent> {
    std::optional<QList<GeminiCandidate>> candidates;
    static constexpr auto fields = [](auto &m, auto &s) { m.optional("candidates", s.candidates); };
};

// Request bodies.

struct AnthropicSource : QuelboAssistantWireRecord<AnthropicSource> {
    QString type = QStringLiteral("base64");
    QString mediaType;
    QString data;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("type", s.type);
        m.required("media_type", s.mediaType);
        m.required("data", s.data);
    };
};

// One content block, either text or an image: `type` says which, and only the matching optional is
// set by anthropicBody.
struct AnthropicContent : QuelboAssistantWireRecord<AnthropicContent> {
    QString type;
    std::optional<QString> text;
    std::optional<AnthropicSource> source;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("type", s.type);
        m.optional("text", s.text);
        m.optional("source", s.source);
    };
};

struct AnthropicMessage : QuelboAssistantWireRecord<AnthropicMessage> {
    QString role;
    QList<AnthropicContent> content;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("role", s.role);
        m.required("content", s.content);
    };
};

// The model and the stream switch travel in the body here, whereas for Gemini both are part of the
// URL.
struct AnthropicRequest : QuelboAssistantWireRecord<AnthropicRequest> {
    QString model;
    std::optional<QString> system;
    QList<AnthropicMessage> messages;
    // An upper limit on the reply's length in tokens, which the Messages API requires in each
    // request.
    int maxTokens = 8192;
    bool stream = true;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("model", s.model);
        m.optional("system", s.system);
        m.required("messages", s.messages);
        m.required("max_tokens", s.maxTokens);
        m.required("stream", s.stream);
    };
};

struct GeminiInlineData : QuelboAssistantWireRecord<GeminiInlineData> {
    QString mimeType;
    QString data;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("mimeType", s.mimeType);
        m.required("data", s.data);
    };
};

// anthropicBody's blocks name their kind; a Gemini part is told apart only by which of these two
// fields is present.
struct GeminiRequestPart : QuelboAssistantWireRecord<GeminiRequestPart> {
    std::optional<QString> text;
    std::optional<GeminiInlineData> inlineData;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.optional("text", s.text);
        m.optional("inlineData", s.inlineData);
    };
};

// The role is optional because the system instruction is sent without one, while each turn sets
// it.
struct GeminiRequestContent : QuelboAssistantWireRecord<GeminiRequestContent> {
    std::optional<QString> role;
    QList<GeminiRequestPart> parts;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.optional("role", s.role);
        m.required("parts", s.parts);
    };
};

struct GeminiRequest : QuelboAssistantWireRecord<GeminiRequest> {
    std::optional<GeminiRequestContent> systemInstruction;
    QList<GeminiRequestContent> contents;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.optional("systemInstruction", s.systemInstruction);
        m.required("contents", s.contents);
    };
};

// ---- Requests -------------------------------------------------------------

QString providerName(QuelboAssistantProviderID id)
{
    return quelboAssistantProviderDisplayName(id);
}

QuelboHttpRequest keyedRequest(const QuelboAssistantSessionPtr &session, const QUrl &url, QuelboAssistantProviderID id,
                               const QString &key, bool streaming)
{
    QuelboHttpRequest request = session->request(url);
    request.headers = {{"Content-Type", "application/json"}};
    if (streaming)
        request.headers += {{"Accept", "text/event-stream"}};
    // The key goes in a header, not in the URL. Any id other than anthropic takes the Gemini
    // branch, as it does where the default base URL is chosen.
    if (id == QuelboAssistantProviderID::anthropic)
        request.headers += {{"x-api-key", key.toUtf8()}, {"anthropic-version", "2023-06-01"}};
    else
        request.headers += {{"x-goog-api-key", key.toUtf8()}};
    return request;
}

QUrl withPathAndQuery(const QUrl &base, const QString &encodedPath, const QString &query)
{
    QUrl url = base;
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // The path is already percent-encoded. Tolerant mode keeps a "%20" as it is, where decoded
    // mode would turn it into "%2520".
    url.setPath(path + encodedPath, QUrl::TolerantMode);
    // A null query, as passed for Anthropic messages, removes the query altogether, so no bare "?"
    // is left at the end.
    url.setQuery(query);
    return url;
}

// The Gemini model name in a URL path: UTF-8, with the characters RFC 3986
// allows in a path segment (and "/") left as they are.
QString encodedModelPath(const QString &model)
{
    // A "?" or "#" in the name is escaped to "%3F" or "%23", so it can't end the path early, and a
    // "%" becomes "%25".
    return QString::fromLatin1(QUrl::toPercentEncoding(model, "/:@!$&'()*+,;="));
}

QByteArray encodedBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The system texts joined by a blank line (none without a system message,
// an empty one still counts) and the other messages in their order.
struct SplitConversation {
    std::optional<QString> system;
    QList<QuelboAssistantMessage> turns;
};

// System texts are lifted out wherever they stand, since both services take them outside the list
// of turns. For system "A", user "hi", system "B" the result is "A\n\nB" and one turn. Only the
// text of a system message is carried over.
SplitConversation splitSystem(const QList<QuelboAssistantMessage> &messages)
{
    SplitConversation split;
    QStringList systemTexts;
    for (const QuelboAssistantMessage &message : messages) {
        if (message.role == QuelboAssistantMessage::Role::system)
            systemTexts.append(message.content);
        else
            split.turns.append(message);
    }
    if (!systemTexts.isEmpty())
        split.system = systemTexts.join(QStringLiteral("\n\n"));
    return split;
}

QString base64(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

// Builds the Messages request. After the split only user and assistant turns remain, so any role
// that isn't assistant is written as "user".
QByteArray anthropicBody(const QList<QuelboAssistantMessage> &messages, const QString &model)
{
    const SplitConversation split = splitSystem(messages);
    AnthropicRequest request;
    request.model = model;
    request.system = split.system;
    for (const QuelboAssistantMessage &message : split.turns) {
        AnthropicMessage entry;
        entry.role = message.role == QuelboAssistantMessage::Role::assistant ? QStringLiteral("assistant")
                                                                             : QStringLiteral("user");
        // The leading {} in this and the following initialisers stands for the empty wire-record
        // base class; the fields follow in declaration order, so reordering a record's fields
        // means changing these lists too.
        entry.content.append({{}, QStringLiteral("text"), message.content, std::nullopt});
        for (const QuelboAssistantAttachment &attachment : message.attachments)
            if (attachment.isImage())
                entry.content.append({{}, QStringLiteral("image"), std::nullopt,
                                      AnthropicSource{{}, QStringLiteral("base64"), attachment.mediaType, base64(attachment.data)}});
        request.messages.append(entry);
    }
    return encodedBody(request.toJson());
}

// Same shape as anthropicBody with Gemini's names: the assistant's role is "model", and images are
// inline data beside the text part. The model isn't a parameter because stream() puts it in the
// URL.
QByteArray geminiBody(const QList<QuelboAssistantMessage> &messages)
{
    const SplitConversation split = splitSystem(messages);
    GeminiRequest request;
    // Tests whether a system message exists, not whether it has text, so an empty one still
    // produces an instruction.
    if (split.system)
        request.systemInstruction = GeminiRequestContent{{}, std::nullopt, {{{}, *split.system, std::nullopt}}};
    for (const QuelboAssistantMessage &message : split.turns) {
        GeminiRequestContent entry;
        entry.role = message.role == QuelboAssistantMessage::Role::assistant ? QStringLiteral("model")
                                                                             : QStringLiteral("user");
        entry.parts.append({{}, message.content, std::nullopt});
        for (const QuelboAssistantAttachment &attachment : message.attachments)
            if (attachment.isImage())
                entry.parts.append({{}, std::nullopt, GeminiInlineData{{}, attachment.mediaType, base64(attachment.data)}});
        request.contents.append(entry);
    }
    return encodedBody(request.toJson());
}

// ---- Model lists ----------------------------------------------------------

QStringList modelNames(QuelboAssistantProviderID id, QList<ModelEntry> entries)
{
    if (id == QuelboAssistantProviderID::anthropic) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Newest first by the service's timestamp text, those without one
        // last, ties by identifier.
        std::stable_sort(entries.begin(), entries.end(), [&collator](const ModelEntry &a, const ModelEntry &b) {
            // Comparing text gives time order as long as the timestamps share one format:
            // "2025-02-01T00:00:00Z" sorts before "2024-10-22T00:00:00Z". A missing one counts as
            // an empty string, the smallest value, and so lands last.
            if (a.createdAt != b.createdAt)
                return a.createdAt.value_or(QString()) > b.createdAt.value_or(QString());
            return collator.compare(a.id.value_or(QString()), b.id.value_or(QString())) < 0;
        });
    }
    QStringList names;
    for (const ModelEntry &entry : std::as_const(entries)) {
        // Gemini also lists models that can't generate text, such as embedding models. An entry
        // that doesn't state its methods is left out as well. Gemini's own order is kept, since
        // only the Anthropic list is sorted.
        if (id == QuelboAssistantProviderID::gemini
            && !(entry.supportedGenerationMethods
                 && entry.supportedGenerationMethods->contains(QStringLiteral("generateContent"))))
            continue;
        std::optional<QString> identifier = entry.id ? entry.id : entry.name;
        if (!identifier)
            continue;
        QString name = *identifier;
        // Gemini names arrive as "models/x" and are kept as "x". stream() adds "models/" to the
        // path again, so leaving it here would double it.
        name.remove(QStringLiteral("models/"));
        // For a repeated name the first entry wins, which keeps the order decided above.
        if (name.isEmpty() || names.contains(name))
            continue;
        names.append(name);
    }
    return names;
}

// ---- Stream events --------------------------------------------------------

std::optional<QJsonObject> payloadObject(const QString &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8(), &error);
    // Valid JSON that isn't an object, such as an array or a number, is refused too, since each
    // event record is read from an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

// Delegates to the constructor below with the service's public address; that one accepts another
// base URL.
QuelboCloudAssistantProvider::QuelboCloudAssistantProvider(QuelboAssistantProviderID providerID,
                                                           APIKeyProvider apiKeyProvider,
                                                           QuelboAssistantSessionPtr session)
    : QuelboCloudAssistantProvider(providerID, std::move(apiKeyProvider), std::move(session), defaultBaseURL(providerID))
{
}

QuelboCloudAssistantProvider::QuelboCloudAssistantProvider(QuelboAssistantProviderID providerID,
                                                           APIKeyProvider apiKeyProvider,
                                                           QuelboAssistantSessionPtr session, QUrl baseURL)
    : providerID_(providerID), apiKeyProvider_(std::move(apiKeyProvider)), session_(std::move(session)),
      baseURL_(std::move(baseURL))
{
}

QUrl QuelboCloudAssistantProvider::defaultBaseURL(QuelboAssistantProviderID providerID)
{
    return providerID == QuelboAssistantProviderID::anthropic ? QUrl(QStringLiteral("https://api.anthropic.com/"))
                                                              : QUrl(QStringLiteral("https://generativelanguage.googleapis.com/"));
}

namespace {

// Reads the key, then runs `body` with it on the session's thread; a failure
// of the key reader, or no key, ends the operation first.
template <class T>
void withAPIKey(const std::shared_ptr<QuelboAssistantOperation<T>> &operation,
                const QuelboCloudAssistantProvider::APIKeyProvider &apiKeyProvider,
                const QuelboAssistantSessionPtr &session, const QString &provider,
                std::function<void(const QString &)> body)
{
    // The key is asked for on each call and not kept, so a key changed between two calls is picked
    // up by the second.
    QFuture<QuelboAssistantResult<std::optional<QString>>> key = apiKeyProvider();
    QuelboFuture::then(key, session->context(), [operation, provider, body](const QuelboAssistantResult<std::optional<QString>> &result) {
        // Reading the key may take a while. If the operation was canceled in the meantime, no
        // request must go out.
        if (operation->isCanceled())
            return;
        if (!result) {
            operation->fail(result.error());
            return;
        }
        // An empty key counts as no key, so the user gets the missing-key error instead of a
        // refusal by the service.
        if (!result->has_value() || result->value().isEmpty()) {
            operation->fail(QuelboAssistantProviderError::missingAPIKey(provider));
            return;
        }
        body(result->value());
    });
}

} // namespace

// Fetches a single page of up to 1000 models, so there is no paging loop. Failures of the key, the
// transfer or the decoding all arrive through the returned future.
QFuture<QuelboAssistantResult<QStringList>> QuelboCloudAssistantProvider::availableModels()
{
    auto operation = QuelboAssistantOperation<QStringList>::make(session_->context());
    const auto id = providerID_;
    const QString provider = providerName(id);
    const QUrl url = id == QuelboAssistantProviderID::anthropic
                         ? withPathAndQuery(baseURL_, QStringLiteral("v1/models"), QStringLiteral("limit=1000"))
                         : withPathAndQuery(baseURL_, QStringLiteral("v1beta/models"), QStringLiteral("pageSize=1000"));
    // Session and key reader are copied so that the lambdas don't capture `this`: the provider may
    // be destroyed while the request is running. Naming a member inside the lambdas would break
    // that.
    const auto session = session_;
    const auto keys = apiKeyProvider_;
    quelboAssistantOnSessionThread(session, [operation, keys, session, provider, id, url] {
        withAPIKey<QStringList>(operation, keys, session, provider, [operation, session, provider, id, url](const QString &key) {
            quelboAssistantFetch<QStringList>(
                operation, session, keyedRequest(session, url, id, key, false), {provider, true},
                [provider, id](const QByteArray &body) -> QuelboAssistantResult<QStringList> {
                    auto list = QuelboJson::decode<ModelList>(body);
                    if (!list)
                        return std::unexpected(QuelboAssistantProviderError::invalidResponse(provider));
                    // An answer with neither list is valid and gives no names; only JSON that
                    // doesn't fit the record is an invalid response.
                    return modelNames(id, list->data ? *list->data : list->models.value_or(QList<ModelEntry>()));
                });
        });
    });
    return operation->future();
}

// Streams one reply. The future carries only success or failure, since the text itself goes
// through onDelta; text delivered before a failure isn't taken back.
QFuture<QuelboAssistantResult<void>> QuelboCloudAssistantProvider::stream(const QList<QuelboAssistantMessage> &messages,
                                                                          const QString &model, DeltaHandler onDelta)
{
    auto operation = QuelboAssistantOperation<void>::make(session_->context());
    const auto id = providerID_;
    const QString provider = providerName(id);
    const QUrl url = id == QuelboAssistantProviderID::anthropic
                         ? withPathAndQuery(baseURL_, QStringLiteral("v1/messages"), QString())
                         : withPathAndQuery(baseURL_,
                                            QStringLiteral("v1beta/models/") + encodedModelPath(model)
                                                + QStringLiteral(":streamGenerateContent"),
                                            QStringLiteral("alt=sse"));
    // Built before the hop to the session's thread, because `messages` is a reference that may be
    // gone by the time the lambda runs.
    const QByteArray body = id == QuelboAssistantProviderID::anthropic ? anthropicBody(messages, model) : geminiBody(messages);
    const auto session = session_;
    const auto keys = apiKeyProvider_;
    // The [=] captures take the locals above by value. Using a member such as providerID_ in here
    // would silently capture `this` and tie the request to the provider's lifetime.
    quelboAssistantOnSessionThread(session, [=] {
        withAPIKey<void>(operation, keys, session, provider, [=](const QString &key) {
            // Whether an event was decoded: a Gemini reply needs one to be complete.
            auto decodedEvent = std::make_shared<bool>(false);
            // Handles one line of the event stream and answers with go on, stop, or an error that
            // fails the reply. Each "data:" line is decoded by itself, so it must hold a complete
            // JSON object.
            const auto onLine = [=](const QByteArray &bytes) -> QuelboAssistantLineOutcome {
                // Invalid UTF-8 becomes U+FFFD, so a bad byte inside a JSON string still decodes.
                const QString line = QString::fromUtf8(bytes);
                // Blank separators, comments and other fields such as "event:" carry nothing that
                // is needed here.
                if (!line.startsWith(QLatin1String("data:")))
                    return QuelboAssistantLineStep::next;
                // Drops the five characters of "data:" and the white space around the rest, so
                // "data: {}" and "data:{}" give the same payload.
                const QString payload = line.mid(5).trimmed();
                if (payload.isEmpty())
                    return QuelboAssistantLineStep::next;
                // Must come before the JSON step, because this end mark isn't JSON and would be
                // taken for an invalid response.
                if (payload == QLatin1String("[DONE]")) {
                    if (id == QuelboAssistantProviderID::gemini && !*decodedEvent)
                        return std::unexpected(QuelboAssistantProviderError::invalidResponse(provider));
                    return QuelboAssistantLineStep::end;
                }
                const auto object = payloadObject(payload);
                if (!object)
                    return std::unexpected(QuelboAssistantProviderError::invalidResponse(provider));
                QString text;
                bool endsMessage = false;
                if (id == QuelboAssistantProviderID::anthropic) {
                    auto event = AnthropicStreamEvent::fromJson(*object);
                    // An error event is well-formed JSON inside a stream that began with a success
                    // status, so it has to be recognised here; otherwise it would pass as an event
                    // without text.
                    if (!event || event->type == QLatin1String("error"))
                        return std::unexpected(QuelboAssistantProviderError::invalidResponse(provider));
                    // Other kinds of delta add no text, and an event without a delta leaves `text`
                    // empty.
                    if (event->delta && event->delta->type == QStringLiteral("text_delta"))
                        text = event->delta->text.value_or(QString());
                    endsMessage = event->type == QLatin1String("message_stop");
                } else {
                    auto event = GeminiStreamEvent::fromJson(*object);
                    if (!event)
                        return std::unexpected(QuelboAssistantProviderError::invalidResponse(provider));
                    // Text from all parts of the event is joined first, so parts "Hel" and "lo"
                    // reach the handler as one call with "Hello".
                    for (const GeminiCandidate &candidate : event->candidates.value_or(QList<GeminiCandidate>()))
                        if (candidate.content)
                            for (const GeminiPart &part : candidate.content->parts.value_or(QList<GeminiPart>()))
                                text += part.text.value_or(QString());
                }
                // Runs before the end check, so text is delivered even when its event is the last.
                // Events without text don't call the handler, and a handler that isn't set is
                // skipped.
                if (!text.isEmpty() && onDelta)
                    onDelta(text);
                if (endsMessage)
                    return QuelboAssistantLineStep::end;
                *decodedEvent = true;
                return QuelboAssistantLineStep::next;
            };
            // Judges a body that ended without onLine asking to stop. It shares decodedEvent with
            // onLine through the pointer; a plain bool would be copied into each lambda and stay
            // false here.
            const auto atEnd = [=]() -> QuelboAssistantResult<void> {
                // A Gemini stream has no closing event that is checked for, so one decoded event
                // is enough for success, while an empty body is an invalid response.
                if (id == QuelboAssistantProviderID::gemini)
                    return *decodedEvent ? QuelboAssistantResult<void>()
                                         : std::unexpected(QuelboAssistantProviderError::invalidResponse(provider));
                // An Anthropic reply ends with its closing event; a body that
                // stops before it was cut (the network layer sometimes takes
                // a connection closed inside a chunked body for its end).
                return std::unexpected(QuelboAssistantProviderError::cutOff(provider));
            };
            // Asks for an event stream through the Accept header, then turns the request into a
            // POST with the body built earlier.
            QuelboHttpRequest request = keyedRequest(session, url, id, key, true);
            request.method = "POST";
            request.body = body;
            quelboAssistantStreamLines(operation, session, request, {provider, quelboProviderStreamErrorBodyLimit},
                                       onLine, atEnd);
        });
    });
    return operation->future();
}
