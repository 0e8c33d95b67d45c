#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QUrl>

#include <optional>

// Small conveniences on text, bytes, file URLs and colours.

// MD5 of the UTF-8 bytes as 32 lowercase hex digits (identification only).
QString md5Hash(const QString &text);
// Standard Base64 (padded, no line breaks) of the UTF-8 bytes.
QString toBase64(const QString &text);
// Strict standard Base64 decoding read as UTF-8; absent when either step
// fails (any character outside the alphabet, line breaks included).
std::optional<QString> fromBase64(const QString &text);
// Without leading and trailing whitespace and line breaks.
QString trim(const QString &text);
// The translation of `key` in the given context (table), or `value` when
// there is none (the key itself when `value` is empty).
QString localized(const QString &key, const std::optional<QString> &tableName = std::nullopt,
                     const QString &value = {}, const QString &comment = {});

// The encoding the bytes appear to be in: a byte-order mark's, else UTF-8 when
// they are valid UTF-8, else Latin-1; absent for no bytes.
std::optional<QStringConverter::Encoding> stringEncoding(const QByteArray &data);

// True only when the URL names an existing folder.
bool isDirectory(const QUrl &url);

