#include "apps/quelbo/helper_client/QuelboHelperLanguageClient.h"

#include "libs/utilities/QuelboJson.h"

QuelboHelperRequest QuelboHelperLanguageClient::featureRequest(const LanguageFeatureRequest &request) const
{
    return client_.makeJsonRequest(QStringLiteral("v1/project/language-feature"), QStringLiteral("POST"), request.toJson(), 35);
}

QuelboHelperLanguageClient::Result<QuelboHelperLanguageClient::LanguageFeatureResult>
QuelboHelperLanguageClient::featureResult(const QuelboHelperTransportResult &reply)
{
    if (!reply)
        return std::unexpected(reply.error());
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::strict, reply->response.statusCode))
        return std::unexpected(*error);
    auto decoded = QuelboJson::decode<LanguageFeatureResult>(reply->body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    return *decoded;
}
