/*
 * Pins the provider names, the sentences shown for provider and keyring errors, and the step that
 * turns an HTTP answer into such an error. A status, a body and an optional Retry-After value go
 * into the validation, which yields success or an error value; the description of that value is
 * tested apart from it. Everything runs on fixed inputs without a network, and only the
 * Retry-After date depends on the clock.
 */
#include "apps/quelbo/assistant/core/QuelboAssistantCredentialError.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderResponse.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkReply>

#include <gtest/gtest.h>

using E = QuelboAssistantProviderError;
using ID = QuelboAssistantProviderID;

TEST(AssistantProviderID, RawValuesAreExactAndListedInMenuOrder)
{
    EXPECT_EQ(quelboAssistantProviderIDAllCases(), (QList<ID>{ID::ollama, ID::appleIntelligence, ID::gemini, ID::anthropic}));
    EXPECT_EQ(quelboAssistantProviderIDFromRaw(QStringLiteral("appleIntelligence")), ID::appleIntelligence);
    EXPECT_EQ(quelboAssistantProviderIDFromRaw(QStringLiteral("Ollama")), std::nullopt);
    EXPECT_EQ(quelboAssistantProviderIDFromRaw(QString()), std::nullopt);
    // Covers each listed provider, so a new one needs a raw value that reads back to itself and a
    // valid https setup page.
    for (ID id : quelboAssistantProviderIDAllCases()) {
        EXPECT_EQ(quelboAssistantProviderIDFromRaw(quelboAssistantProviderIDRaw(id)), id);
        const QUrl page = quelboAssistantProviderSetupURL(id);
        EXPECT_TRUE(page.isValid());
        EXPECT_EQ(page.scheme(), QStringLiteral("https"));
    }
    EXPECT_EQ(quelboAssistantProviderSetupURL(ID::anthropic).path(), QStringLiteral("/settings/keys"));
    EXPECT_EQ(quelboAssistantProviderSetupURL(ID::gemini).path(), QStringLiteral("/app/apikey"));
    EXPECT_EQ(quelboAssistantProviderDisplayName(ID::appleIntelligence), QStringLiteral("On-device model"));
}

TEST(AssistantProviderError, Descriptions)
{
    // The sentences are built from parts, and the rows cover the joints. The article is "an" for
    // Anthropic but "a" for Gemini and for the lower-case name. A detail that already ends in a
    // full stop gets no second one. A wait of 1 is singular, 600 seconds read as 10 minutes, and 0
    // reads like no wait given. A null server message drops the colon, and 10000 is written
    // without a group separator.
    const struct {
        E error;
        const char *text;
    } cases[] = {
        {E::unavailable("Ollama"), "Ollama is not running on this computer."},
        {E::unavailable("Gemini"), "Gemini is unavailable. Check your network connection and try again."},
        {E::notConfigured("Gemini"), "Gemini is not configured in this build. Add its HTTPS service URL and rebuild the app."},
        {E::missingAPIKey("Anthropic"), "Add an Anthropic API key to use this provider."},
        {E::missingAPIKey("Gemini"), "Add a Gemini API key to use this provider."},
        {E::missingAPIKey("anthropic"), "Add a anthropic API key to use this provider."},
        {E::missingAPIKey(""), "Add a  API key to use this provider."},
        {E::noModels("Ollama"), "Ollama is connected, but no supported chat models are available."},
        {E::unauthorized("Anthropic"), "Anthropic rejected the access credentials. Reconnect and try again."},
        {E::unauthorized("Anthropic", QStringLiteral("invalid x-api-key")),
         "Anthropic rejected the access credentials: invalid x-api-key. Reconnect and try again."},
        {E::unauthorized("Gemini", QStringLiteral("API key expired. Renew it.")),
         "Gemini rejected the access credentials: API key expired. Renew it. Reconnect and try again."},
        {E::rateLimited("Gemini"), "Gemini is temporarily rate limited. Try again shortly."},
        {E::rateLimited("Anthropic", 7), "Anthropic is temporarily rate limited. Try again in 7 seconds."},
        {E::rateLimited("Anthropic", 1), "Anthropic is temporarily rate limited. Try again in 1 second."},
        {E::rateLimited("Anthropic", 600), "Anthropic is temporarily rate limited. Try again in 10 minutes."},
        {E::rateLimited("Anthropic", 0), "Anthropic is temporarily rate limited. Try again shortly."},
        {E::timedOut("Anthropic", 60), "Anthropic did not answer within the time allowed (60 seconds)."},
        {E::cutOff("Gemini"), "Gemini's reply was cut off: the connection closed before the reply ended."},
        {E::invalidResponse("Ollama"), "Ollama returned an invalid response."},
        {E::server("Anthropic", 500, QStringLiteral("Overloaded")), "Anthropic returned HTTP 500: Overloaded"},
        {E::server("Anthropic", 500, QString()), "Anthropic returned HTTP 500."},
        {E::server("Anthropic", 500, std::nullopt), "Anthropic returned HTTP 500."},
        {E::server("Gemini", 10000, std::nullopt), "Gemini returned HTTP 10000."},
        {E::appleIntelligenceUnavailable("The on-device model is currently unavailable."),
         "The on-device model is currently unavailable."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.text));
}

