/*
 * Sends GitHub account switches, sign-outs and Git identity changes to the Helper, and turns a
 * package index address into a quoted pip argument. The account and identity calls hand a path and
 * a map of strings to githubRequest, which sends them and returns either the decoded account
 * status or one error. The pip argument part stands apart: it sends nothing and works on its text
 * alone.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "libs/utilities/QuelboJson.h"

QuelboHelperClient::Result<QuelboHelperClient::GitHubAccountsStatus>
QuelboHelperClient::githubRequest(const QString &path, const QString &method,
                                          const QMap<QString, QString> &body, std::optional<double> timeout) const
{
    const double seconds = timeout.value_or(timeout_);
    // Only a POST carries the body; any other method sends none.
    const QuelboHelperRequest request = method == QLatin1String("POST")
                                            ? makeJsonRequest(path, method, QuelboJson::toValue(body).toObject(), seconds)
                                            : makeRequest(path, method, seconds);
    const auto reply = send(request);
    if (!reply) {
        // Anything that is not one of the client's own errors means the Helper
        // could not be reached in time.
        return std::unexpected(reply.error().isHelperError() ? reply.error() : Error::unavailable());
    }
    // The status is judged before the body is decoded, so a refused status wins over whatever the
    // body says.
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::versioned, reply->response.statusCode))
        return std::unexpected(*error);
    auto decoded = QuelboJson::decode<GitHubAccountsStatus>(reply->body);
    if (decoded && decoded->ok)
        return *decoded;
    // Reached when the body is no account status or says "ok" false. A body that fits neither
    // form, or an error form with "ok" true, ends as invalidResponse.
    auto failure = QuelboJson::decode<HelperErrorResponse>(reply->body);
    if (failure && !failure->ok)
        return std::unexpected(Error::make(
            QuelboExternalHelperErrorCode::githubFailed,
            failure->stderrText.value_or(QStringLiteral("Quelbo Helper could not complete the GitHub request"))));
    return std::unexpected(Error::invalidResponse());
}

QuelboHelperClient::Result<QuelboHelperClient::GitHubAccountsStatus>
QuelboHelperClient::switchGitHubAccount(const QString &login) const
{
    return githubRequest(QStringLiteral("v1/github/switch"), QStringLiteral("POST"), {{QStringLiteral("login"), login}});
}

QuelboHelperClient::Result<QuelboHelperClient::GitHubAccountsStatus>
QuelboHelperClient::logOutGitHubAccount(const QString &login) const
{
    return githubRequest(QStringLiteral("v1/github/logout"), QStringLiteral("POST"), {{QStringLiteral("login"), login}});
}

QuelboHelperClient::Result<QuelboHelperClient::GitHubAccountsStatus>
QuelboHelperClient::setGitIdentity(const QString &name, const QString &email) const
{
    return githubRequest(QStringLiteral("v1/git/identity"), QStringLiteral("POST"),
                         {{QStringLiteral("name"), name}, {QStringLiteral("email"), email}});
}

std::optional<QString> QuelboHelperClient::extraIndexURLArgument(const QString &text)
{
    // Strict parsing refuses what the tolerant mode would repair, so the text that was checked is
    // the text quoted below.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    // The scheme as written: "HTTPS" is refused.
    const QString scheme = text.left(text.indexOf(QLatin1Char(':')));
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    if (url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty()
        || text.section(QLatin1Char('/'), 2, 2).contains(QLatin1Char('@')))
        return std::nullopt;
    QString quoted = text;
    // A POSIX shell has no escape inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: a'b becomes 'a'\''b'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral(" --extra-index-url '") + quoted + QLatin1Char('\'');
}
