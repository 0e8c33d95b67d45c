/*
 * Converts and examines text and bytes: hashing, Base64, translation lookup and encoding
 * detection, plus a folder test for file URLs.
 */
#include "QuelboStrings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>

QString md5Hash(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    QString hex;
    // Two digits per byte keep leading zeros: the byte 10 becomes "0a".
    for (const char byte : digest)
        hex += QString::asprintf("%02hhx", static_cast<unsigned char>(byte));
    return hex;
}

QString toBase64(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

std::optional<QString> fromBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The decoder accepts missing padding, so the length test is what refuses "YQ" where "YQ==" is
    // meant. The last comparison refuses text outside ASCII, whose Latin-1 and UTF-8 bytes differ.
    if (!decoded || text.size() % 4 != 0 || text.toLatin1() != QByteArray(text.toUtf8()))
        return std::nullopt;
    // Stateless makes a character cut off at the end an error instead of waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString result = decoder.decode(*decoded);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

QString trim(const QString &text) { return text.trimmed(); }

QString localized(const QString &key, const std::optional<QString> &tableName, const QString &value, const QString &comment)
{
    const QByteArray context = tableName.value_or(QStringLiteral("Localizable")).toUtf8();
    const QByteArray source = key.toUtf8();
    const QString translated = QCoreApplication::translate(context.constData(), source.constData(),
                                                           comment.isEmpty() ? nullptr : comment.toUtf8().constData());
    // translate() returns the source text when it finds nothing, so a translation equal to the key
    // also counts as missing.
    if (translated == key && !value.isEmpty())
        return value;
    return translated;
}

std::optional<QStringConverter::Encoding> stringEncoding(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    if (data.startsWith("\xEF\xBB\xBF"))
        return QStringConverter::Utf8;
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        // Left to Qt because a UTF-32 mark can begin with the same two bytes as a UTF-16 one.
        if (auto marked = QStringConverter::encodingForData(data))
            return marked;
    }
    // Valid UTF-8 survives a round trip unchanged; anything else reads as Latin-1.
    if (QString::fromUtf8(data).toUtf8() == data)
        return QStringConverter::Utf8;
    return QStringConverter::Latin1;
}

bool isDirectory(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    return QFileInfo(url.toLocalFile()).isDir();
}

