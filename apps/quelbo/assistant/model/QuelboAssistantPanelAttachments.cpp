/*
 * Turns files and pictures into attachments for a chat message, or into the sentence that says why
 * one was refused. A path is judged by name, existence and MIME type before its content is loaded,
 * and then takes either the picture branch, which ends in a JPEG, or the text branch, which ends
 * in UTF-8. A batch goes through the same loaders item by item, so one refusal does not hold up
 * the rest. Nothing is kept between calls but the chooser's pattern list.
 */
#include "QuelboAssistantPanelAttachments.h"

#include "apps/quelbo/assistant/core/QuelboAssistantSecretNames.h"
#include "apps/quelbo/assistant/core/QuelboAssistantText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSet>
#include <QStringDecoder>

namespace QuelboAssistantPanelAttachments {

namespace {

std::unexpected<QString> failure(Error error)
{
    return std::unexpected(errorDescription(error));
}

// inherits() follows the MIME hierarchy, so types derived from plain text, such as C++ source,
// count as well as text/plain itself.
bool isTextType(const QMimeType &type)
{
    return type.inherits(QStringLiteral("text/plain"));
}

} // namespace

QString errorDescription(Error error)
{
    switch (error) {
    case Error::unsupported:
        return QStringLiteral("Only text, source-code, and image files are supported.");
    case Error::tooLarge:
        return QStringLiteral("The attachment is too large.");
    case Error::sensitive:
        return QStringLiteral("Potential credential files cannot be attached.");
    case Error::unreadablePicture:
        return QStringLiteral("The picture could not be read; the file is damaged or not the kind of picture its name says.");
    }
    return {};
}

std::expected<QuelboAssistantAttachment, QString> attachmentFromFile(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (isAssistantSecretFileName(name))
        return failure(Error::sensitive);
    // Asked before isFile(), which is false for a missing path too and would report the wrong kind
    // of file.
    if (!info.exists())
        return std::unexpected(QStringLiteral("The file does not exist."));
    if (!info.isFile())
        return failure(Error::unsupported);

    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // A picture type that Qt has no reader for is not an image here. It goes on to the text check,
    // which it can still pass if its type derives from plain text, as SVG does by way of XML.
    const bool isImage = type.name().startsWith(QLatin1String("image/"))
                         && QImageReader::supportedMimeTypes().contains(type.name().toLatin1());
    if (isImage) {
        // Checked on the file, before its pixels are decoded; imageAttachment() checks the encoded
        // JPEG against a limit of its own.
        if (info.size() > maxImageFileBytes)
            return failure(Error::tooLarge);
        const QImage image(path);
        if (image.isNull())
            return failure(Error::unreadablePicture);
        auto attachment = imageAttachment(image, name);
        if (!attachment)
            return failure(Error::tooLarge);
        // The chip names the file the user chose; what travels is its JPEG.
        attachment->name = name;
        return *attachment;
    }
    if (!isTextType(type))
        return failure(Error::unsupported);
    // A source file past the limit is refused for its size, not its kind.
    if (info.size() > maxTextFileBytes)
        return failure(Error::tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() returns what it has got when reading fails, so without this question part of a
    // file would pass for the whole.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(file.errorString());
    // Stateless makes a sequence that is cut off at the end of the bytes an error, where a
    // stateful decoder would wait for more input.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The type is spelled out for a reason: decode() returns a proxy that converts when it becomes
    // a QString. With auto, hasError() would be asked before a byte was decoded.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return failure(Error::unsupported);
    // A 100,000-byte ASCII file passes the size check and is shortened to its first 32,000
    // characters, not refused.
    return QuelboAssistantAttachment{name, QStringLiteral("text/plain"),
                                     QuelboAssistantText::prefix(text, maxTextCharacters).toUtf8()};
}

QStringList chooserPatterns()
{
    // Built on the first call and kept. The set removes patterns that several types share, and
    // sorting gives its unordered content a fixed order.
    static const QStringList patterns = [] {
        const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
        QSet<QString> found;
        for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
            const bool picture = type.name().startsWith(QLatin1String("image/")) && readable.contains(type.name().toLatin1());
            if (!picture && !isTextType(type))
                continue;
            for (const QString &pattern : type.globPatterns())
                found.insert(pattern);
        }
        QStringList sorted(found.begin(), found.end());
        sorted.sort();
        return sorted;
    }();
    return patterns;
}

std::optional<QuelboAssistantAttachment> imageAttachment(const QImage &image, const QString &name)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: transparent parts go white, as on a page.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    if (!opaque.save(&buffer, "JPEG", jpegQuality) || data.isEmpty() || data.size() > maxImageDataBytes)
        return std::nullopt;
    // The last suffix alone is replaced: "plot.v2.png" becomes "plot.v2.jpg". A name such as
    // ".png" has no base and becomes "Image.jpg".
    QString base = QFileInfo(name).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("Image");
    return QuelboAssistantAttachment{base + QStringLiteral(".jpg"), QStringLiteral("image/jpeg"), data};
}

AddResult add(QList<QuelboAssistantAttachment> pending, const QStringList &paths, const QList<QImage> &images)
{
    QStringList lines;
    for (const QString &path : paths) {
        // Items beyond the limit are passed over without being loaded. A refused item takes no
        // place, so a later one can still get in.
        if (pending.size() >= maxAttachments)
            continue;
        if (auto attachment = attachmentFromFile(path))
            pending.append(*attachment);
        else
            lines.append(QFileInfo(path).fileName() + QStringLiteral(": ") + attachment.error());
    }
    for (const QImage &image : images) {
        if (pending.size() >= maxAttachments)
            continue;
        if (auto attachment = imageAttachment(image, QStringLiteral("Dropped Image.jpg")))
            pending.append(*attachment);
        else
            lines.append(QStringLiteral("Dropped image could not be read."));
    }
    if (pending.size() >= maxAttachments && paths.size() + images.size() > maxAttachments)
        lines.append(QStringLiteral("A message can include up to four attachments."));
    AddResult result{std::move(pending), std::nullopt};
    if (!lines.isEmpty())
        result.error = lines.join(QLatin1Char('\n'));
    return result;
}

} // namespace QuelboAssistantPanelAttachments
