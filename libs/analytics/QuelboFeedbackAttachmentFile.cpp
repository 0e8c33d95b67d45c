/*
 * Writes an attachment's bytes to a file in a fresh folder and ties that folder's life to the
 * returned object. The make function builds the folder, asks fileName for the file's name and
 * writes the data; the destructor removes the folder with everything in it.
 */
#include "QuelboFeedbackAttachmentFile.h"

#include "QuelboFeedbackSubmission.h"
#include "libs/platform/QuelboAtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

QString QuelboFeedbackAttachmentFile::fileName(const QString &attachmentName, const QString &mimeType)
{
    QString base = attachmentName;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // A leading dot is not taken as an extension: ".notes" stays whole, while "a.tar.gz" becomes
    // "a.tar".
    if (dot > 0)
        base.truncate(dot);
    // Truncating can itself leave a dot name: "..." becomes "..", which would name the parent
    // folder.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("Attachment");
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QString extension = type.isValid() ? type.preferredSuffix() : QString();
    if (extension.isEmpty())
        extension = QStringLiteral("txt");
    return base + QLatin1Char('.') + extension;
}

QuelboAnalyticsResult<std::shared_ptr<QuelboFeedbackAttachmentFile>> QuelboFeedbackAttachmentFile::make(const QuelboFeedbackAttachment &attachment,
                                                                                       const QString &temporaryRoot)
{
    const QString folderName = QStringLiteral("MivraFeedbackPreview-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString directory = QDir(temporaryRoot).filePath(folderName);
    // Owner-only from the start: the copy may hold whatever the user attached.
    if (!QDir().mkpath(temporaryRoot) || !QDir().mkdir(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return std::unexpected(QuelboAnalyticsSystemError{QStringLiteral("The folder “%1” could not be created.").arg(folderName)});
    const QString path = QDir(directory).filePath(fileName(attachment.name(), attachment.mimeType()));
    if (auto written = QuelboAtomicFile::writeAtomically(path, attachment.data(), {.permissions = QFile::ReadOwner | QFile::WriteOwner});
        !written) {
        // No object exists yet whose destructor would remove the folder, so it is removed here.
        QDir(directory).removeRecursively();
        return std::unexpected(QuelboAnalyticsSystemError{written.error()});
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<QuelboFeedbackAttachmentFile>(new QuelboFeedbackAttachmentFile(path, directory));
}

QuelboFeedbackAttachmentFile::~QuelboFeedbackAttachmentFile()
{
    QDir(directory_).removeRecursively();
}
