/*
 * Builds the language feature request and judges its reply in two separate steps, leaving the
 * sending between them to the caller.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/utilities/QuelboJson.h"

QuelboHelperRequest QuelboHelperClient::languageFeatureRequest(const LanguageFeatureRequest &request) const
{
    return makeJsonRequest(QStringLiteral("v1/project/language-feature"), QStringLiteral("POST"), request.toJson(), 35);
}

QuelboHelperClient::Result<QuelboHelperClient::LanguageFeatureResult>
QuelboHelperClient::languageFeatureResult(const QuelboHelperTransportResult &reply)
{
    if (!reply)
        return std::unexpected(reply.error());
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::strict, reply->response.statusCode))
        return std::unexpected(*error);
    // No "ok" flag is looked at here: a body that decodes is the result, and one that does not
    // becomes decodingFailed.
    auto decoded = QuelboJson::decode<LanguageFeatureResult>(reply->body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    return *decoded;
}
