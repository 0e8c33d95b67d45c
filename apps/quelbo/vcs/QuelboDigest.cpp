/*
 * Hashes bytes with OpenSSL, or with Qt when that call fails, and writes and recognises the digest
 * as lower-case hexadecimal text.
 */
#include "QuelboDigest.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <algorithm>

QString sha256DigestString(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

QString sha256HexOf(const QByteArray &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Zero means failure; Qt then computes the same digest, so callers see no difference.
    if (!EVP_Digest(bytes.constData(), std::size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr))
        return sha256DigestString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    return sha256DigestString(QByteArray(reinterpret_cast<const char *>(digest), int(length)));
}

bool isSha256DigestString(QStringView text)
{
    // Upper-case digits are refused, which matches what toHex() writes.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}