TEST(AssistantProviderResponse, StatusMapping)
{
    // In the raw string \n stays a JSON escape; the JSON parser turns it into a line feed, which
    // is then trimmed together with the spaces.
    const QByteArray body = R"({"error":{"message":"  Overloaded, try later \n"}})";
    // Only 200 to 299 pass, as the rows on both sides of the range show. 401 and 403 share one
    // error that keeps the server's message, while 429 drops it. No status at all means an invalid
    // response, whatever the body holds.
    const struct {
        std::optional<int> status;
        std::optional<E> error;
    } cases[] = {
        {std::nullopt, E::invalidResponse("Anthropic")},
        {200, std::nullopt},
        {299, std::nullopt},
        {300, E::server("Anthropic", 300, QStringLiteral("Overloaded, try later"))},
        {101, E::server("Anthropic", 101, QStringLiteral("Overloaded, try later"))},
        {401, E::unauthorized("Anthropic", QStringLiteral("Overloaded, try later"))},
        {403, E::unauthorized("Anthropic", QStringLiteral("Overloaded, try later"))},
        {404, E::server("Anthropic", 404, QStringLiteral("Overloaded, try later"))},
        {429, E::rateLimited("Anthropic")},
        {500, E::server("Anthropic", 500, QStringLiteral("Overloaded, try later"))},
    };
    for (const auto &c : cases) {
        const auto result = validateProviderResponse(c.status, QStringLiteral("Anthropic"), body);
        if (c.error) {
            // The assertion has to come before error() is read, as a success holds no error. A
            // missing status is printed as -1.
            ASSERT_FALSE(result) << c.status.value_or(-1);
            EXPECT_EQ(result.error(), *c.error) << c.status.value_or(-1);
        } else {
            EXPECT_TRUE(result) << c.status.value_or(-1);
        }
    }
    // Without a body there is no message.
    EXPECT_EQ(validateProviderResponse(500, QStringLiteral("Ollama"), std::nullopt).error(),
              E::server("Ollama", 500, std::nullopt));
    EXPECT_EQ(validateProviderResponse(401, QStringLiteral("Ollama"), std::nullopt).error(), E::unauthorized("Ollama"));

    // A 429's Retry-After names the wait, in seconds or as an HTTP date; a
    // value that is neither leaves the wait unnamed.
    const QDateTime inNinety = QDateTime::currentDateTimeUtc().addSecs(90);
    // An HTTP date uses English day and month names, so the C locale is named instead of relying
    // on the system's.
    const QByteArray date = QLocale::c().toString(inNinety, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
    // Spaces around the number are ignored. A negative number is treated like text that cannot be
    // read: the error stays a rate limit, just without a wait.
    const struct {
        QByteArray retryAfter;
        std::optional<int> seconds;
    } waits[] = {{"7", 7}, {" 7 ", 7}, {"", std::nullopt}, {"soon", std::nullopt}, {"-3", std::nullopt}};
    for (const auto &w : waits)
        EXPECT_EQ(validateProviderResponse(429, QStringLiteral("Anthropic"), std::nullopt, w.retryAfter).error(),
                  E::rateLimited("Anthropic", w.seconds))
            << w.retryAfter.toStdString();
    const auto byDate = validateProviderResponse(429, QStringLiteral("Anthropic"), std::nullopt, date).error();
    ASSERT_TRUE(byDate.seconds.has_value()) << date.toStdString();
    // The date has whole seconds only, and some time passes between building and reading it, so
    // the wait may come out slightly below 90.
    EXPECT_NEAR(*byDate.seconds, 90, 2);
}

TEST(AssistantProviderResponse, ErrorMessageFromTheBody)
{
    const QString long600(600, QLatin1Char('x'));
    // A letter with a combining accent is one character of the 500.
    const QString accented = QString(499, QLatin1Char('a')) + QStringLiteral("e\u0301") + QStringLiteral("tail");
    // Only a string at error.message counts; an error that is itself a string, null or a number in
    // its place gives none. A text of spaces alone is empty after trimming and also gives none.
    // The 600 letters are cut to 500.
    const struct {
        std::optional<QByteArray> body;
        std::optional<QString> message;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QByteArray(R"({"error":{"message":"  spaced \n"}})"), QStringLiteral("spaced")},
        {QByteArray(R"({"error":"plain string"})"), std::nullopt},
        {QByteArray(R"({"error":null})"), std::nullopt},
        {QByteArray(R"({"error":{}})"), std::nullopt},
        {QByteArray(R"({"error":{"message":"   "}})"), std::nullopt},
        {QByteArray(R"({"error":{"message":42}})"), std::nullopt},
        {QByteArray(R"({"error":{"message":"ok","type":"x"},"other":1})"), QStringLiteral("ok")},
        {QByteArray("not json"), std::nullopt},
        {QByteArray("[1]"), std::nullopt},
        {QByteArray(R"({"error":{"message":")") + long600.toUtf8() + "\"}}", QString(500, QLatin1Char('x'))},
        {QByteArray(R"({"error":{"message":")") + accented.toUtf8() + "\"}}",
         QString(499, QLatin1Char('a')) + QStringLiteral("e\u0301")},
    };
    // The body is shortened to 60 bytes to keep the failure output readable for the long cases.
    for (const auto &c : cases)
        EXPECT_EQ(providerErrorMessage(c.body), c.message) << c.body.value_or("<none>").left(60).toStdString();
}

