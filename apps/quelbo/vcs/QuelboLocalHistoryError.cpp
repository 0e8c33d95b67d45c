/*
 * Turns a failure's kind into one user-facing sentence, naming the item by the last part of its
 * path and adding the system's reason for some kinds.
 */
#include "QuelboLocalHistoryError.h"

#include <QFileInfo>

namespace {
QString withReason(QString message, const QString &reason)
{
    // Only the suffix goes through arg(), so a percent sign in a file name already in the message
    // stays untouched.
    if (!reason.isEmpty())
        message += QStringLiteral(" (%1)").arg(reason);
    return message;
}
} // namespace

QString QuelboLocalHistoryError::errorDescription() const
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The parent folder's own name: "manifest.json" for "/h/ab/manifest.json" is reported in
    // folder "ab".
    const QString folder = QFileInfo(info.path()).fileName();
    switch (kind) {
    case Kind::rootUnavailable:
        return QStringLiteral("The Application Support folder for Local History couldn\u2019t be found.");
    case Kind::folderCreationFailed:
        return withReason(QStringLiteral("The folder \u201c%1\u201d couldn\u2019t be created.").arg(name), reason);
    case Kind::snapshotWriteFailed:
    case Kind::manifestWriteFailed:
        return withReason(
            QStringLiteral("The file \u201c%1\u201d couldn\u2019t be saved in the folder \u201c%2\u201d.").arg(name, folder),
            reason);
    case Kind::invalidContentHash:
        // Here the path holds the rejected hash, so it is shown whole.
        return QStringLiteral("\u201c%1\u201d doesn\u2019t name a Local History snapshot.").arg(path);
    case Kind::snapshotMissing:
        return QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened because there is no such file.").arg(name);
    case Kind::snapshotUnreadable:
        return withReason(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened.").arg(name), reason);
    }
    return {};
}
