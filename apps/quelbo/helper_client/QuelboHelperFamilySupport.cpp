/*
 * Sends a family's JSON request and narrows the reply to an object whose "ok" is true, or to one
 * error. sessionRequest builds on objectRequest, which sends and passes the reply to objectReply;
 * code that already holds a reply enters at objectReply.
 */
#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "libs/utilities/QuelboJson.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <limits>

namespace QuelboHelperFamilySupport {

std::optional<qint64> integerValue(const QJsonValue &value)
{
    return QuelboJson::integer<qint64>(value);
}

QString newRequestID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::expected<QJsonObject, QuelboExternalHelperError> objectRequest(const QuelboHelperClient &client,
                                                                    const QString &path, const QJsonObject &body,
                                                                    double timeout, const ObjectReplyTexts &texts)
{
    return objectReply(client.send(client.makeJsonRequest(path, QStringLiteral("POST"), body, timeout)), texts);
}

std::expected<QJsonObject, QuelboExternalHelperError> objectReply(const QuelboHelperTransportResult &reply,
                                                                  const ObjectReplyTexts &texts)
{
    if (!reply)
        return std::unexpected(reply.error());
    // Judged before the body is parsed, so a 404 with a plain-text body is updateRequired and not
    // decodingFailed.
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::versioned, reply->response.statusCode))
        return std::unexpected(*error);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(QuelboExternalHelperError::decodingFailed(parseError.errorString()));
    if (!document.isObject())
        return std::unexpected(QuelboExternalHelperError::invalidResponse());
    const QJsonObject object = document.object();
    // Only a JSON true is success. A missing "ok", a 1 or the text "true" all lead to the failure
    // below.
    const QJsonValue ok = object.value(QLatin1String("ok"));
    if (ok.isBool() && ok.toBool())
        return object;
    // A "stderr" that is a text wins even when it is empty: with "stderr" "" and "error" "x" the
    // message is empty. The default text serves only when no accepted key holds a text.
    QString message = texts.defaultText;
    if (object.value(QLatin1String("stderr")).isString())
        message = object.value(QLatin1String("stderr")).toString();
    else if (texts.readsErrorKey && object.value(QLatin1String("error")).isString())
        message = object.value(QLatin1String("error")).toString();
    return std::unexpected(QuelboExternalHelperError::make(texts.failureCase, message));
}

std::expected<QJsonObject, QuelboExternalHelperError> sessionRequest(const QuelboHelperClient &client,
                                                                     const QString &path, const QJsonObject &body,
                                                                     double timeout, const ObjectReplyTexts &texts)
{
    auto reply = objectRequest(client, path, body, timeout, texts);
    // The original error is dropped here, so a caller that needs to know what went wrong with the
    // exchange must use objectRequest.
    if (!reply && !reply.error().isHelperError())
        return std::unexpected(QuelboExternalHelperError::unavailable());
    return reply;
}

} // namespace QuelboHelperFamilySupport
