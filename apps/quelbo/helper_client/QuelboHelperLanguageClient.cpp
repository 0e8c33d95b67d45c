#include "apps/quelbo/helper_client/QuelboHelperLanguageClient.h"

#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"
#include "libs/utilities/QuelboJson.h"

QuelboHelperRequest QuelboHelperLanguageClient::featureRequest(const LanguageFeatureRequest &request) const
{
    // The Helper's own limit grows with the document; this one stays five
    // seconds beyond it, so the Helper's answer is the one the user reads.
    const auto helperLimit = QuelboLanguageDocumentLimit::timeLimit(QuelboLanguageDocumentLimit::documentSize(request.content));
    return client_.makeJsonRequest(QStringLiteral("v1/project/language-feature"), QStringLiteral("POST"), request.toJson(),
                                   double(helperLimit.count()) / 1000 + 5);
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
