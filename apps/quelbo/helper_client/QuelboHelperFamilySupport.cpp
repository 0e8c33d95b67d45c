#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"

#include "apps/quelbo/helper_client/QuelboExternalHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "libs/utilities/QuelboJson.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <cmath>
#include <limits>

namespace QuelboHelperFamilySupport {

std::optional<QByteArray> strictBase64(const QString &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    static const QRegularExpression alphabet(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9+/]*={0,2}")));
    if (!alphabet.match(text).hasMatch())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<qint64> integerValue(const QJsonValue &value)
{
    return QuelboJson::integer<qint64>(value);
}

std::optional<qint32> int32Value(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    if (std::isnan(number))
        return std::nullopt;
    if (number <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (number >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(number);
}

bool Base64Bytes::read(const QJsonValue &value, QByteArray &out, QString &why) const
{
    if (!value.isString())
        return false;
    auto bytes = strictBase64(value.toString());
    if (!bytes) {
        why = QStringLiteral("not Base64");
        return false;
    }
    out = *bytes;
    return true;
}

QJsonValue Base64Bytes::write(const QByteArray &bytes) const
{
    return QString::fromLatin1(bytes.toBase64());
}

bool ClampedInt32::read(const QJsonValue &value, qint32 &out, QString &) const
{
    auto number = int32Value(value);
    if (!number)
        return false;
    out = *number;
    return true;
}

QJsonValue ClampedInt32::write(qint32 number) const
{
    return number;
}

QString newRequestID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void callOnMainThread(const std::function<void()> &block)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        block();
        return;
    }
    QMetaObject::invokeMethod(app, block, Qt::BlockingQueuedConnection);
}

std::expected<QJsonObject, QuelboExternalHelperError> objectRequest(const QuelboExternalHelperClient &client,
                                                                    const QString &path, const QJsonObject &body,
                                                                    double timeout, const ObjectReplyTexts &texts)
{
    const auto reply = client.send(client.makeJsonRequest(path, QStringLiteral("POST"), body, timeout));
    if (!reply)
        return std::unexpected(reply.error());
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::versioned, reply->response.statusCode))
        return std::unexpected(*error);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(QuelboExternalHelperError::decodingFailed(parseError.errorString()));
    if (!document.isObject())
        return std::unexpected(QuelboExternalHelperError::invalidResponse());
    const QJsonObject object = document.object();
    const QJsonValue ok = object.value(QLatin1String("ok"));
    if (ok.isBool() && ok.toBool())
        return object;
    QString message = texts.defaultText;
    if (object.value(QLatin1String("stderr")).isString())
        message = object.value(QLatin1String("stderr")).toString();
    else if (texts.readsErrorKey && object.value(QLatin1String("error")).isString())
        message = object.value(QLatin1String("error")).toString();
    return std::unexpected(QuelboExternalHelperError::make(texts.failureCase, message));
}

} // namespace QuelboHelperFamilySupport