TEST(AssistantProviderResponse, ConnectivityErrors)
{
    // These codes mean the provider could not be reached or the connection was lost.
    for (auto code : {QNetworkReply::ConnectionRefusedError, QNetworkReply::HostNotFoundError,
                      QNetworkReply::RemoteHostClosedError, QNetworkReply::TemporaryNetworkFailureError,
                      QNetworkReply::NetworkSessionFailedError, QNetworkReply::TimeoutError})
        EXPECT_TRUE(isProviderConnectivityError(code)) << code;
    // A cancelled request, a failed TLS handshake or an answer such as not found is no
    // connectivity problem, so these must not be reported as the provider being unavailable.
    for (auto code : {QNetworkReply::NoError, QNetworkReply::OperationCanceledError, QNetworkReply::SslHandshakeFailedError,
                      QNetworkReply::ContentNotFoundError, QNetworkReply::ProtocolFailure})
        EXPECT_FALSE(isProviderConnectivityError(code)) << code;
}

TEST(AssistantCredentialError, Descriptions)
{
    // The system's text is set into a sentence: a full stop is added to "Access denied" but not
    // doubled after a text that has one. With no text a general phrase stands in, and the numeric
    // code does not appear.
    EXPECT_EQ(QuelboAssistantCredentialError::invalidData().description(),
              QStringLiteral("The API key could not be read from the system keyring."));
    EXPECT_EQ(QuelboAssistantCredentialError::keychain(5, QStringLiteral("Access denied")).description(),
              QStringLiteral("System keyring error: Access denied."));
    EXPECT_EQ(QuelboAssistantCredentialError::keychain(5, QStringLiteral("The Secret Service refused the request.")).description(),
              QStringLiteral("System keyring error: The Secret Service refused the request."));
    EXPECT_EQ(QuelboAssistantCredentialError::keychain(7, QString()).description(),
              QStringLiteral("System keyring error: Unknown keyring error."));
}
