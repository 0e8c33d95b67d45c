#pragma once

#include <QByteArray>
#include <QString>

// The lower-case hexadecimal form of a SHA-256 digest: two digits per byte,
// in digest order, 64 characters.
QString sha256DigestString(const QByteArray &digest);

// The SHA-256 digest of the bytes, in the form above.
QString sha256HexOf(const QByteArray &bytes);

// True for exactly 64 lower-case hexadecimal digits: the only texts the local
// history accepts as a snapshot's name.
bool isSha256DigestString(QStringView text);
