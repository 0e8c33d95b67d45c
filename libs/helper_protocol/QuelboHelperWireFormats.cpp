#include "libs/helper_protocol/QuelboHelperWireFormats.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace QuelboHelperWire {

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

} // namespace QuelboHelperWire
