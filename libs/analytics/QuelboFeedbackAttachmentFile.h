#pragma once

#include "QuelboAnalyticsErrors.h"

#include <QString>

#include <memory>

class QuelboFeedbackAttachment;

// A private copy of one attachment for the desktop's viewer: one file alone
// in a 0700 folder "MivraFeedbackPreview-<UUID>" under the temporary folder.
// The folder goes with the last reference.
class QuelboFeedbackAttachmentFile {
public:
    static QuelboAnalyticsResult<std::shared_ptr<QuelboFeedbackAttachmentFile>> make(const QuelboFeedbackAttachment &attachment,
                                                                       const QString &temporaryRoot);
    ~QuelboFeedbackAttachmentFile();
    QuelboFeedbackAttachmentFile(const QuelboFeedbackAttachmentFile &) = delete;
    QuelboFeedbackAttachmentFile &operator=(const QuelboFeedbackAttachmentFile &) = delete;

    QString path() const { return path_; }
    QString directory() const { return directory_; }

    // The copy's file name: the attachment's name without its last
    // extension ("Attachment" when nothing is left) and the MIME type's
    // preferred extension ("txt" when it has none).
    static QString fileName(const QString &attachmentName, const QString &mimeType);

private:
    QuelboFeedbackAttachmentFile(QString path, QString directory) : path_(std::move(path)), directory_(std::move(directory)) {}
    QString path_;
    QString directory_;
};
