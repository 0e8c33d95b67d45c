#include "QuelboFeedbackAttachmentFile.h"

#include "QuelboFeedbackSubmission.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUuid>

QString QuelboFeedbackAttachmentFile::fileName(const QString &attachmentName, const QString &mimeType)
{
    QString base = attachmentName;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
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
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    written = written && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    written = written && file.write(attachment.data()) == attachment.data().size() && file.commit();
    if (!written) {
        const QString why = file.errorString();
        file.cancelWriting();
        QDir(directory).removeRecursively();
        return std::unexpected(QuelboAnalyticsSystemError{why});
    }
    return std::shared_ptr<QuelboFeedbackAttachmentFile>(new QuelboFeedbackAttachmentFile(path, directory));
}

QuelboFeedbackAttachmentFile::~QuelboFeedbackAttachmentFile()
{
    QDir(directory_).removeRecursively();
}
