/*
 * Stateless helpers that classify bytes and URLs and normalise paths and text. Image detection
 * builds on the type lookup, and the URL form of path cleaning builds on the path form.
 */
#include "QuelboTextUtil.h"

#include <QDir>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace QuelboTextUtil {

QString base64EncodedUTF8(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

std::optional<QStringConverter::Encoding> stringEncoding(const QByteArray &data)
{
    if (auto fromBom = QStringConverter::encodingForData(data); fromBom)
        return fromBom;
    // Stateless makes a sequence cut off at the end of the data count as an error.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder works lazily: assigning to a QString runs it, and only then does the error flag
    // mean anything.
    const QString decoded = utf8.decode(data);
    if (!utf8.hasError())
        return QStringConverter::Utf8;
    // Latin-1 accepts every byte, so a NUL is the one sign of binary data.
    if (data.contains('\0'))
        return std::nullopt;
    return QStringConverter::Latin1;
}

std::optional<QMimeType> uniformType(const QUrl &url)
{
    static const QMimeDatabase db;
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QString name = path.section(u'/', -1);
    if (!name.contains(u'.'))
        return db.mimeTypeForName(QStringLiteral("inode/directory"));
    // Matches on the name only, so the file need not exist.
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type;
}

bool isImage(const QUrl &url)
{
    const auto type = uniformType(url);
    if (!type)
        return false;
    // Must come before the prefix test, which SVG would pass.
    if (type->inherits(QStringLiteral("image/svg+xml")))
        return false;
    if (type->name().startsWith(QLatin1String("image/")))
        return true;
    const QStringList parents = type->allAncestors();
    for (const QString &parent : parents) {
        if (parent.startsWith(QLatin1String("image/")))
            return true;
    }
    return false;
}

QString standardizedPath(const QUrl &url)
{
    const QString local = url.isLocalFile() ? url.toLocalFile() : url.path();
    return QDir::cleanPath(local);
}

QUrl standardizedFileUrl(const QUrl &url)
{
    QString path = standardizedPath(url);
    // Cleaning drops a final slash: "/a/b/../c/" becomes "/a/c", then "/a/c/" again here.
    if (url.path().endsWith(u'/') && !path.endsWith(u'/'))
        path += u'/';
    return QUrl::fromLocalFile(path);
}

QString trimmedOrFallback(const QString &text, const QString &fallback)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace QuelboTextUtil
