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
    };

    Kind kind = Kind::invalidResponse;
    QString provider;               // a display name; empty for appleIntelligenceUnavailable
    int statusCode = 0;             // server only
    std::optional<QString> message; // server and reported only
    QString reason;                 // appleIntelligenceUnavailable only

    static QuelboAssistantProviderError unavailable(const QString &provider) { return make(Kind::unavailable, provider); }
    static QuelboAssistantProviderError notConfigured(const QString &provider) { return make(Kind::notConfigured, provider); }
    static QuelboAssistantProviderError missingAPIKey(const QString &provider) { return make(Kind::missingAPIKey, provider); }
    static QuelboAssistantProviderError noModels(const QString &provider) { return make(Kind::noModels, provider); }
    static QuelboAssistantProviderError unauthorized(const QString &provider) { return make(Kind::unauthorized, provider); }
    static QuelboAssistantProviderError rateLimited(const QString &provider) { return make(Kind::rateLimited, provider); }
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

    static QuelboAssistantProviderError make(Kind kind, const QString &provider)
    {
        QuelboAssistantProviderError error;
        error.kind = kind;
        error.provider = provider;
        return error;
    }
    bool operator==(const QuelboAssistantProviderError &) const = default;
};
