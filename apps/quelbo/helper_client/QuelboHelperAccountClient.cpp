/*
 * Sends the GitHub account and git identity requests and turns each reply into either a
 * GitHubAccountsStatus or an error. The three named operations differ only in path and body
 * fields; githubRequest does the sending, the status check and the decoding for them.
 */
#include "apps/quelbo/helper_client/QuelboHelperAccountClient.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "libs/utilities/QuelboJson.h"

QuelboHelperAccountClient::Result<QuelboHelperAccountClient::GitHubAccountsStatus>
QuelboHelperAccountClient::githubRequest(const QString &path, const QString &method,
                                         const QMap<QString, QString> &body, std::optional<double> timeout) const
{
    // The three operations below pass no time-out, so they run with the client's default of 3
    // seconds.
    const double seconds = timeout.value_or(client_.timeout());
    // Only a POST carries the body; any other method sends none.
    const QuelboHelperRequest request = method == QLatin1String("POST")
                                            ? client_.makeJsonRequest(path, method, QuelboJson::toValue(body).toObject(), seconds)
                                            : client_.makeRequest(path, method, seconds);
    const auto reply = client_.send(request);
    if (!reply) {
        // Anything that is not one of the client's own errors means the Helper
        // could not be reached in time.
        return std::unexpected(reply.error().isHelperError() ? reply.error() : Error::unavailable());
    }
    // The status code is judged before the body, so an error found here ends the request without
    // decoding anything.
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::versioned, reply->response.statusCode))
        return std::unexpected(*error);
    // Success needs both a body of the right shape and ok true; a status that decodes with ok
    // false falls through to the error reading below.
    auto decoded = QuelboJson::decode<GitHubAccountsStatus>(reply->body);
    if (decoded && decoded->ok)
        return *decoded;
    // The same bytes are read a second time as an error reply. With ok false and no stderrText the
    // fixed sentence becomes the message; with ok true, or a body of neither shape, the result is
    // invalidResponse.
    auto failure = QuelboJson::decode<HelperErrorResponse>(reply->body);
    if (failure && !failure->ok)
        return std::unexpected(Error::make(
            QuelboExternalHelperErrorCode::githubFailed,
            failure->stderrText.value_or(QStringLiteral("Quelbo Helper could not complete the GitHub request"))));
    return std::unexpected(Error::invalidResponse());
}

QuelboHelperAccountClient::Result<QuelboHelperAccountClient::GitHubAccountsStatus>
QuelboHelperAccountClient::switchGitHubAccount(const QString &login) const
{
    return githubRequest(QStringLiteral("v1/github/switch"), QStringLiteral("POST"), {{QStringLiteral("login"), login}});
}

QuelboHelperAccountClient::Result<QuelboHelperAccountClient::GitHubAccountsStatus>
QuelboHelperAccountClient::logOutGitHubAccount(const QString &login) const
{
    return githubRequest(QStringLiteral("v1/github/logout"), QStringLiteral("POST"), {{QStringLiteral("login"), login}});
}

QuelboHelperAccountClient::Result<QuelboHelperAccountClient::GitHubAccountsStatus>
QuelboHelperAccountClient::setGitIdentity(const QString &name, const QString &email) const
{
    return githubRequest(QStringLiteral("v1/git/identity"), QStringLiteral("POST"),
                         {{QStringLiteral("name"), name}, {QStringLiteral("email"), email}});
}
