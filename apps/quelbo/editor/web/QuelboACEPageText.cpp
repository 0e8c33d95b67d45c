/*
 * Converts records, texts and selections between Qt values and the forms the editor page
 * exchanges. Replies have their types checked before use, and a malformed one gives nullopt. An
 * empty document therefore stays distinct from a failed read.
 */
#include "QuelboACEPageText.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace QuelboACEPageText {

QString recordArgument(const QJsonObject &record)
{
    return QString::fromLatin1(QJsonDocument(record).toJson(QJsonDocument::Compact).toBase64());
}

std::optional<QString> decodeBase64Text(const QString &base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of waiting for more bytes;
    // ConvertInitialBom keeps a leading byte order mark in the text as U+FEFF.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeFile(const QByteArray &bytes)
{
    const QStringConverter::Encoding encoding = QuelboTextUtil::stringEncoding(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> contentFromReply(const QVariant &reply)
{
    if (reply.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant content = reply.toMap().value(QStringLiteral("content"));
    if (content.typeId() != QMetaType::QString)
        return std::nullopt;
    return decodeBase64Text(content.toString());
}

quint32 textHash(QStringView text)
{
    quint32 hash = 0x811c9dc5u;
    for (const QChar unit : text) {
        // Mixes in the whole 16-bit unit at once, not its two bytes, and the product wraps at 32
        // bits. "a" gives 0xe40c292c; empty text gives the starting value.
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    return hash;
}

std::optional<QuelboEditorSelection> selectionFromReply(const QVariant &reply)
{
    if (reply.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = reply.toMap();
    const QVariant location = map.value(QStringLiteral("location")), length = map.value(QStringLiteral("length"));
    // A missing key yields an invalid QVariant, which fails this test too.
    auto isNumber = [](const QVariant &value) {
        return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong;
    };
    if (!isNumber(location) || !isNumber(length))
        return std::nullopt;
    // Fractions are cut toward zero: 3.7 becomes 3.
    return QuelboEditorSelection{qint64(location.toDouble()), qint64(length.toDouble())};
}

} // namespace QuelboACEPageText
