#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// Field formats shared by the Helper's wire records, on both ends.
namespace QuelboHelperWire {

// Standard Base64 only (the alphabet, padded to a multiple of four); the
// empty text decodes to no bytes.
std::optional<QByteArray> strictBase64(const QString &text);

// A JSON number brought into 32 bits (fractions cut, out-of-range values
// clamped); nothing when the value is not a number.
std::optional<qint32> int32Value(const QJsonValue &value);

// Field formats of the session records: bytes as strict Base64 text, exit
// codes as any number brought into 32 bits.
struct Base64Bytes {
    bool read(const QJsonValue &value, QByteArray &out, QString &why) const;
    QJsonValue write(const QByteArray &bytes) const;
};
struct ClampedInt32 {
    bool read(const QJsonValue &value, qint32 &out, QString &why) const;
    QJsonValue write(qint32 number) const;
};

} // namespace QuelboHelperWire
