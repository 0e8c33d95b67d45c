/*
 * Turns clipboard or dropped data into feedback attachments and supplies the type lists and file
 * filters that go with them. Local files take precedence and are loaded on the feedback thread
 * pool; otherwise a single item is taken from the data itself, either in a pasteable type or as an
 * image converted to PNG. The type lists are built once, on first use, and shared by the functions
 * here.
 */
#include "QuelboFeedbackClipboard.h"

#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace QuelboFeedbackClipboard {
namespace {
using Result = QuelboAnalyticsResult<QList<QuelboFeedbackAttachment>>;
// Lets outcomes known at once share the return type of the pooled file loading.
QFuture<Result> ready(Result result) { return QtFuture::makeReadyFuture(std::move(result)); }
const QString kNothingToPaste = QStringLiteral("Copy an image or PDF before pasting an attachment.");
}

const QStringList &allowedContentTypes()
{
    static const QStringList types = [] {
        QStringList names = QuelboFeedbackAttachment::allowedMIMETypes().values();
        // The sorted order carries over to the pasteable types, where it decides which format is
        // taken first: application/pdf comes before any image type, and image/jpeg before
        // image/png.
        names.sort();
        const QMimeDatabase database;
        QStringList known;
        for (const QString &name : names)
            if (database.mimeTypeForName(name).isValid())
                known.append(name);
        return known;
    }();
    return types;
}

const QStringList &pasteableContentTypes()
{
    static const QStringList types = [] {
        QStringList out;
        for (const QString &name : allowedContentTypes())
            if (name.startsWith(QLatin1String("image/")) || name == QLatin1String("application/pdf"))
                out.append(name);
        return out;
    }();
    return types;
}

QStringList fileDialogNameFilters()
{
    const QMimeDatabase database;
    QStringList patterns;
    for (const QString &name : allowedContentTypes())
        for (const QString &glob : database.mimeTypeForName(name).globPatterns())
            if (!patterns.contains(glob))
                patterns.append(glob);
    // Extensions are matched without regard to case, as the loader does.
    QStringList both = patterns;
    // Works on a copy, because appending to the list being looped over would disturb the loop. A
    // pattern such as "*.png" gains "*.PNG"; one without letters to change is not doubled.
    for (const QString &glob : patterns)
        if (!both.contains(glob.toUpper()))
            both.append(glob.toUpper());
    return {QStringLiteral("Attachments (%1)").arg(both.join(QLatin1Char(' ')))};
}

namespace {
// Gives an empty list for null data, and skips links that are not local files.
QList<QUrl> fileUrls(const QMimeData *data)
{
    QList<QUrl> files;
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files.append(url);
    return files;
}
}

// Looks only at which formats are offered and reads no content, so a true answer can still end in
// an error from attachments, for example with four files or an empty image.
bool containsAttachment(const QMimeData *data)
{
    if (!data)
        return false;
    if (!fileUrls(data).isEmpty() || data->hasImage())
        return true;
    for (const QString &type : pasteableContentTypes())
        if (data->hasFormat(type))
            return true;
    return false;
}

QuelboAnalyticsResult<QuelboFeedbackAttachment> pastedAttachment(const QByteArray &data, const QString &mimeType, int index)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QString extension = type.isValid() ? type.preferredSuffix() : QString();
    if (extension.isEmpty())
        extension = QStringLiteral("dat");
    // The index counts from zero but the name from one: index 0 with image/png gives
    // "Attachment-1.png".
    const QString name = QStringLiteral("Attachment-%1.%2").arg(index + 1).arg(extension);
    auto attachment = QuelboFeedbackAttachment::make(name, type.isValid() ? mimeType : QStringLiteral("application/octet-stream"), data);
    if (!attachment)
        return std::unexpected(attachment.error());
    return *attachment;
}

QFuture<QuelboAnalyticsResult<QList<QuelboFeedbackAttachment>>> attachments(const QMimeData *data)
{
    const QList<QUrl> files = fileUrls(data);
    // Refused as a whole before any file is read; the first three are not picked out.
    if (files.size() > 3)
        return ready(std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::tooManyAttachments)));
    if (!files.isEmpty()) {
        QStringList paths;
        for (const QUrl &url : files)
            paths.append(url.toLocalFile());
        // The task captures the paths by value and never touches the mime data, which may be gone
        // before it runs.
        return QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::feedback), [paths] { return QuelboFeedbackAttachment::fromFiles(paths, QuelboFeedbackAttachment::maximumTotalDecodedBytes); });
    }
    const Result nothing = std::unexpected(QuelboFeedbackError::invalidAttachment(kNothingToPaste));
    if (!data)
        return ready(nothing);
    // The clipboard holds one item: its first pasteable type with data,
    // else its image as PNG.
    QList<QuelboFeedbackAttachment> result;
    bool added = false;
    for (const QString &type : pasteableContentTypes()) {
        if (!data->hasFormat(type))
            continue;
        const QByteArray bytes = data->data(type);
        // Empty bytes add nothing, yet the loop still stops at this type. The image fallback below
        // then gets its turn because added is still false.
        if (!bytes.isEmpty()) {
            auto attachment = pastedAttachment(bytes, type, int(result.size()));
            if (!attachment)
                return ready(std::unexpected(attachment.error()));
            result.append(*attachment);
            added = true;
        }
        break;
    }
    if (!added && data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QByteArray png;
        QBuffer buffer(&png);
        // A null image or a failed conversion leaves the result empty, which ends in the
        // nothing-to-paste error.
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            auto attachment = pastedAttachment(png, QStringLiteral("image/png"), int(result.size()));
            if (!attachment)
                return ready(std::unexpected(attachment.error()));
            result.append(*attachment);
        }
    }
    if (result.isEmpty())
        return ready(nothing);
    return ready(result);
}
} // namespace QuelboFeedbackClipboard
