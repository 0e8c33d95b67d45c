/*
 * Talks to an Ollama server over a shared session: plain fetches for the version and the model
 * lists, and a line-by-line stream for a pull. Each call makes an operation, builds its request,
 * moves to the session's thread to run it and returns the operation's future at once. Both model
 * lists go through tags, which decodes and sorts them alike and differs only in address and error
 * handling. A pull is judged when its stream closes, by whether a success status was seen on the
 * way.
 */
#include "QuelboOllamaClient.h"

#include "QuelboAssistantHttp.h"
#include "QuelboAssistantProviderResponse.h"
#include "QuelboAssistantWireRecord.h"

#include <QCollator>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString ollama = QStringLiteral("Ollama");

struct VersionResponse : QuelboAssistantWireRecord<VersionResponse> {
    QString version;
    static constexpr auto fields = [](auto &m, auto &s) { m.required("version", s.version); };
};

// One shape for both lists: the local server's and the catalogue's answers are decoded through it.
struct TagsResponse : QuelboAssistantWireRecord<TagsResponse> {
    QList<QuelboOllamaModel> models;
    static constexpr auto fields = [](auto &m, auto &s) { m.required("models", s.models); };
};

struct PullRequest : QuelboAssistantWireRecord<PullRequest> {
    QString model;
    bool stream = true;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.required("model", s.model);
        m.required("stream", s.stream);
    };
};

// Every field is optional because events differ: one may carry byte counts, another only a status
// or an error.
struct PullEvent : QuelboAssistantWireRecord<PullEvent> {
    std::optional<QString> status;
    std::optional<qint64> completed;
    std::optional<qint64> total;
    std::optional<QString> error;
    static constexpr auto fields = [](auto &m, auto &s) {
        m.optional("status", s.status);
        m.optional("completed", s.completed);
        m.optional("total", s.total);
        m.optional("error", s.error);
    };
};

// The local server's own words in an error, {"error": text}: trimmed and cut
// to 500 characters; none when there are none.
std::optional<QString> ollamaErrorMessage(const QByteArray &body)
{
    // Text that is not JSON gives a null document, which is no object either. So a broken body, a
    // body without "error" and one like {"error": 5} all end as no message.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue error = document.isObject() ? document.object().value(QLatin1String("error")) : QJsonValue();
    if (!error.isString())
        return std::nullopt;
    return providerMessageText(error.toString());
}

// A failed pull's answer is read this far for the server's words.
constexpr qsizetype pullErrorBodyLimit = 16384;

} // namespace

QUrl quelboAssistantURL(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString joined = base.path();
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    // Only the path is replaced; scheme, host and port stay those of the base.
    url.setPath(joined + path);
    return url;
}

QuelboOllamaClient::QuelboOllamaClient(QUrl baseURL, QuelboAssistantSessionPtr session)
    : QuelboOllamaClient(std::move(baseURL), std::move(session), defaultCatalogURL())
{
}

QuelboOllamaClient::QuelboOllamaClient(QUrl baseURL, QuelboAssistantSessionPtr session, QUrl catalogURL)
    : baseURL_(std::move(baseURL)), session_(std::move(session)), catalogURL_(std::move(catalogURL))
{
}

QUrl QuelboOllamaClient::localServerURL()
{
    return QUrl(QStringLiteral("http://127.0.0.1:11434"));
}

QUrl QuelboOllamaClient::defaultCatalogURL()
{
    return QUrl(QStringLiteral("https://ollama.com/api/tags"));
}

