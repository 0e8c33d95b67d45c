#pragma once

#include <QByteArray>
#include <QMimeType>
#include <QString>
#include <QStringConverter>
#include <QUrl>

#include <optional>

// Small shared operations on texts, data and file URLs.
namespace QuelboTextUtil {

// Standard Base64 (RFC 4648, padded, no line breaks) of the text's UTF-8 bytes.
QString base64EncodedUTF8(const QString &text);

// The encoding the data is most likely written in: a byte-order mark wins,
// then valid UTF-8, then Latin-1 for text without NUL bytes; none for binary data.
std::optional<QStringConverter::Encoding> stringEncoding(const QByteArray &data);

// The file type of a URL: from its extension when its last component has a
// ".", the folder type otherwise; none for an extension nobody knows.
std::optional<QMimeType> uniformType(const QUrl &url);

// True for raster images only: SVG files and names without an extension are not images.
bool isImage(const QUrl &url);

// The URL with "." and ".." removed from its path (symbolic links untouched).
QUrl standardizedFileUrl(const QUrl &url);

// The standardized path of a file URL, without a trailing "/" (except for "/").
QString standardizedPath(const QUrl &url);

// The text trimmed of white space and line breaks, or the fallback (as it
// stands) when nothing is left.
QString trimmedOrFallback(const QString &text, const QString &fallback);

} // namespace QuelboTextUtil
