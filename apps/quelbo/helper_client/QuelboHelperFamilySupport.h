#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "libs/helper_protocol/QuelboHelperWireFormats.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class QuelboHelperClient;

// Small pieces shared by the session and run families of the Helper client.
namespace QuelboHelperFamilySupport {

// The wire records' own formats, under the names the families use.
using QuelboHelperWire::Base64Bytes;
using QuelboHelperWire::ClampedInt32;
using QuelboHelperWire::int32Value;
using QuelboHelperWire::strictBase64;

// A JSON number as an integer of the given range; nothing for anything else
// (fractions included).
std::optional<qint64> integerValue(const QJsonValue &value);
// A fresh request identifier: a random UUID, upper-case, without braces.
QString newRequestID();

// How a family words a reply whose "ok" is not true.
struct ObjectReplyTexts {
    QuelboExternalHelperErrorCode failureCase = QuelboExternalHelperErrorCode::invalidResponse;
    QString defaultText;
    bool readsErrorKey = false; // also take "error" when "stderr" is not a text
};

// POSTs the body to the path and gives the reply's JSON object when the
// Helper answered 200 with "ok" true. 404 is updateRequired, 401
// unauthorized, other statuses and non-object JSON invalidResponse, a body
// that is not JSON decodingFailed; transport failures pass unchanged.
std::expected<QJsonObject, QuelboExternalHelperError> objectRequest(const QuelboHelperClient &client,
                                                                    const QString &path, const QJsonObject &body,
                                                                    double timeout, const ObjectReplyTexts &texts);
// The same reading of a reply already received (from an asynchronous send).
std::expected<QJsonObject, QuelboExternalHelperError> objectReply(const QuelboHelperTransportResult &reply,
                                                                  const ObjectReplyTexts &texts);
// The same for a session family (terminal, debug): a session the Helper
// cannot be reached for in time, or that answers nonsense, is a Helper
// that is not there (unavailable); the Helper's own failures pass unchanged.
std::expected<QJsonObject, QuelboExternalHelperError> sessionRequest(const QuelboHelperClient &client,
                                                                     const QString &path, const QJsonObject &body,
                                                                     double timeout, const ObjectReplyTexts &texts);

// A reply's object read as the wire record `Record`: an object that is no
// such record is invalidResponse; failures pass unchanged.
template <typename Record>
std::expected<Record, QuelboExternalHelperError>
recordReply(const std::expected<QJsonObject, QuelboExternalHelperError> &reply)
{
    if (!reply)
        return std::unexpected(reply.error());
    auto record = Record::fromJson(*reply);
    if (!record)
        return std::unexpected(QuelboExternalHelperError::invalidResponse());
    return std::move(*record);
}

} // namespace QuelboHelperFamilySupport