// The collator follows the default locale. The sort has to be stable because names that differ
// only in case compare as equal: "Llama", "gemma", "llama" becomes "gemma", "Llama", "llama".
void QuelboOllamaClient::sortModels(QList<QuelboOllamaModel> &models)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(models.begin(), models.end(), [&collator](const QuelboOllamaModel &a, const QuelboOllamaModel &b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

QFuture<QuelboAssistantResult<QString>> QuelboOllamaClient::version() const
{
    auto operation = QuelboAssistantOperation<QString>::make(session_->context());
    const QuelboHttpRequest request = session_->request(quelboAssistantURL(baseURL_, QStringLiteral("api/version")));
    // The lambda holds copies and not this, so a call under way does not depend on the client
    // still existing.
    const auto session = session_;
    quelboAssistantOnSessionThread(session, [operation, session, request] {
        quelboAssistantFetch<QString>(operation, session, request, {ollama, false},
                                      [](const QByteArray &body) -> QuelboAssistantResult<QString> {
                                          // An answer that is not the expected JSON becomes
                                          // invalidResponse; the decoder's own error text is
                                          // dropped.
                                          auto decoded = QuelboJson::decode<VersionResponse>(body);
                                          if (!decoded)
                                              return std::unexpected(QuelboAssistantProviderError::invalidResponse(ollama));
                                          return decoded->version;
                                      });
    });
    return operation->future();
}

QFuture<QuelboAssistantResult<QList<QuelboOllamaModel>>> QuelboOllamaClient::installedModels() const
{
    return tags(quelboAssistantURL(baseURL_, QStringLiteral("api/tags")), true);
}

// Uses the catalogue's full address as it stands; the base address plays no part.
QFuture<QuelboAssistantResult<QList<QuelboOllamaModel>>> QuelboOllamaClient::catalogModels() const
{
    return tags(catalogURL_, false);
}

QFuture<QuelboAssistantResult<QList<QuelboOllamaModel>>> QuelboOllamaClient::tags(const QUrl &url, bool local) const
{
    using Models = QList<QuelboOllamaModel>;
    auto operation = QuelboAssistantOperation<Models>::make(session_->context());
    const QuelboHttpRequest request = session_->request(url);
    const auto session = session_;
    // The local server's error bodies are not read; the catalogue's message
    // is. A catalogue that cannot be reached is its transport error.
    const QuelboAssistantFetchOptions options{ollama, !local, local};
    quelboAssistantOnSessionThread(session, [operation, session, request, options] {
        quelboAssistantFetch<Models>(operation, session, request, options,
                                     [](const QByteArray &body) -> QuelboAssistantResult<Models> {
                                         auto decoded = QuelboJson::decode<TagsResponse>(body);
                                         if (!decoded)
                                             return std::unexpected(QuelboAssistantProviderError::invalidResponse(ollama));
                                         Models models = decoded->models;
                                         // Sorted before the result is handed over, so callers of
                                         // either list need not sort again.
                                         sortModels(models);
                                         return models;
                                     });
    });
    return operation->future();
}

// Reports each event through onProgress and settles the result only when the stream ends. A line
// that does not decode or a refusal by the server ends the pull early with an error.
QFuture<QuelboAssistantResult<void>> QuelboOllamaClient::pullModel(const QString &name, ProgressHandler onProgress) const
{
    auto operation = QuelboAssistantOperation<void>::make(session_->context());
    QuelboHttpRequest request = session_->request(quelboAssistantURL(baseURL_, QStringLiteral("api/pull")));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/x-ndjson"}};
    // The {} stands for the wire record base and name fills model; stream keeps its default of
    // true, which the line reader below relies on.
    request.body = QJsonDocument(PullRequest{{}, name}.toJson()).toJson(QJsonDocument::Compact);
    const auto session = session_;
    quelboAssistantOnSessionThread(session, [=] {
        // Shared because onLine sets the flag and atEnd reads it, each from its own closure; a
        // plain bool captured by value would leave atEnd with its own copy, still false.
        auto succeeded = std::make_shared<bool>(false);
        const auto onLine = [=](const QByteArray &line) -> QuelboAssistantLineOutcome {
            if (line.isEmpty())
                return QuelboAssistantLineStep::next;
            auto event = QuelboJson::decode<PullEvent>(line);
            if (!event)
                return std::unexpected(QuelboAssistantProviderError::invalidResponse(ollama));
            // The server's refusal is said in its own words.
            if (const auto refusal = event->error ? providerMessageText(*event->error) : std::nullopt)
                return std::unexpected(QuelboAssistantProviderError::reported(ollama, *refusal));
            // An event whose error yields no text also gets here and counts as ordinary progress.
            // Missing counts stay empty and are not turned into 0: completed 50 and total 200
            // without a status is reported as "Downloading", 50, 200.
            const QuelboOllamaPullProgress progress{event->status.value_or(QStringLiteral("Downloading")),
                                                    event->completed, event->total};
            if (onProgress)
                onProgress(progress);
            // Lines after "success" are still read and reported.
            if (progress.status == QLatin1String("success"))
                *succeeded = true;
            // No line asks for the end, not even "success", so the pull runs until the stream
            // closes or a line fails.
            return QuelboAssistantLineStep::next;
        };
        // A stream that closes without a "success" is an error, even if every line in it was well
        // formed.
        const auto atEnd = [succeeded]() -> QuelboAssistantResult<void> {
            if (*succeeded)
                return {};
            return std::unexpected(QuelboAssistantProviderError::invalidResponse(ollama));
        };
        // Unlike the chat, a pull gives a body limit and ollamaErrorMessage, so a failed request
        // can be told in the server's words.
        quelboAssistantStreamLines(operation, session, request, {ollama, pullErrorBodyLimit, ollamaErrorMessage}, onLine,
                                   atEnd);
    });
    return operation->future();
}
