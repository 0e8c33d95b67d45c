#pragma once

#include <QString>

#include <optional>

// The one error of every assistant provider; its description is the
// complete sentence shown to the user.
struct QuelboAssistantProviderError {
    enum class Kind {
        unavailable,
        notConfigured,
        missingAPIKey,
        noModels,
        unauthorized,
        rateLimited,
        invalidResponse,
        server,
        // The service answered with its own words why it will not do it.
        reported,
        appleIntelligenceUnavailable,
        // Nothing came from the service for as long as the request allows.
        timedOut,
        // The connection closed after the reply had begun and before its end.
        cutOff,
    };

    Kind kind = Kind::invalidResponse;
    QString provider;               // a display name; empty for appleIntelligenceUnavailable
    int statusCode = 0;             // server only
    std::optional<QString> message; // server, reported and unauthorized only
    // timedOut: the time allowed; rateLimited: the wait the service asked
    // for (its Retry-After), when it named one.
    std::optional<int> seconds;
    QString reason;                 // appleIntelligenceUnavailable only

    static QuelboAssistantProviderError unavailable(const QString &provider) { return make(Kind::unavailable, provider); }
    static QuelboAssistantProviderError notConfigured(const QString &provider) { return make(Kind::notConfigured, provider); }
    static QuelboAssistantProviderError missingAPIKey(const QString &provider) { return make(Kind::missingAPIKey, provider); }
    static QuelboAssistantProviderError noModels(const QString &provider) { return make(Kind::noModels, provider); }
    // The service's own words, when it gave them, are shown with the refusal.
    static QuelboAssistantProviderError unauthorized(const QString &provider, std::optional<QString> message = std::nullopt)
    {
        QuelboAssistantProviderError error = make(Kind::unauthorized, provider);
        error.message = std::move(message);
        return error;
    }
    static QuelboAssistantProviderError rateLimited(const QString &provider, std::optional<int> retryAfterSeconds = std::nullopt)
    {
        QuelboAssistantProviderError error = make(Kind::rateLimited, provider);
        error.seconds = retryAfterSeconds;
        return error;
    }
    static QuelboAssistantProviderError timedOut(const QString &provider, int seconds)
    {
        QuelboAssistantProviderError error = make(Kind::timedOut, provider);
        error.seconds = seconds;
        return error;
    }
    static QuelboAssistantProviderError cutOff(const QString &provider) { return make(Kind::cutOff, provider); }
    static QuelboAssistantProviderError invalidResponse(const QString &provider) { return make(Kind::invalidResponse, provider); }
    static QuelboAssistantProviderError server(const QString &provider, int statusCode, std::optional<QString> message)
    {
        QuelboAssistantProviderError error = make(Kind::server, provider);
        error.statusCode = statusCode;
        error.message = std::move(message);
        return error;
    }
    static QuelboAssistantProviderError reported(const QString &provider, const QString &message)
    {
        QuelboAssistantProviderError error = make(Kind::reported, provider);
        error.message = message;
        return error;
    }
    static QuelboAssistantProviderError appleIntelligenceUnavailable(const QString &reason)
    {
        QuelboAssistantProviderError error = make(Kind::appleIntelligenceUnavailable, {});
        error.reason = reason;
        return error;
    }

    QString description() const;

    // The mark of a reply that the connection cut: where the reply stands in
    // a transcript, and after its text when it is sent back to the model.
    static QString cutOffMark();
    // A reply that ended short as it goes back to the model: what came, then
    // the mark, so the model does not take it for its whole answer.
    static QString cutReplyText(const QString &partialReply);

    static QuelboAssistantProviderError make(Kind kind, const QString &provider)
    {
        QuelboAssistantProviderError error;
        error.kind = kind;
        error.provider = provider;
        return error;
    }
    bool operator==(const QuelboAssistantProviderError &) const = default;
};
