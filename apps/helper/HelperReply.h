#pragma once

#include "libs/helper_protocol/QuelboHelperRunTypes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The answer to one request: an HTTP-like status and a JSON object.
struct HelperReply {
    int status = 200;
    QJsonObject body;

    static HelperReply ok(QJsonObject body = {})
    {
        body.insert(QStringLiteral("ok"), true);
        return {200, body};
    }
    // A reply that is one of the shared wire records: the client decodes it
    // with the same field list.
    template <class Record>
    static HelperReply of(const Record &record, int status = 200)
    {
        return {status, record.toJson()};
    }
    // A failure the application shows in words: "ok" false and "stderr".
    static HelperReply failure(const QString &text, QJsonObject extra = {}, int status = 200)
    {
        extra.insert(QStringLiteral("ok"), false);
        extra.insert(QStringLiteral("stderr"), text);
        return {status, extra};
    }
    // A failure of a family whose replies always carry the run keys.
    static HelperReply runFailure(const QString &text)
    {
        QuelboHelperWire::RunResponse reply;
        reply.exitCode = -1;
        reply.stderrText = text;
        return of(reply);
    }
};

// Reading request bodies: absent or wrong-typed values read as absent.
namespace HelperBody {
inline std::optional<QString> text(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
inline QString textOr(const QJsonObject &body, const char *key, const QString &fallback = {})
{
    return text(body, key).value_or(fallback);
}
inline std::optional<qint64> integer(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<qint64>(number)))
        return std::nullopt;
    return static_cast<qint64>(number);
}
inline bool flag(const QJsonObject &body, const char *key, bool fallback = false)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : fallback;
}
inline QStringList texts(const QJsonObject &body, const char *key)
{
    QStringList list;
    for (const QJsonValue &value : body.value(QLatin1String(key)).toArray())
        if (value.isString())
            list.append(value.toString());
    return list;
}
inline std::optional<QByteArray> base64(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional<QByteArray>(*decoded) : std::nullopt;
}
// Text with control characters (line breaks, tabs, escapes) in it.
inline bool hasControlCharacters(const QString &text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}
} // namespace HelperBody
