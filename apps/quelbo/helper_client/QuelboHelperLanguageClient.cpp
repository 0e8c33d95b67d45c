/*
 * Builds the language-feature, activity and in-use requests for the Helper and judges the replies
 * to the first two. A request method only describes the call; sending it is left to the caller,
 * who then passes the transport's reply to the matching result method. Both result methods check
 * in the same order: transport failure, then status under the strict policy, then the body.
 */
#include "apps/quelbo/helper_client/QuelboHelperLanguageClient.h"

#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"
#include "libs/utilities/QuelboJson.h"

#include <QJsonDocument>

QuelboHelperRequest QuelboHelperLanguageClient::featureRequest(const LanguageFeatureRequest &request) const
{
    // The Helper's own limit grows with the document; this one stays five
    // seconds beyond it, so the Helper's answer is the one the user reads.
    const auto helperLimit = QuelboLanguageDocumentLimit::timeLimit(QuelboLanguageDocumentLimit::documentSize(request.content));
    // The limit is in milliseconds and the request takes seconds: 20000 becomes 25.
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

QuelboHelperRequest QuelboHelperLanguageClient::activityRequest(const QString &projectPath) const
{
    return client_.makeJsonRequest(QStringLiteral("v1/project/language-activity"), QStringLiteral("POST"),
                                   QJsonObject{{QStringLiteral("projectPath"), projectPath}}, 5);
}

QuelboHelperLanguageClient::Result<std::optional<std::chrono::milliseconds>>
QuelboHelperLanguageClient::activityResult(const QuelboHelperTransportResult &reply)
{
    if (!reply)
        return std::unexpected(reply.error());
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::strict, reply->response.statusCode))
        return std::unexpected(*error);
    // A body that is not a JSON object becomes an empty one here and so fails the check for the
    // flag below.
    const QJsonObject body = QJsonDocument::fromJson(reply->body).object();
    if (!body.value(QStringLiteral("analysing")).isBool())
        return std::unexpected(Error::decodingFailed(QStringLiteral("The language activity reply has no “analysing”.")));
    // Not analysing is a successful answer with no duration, distinct from an analysis of 0 ms.
    if (!body.value(QStringLiteral("analysing")).toBool())
        return std::optional<std::chrono::milliseconds>();
    // A missing or negative duration counts as 0 ms, so the caller still learns that analysis is
    // under way.
    return std::optional(std::chrono::milliseconds(std::max<qint64>(0, body.value(QStringLiteral("analysingForMs")).toInteger())));
}

QuelboHelperRequest QuelboHelperLanguageClient::inUseRequest(const QString &projectPath, bool inUse) const
{
    return client_.makeJsonRequest(QStringLiteral("v1/project/language-in-use"), QStringLiteral("POST"),
                                   QJsonObject{{QStringLiteral("projectPath"), projectPath}, {QStringLiteral("inUse"), inUse}}, 5);
}
