/*
 * Keeps a numbered copy of a document and, separately, replaces files through QuelboStateFile.
 * Neither function calls the other, so a caller that wants the old content kept has to back it up
 * before writing.
 */
#include "apps/quelbo/project/QuelboDocumentBackup.h"

#include "libs/platform/QuelboStateFile.h"
#include "libs/platform/QuelboSetAsideNotices.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/project/QuelboProjectLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString quelboBackUpDocument(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return {};
    QString target = filePath + QStringLiteral(".bak");
    // With "a.json.bak" and "a.json.bak.2" present, the copy goes to "a.json.bak.3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = filePath + QStringLiteral(".bak.") + QString::number(n);
    if (!QFile::copy(filePath, target)) {
        ALog(quelboProjectLog()).error(QStringLiteral("[Project] Could not keep a copy of %1 before replacing it").arg(filePath));
        // The same empty result as for a missing file; callers tell the two apart by testing the
        // file themselves.
        return {};
    }
    ALog(quelboProjectLog()).warning(QStringLiteral("[Project] Kept an unreadable document as %1").arg(target));
    QuelboSetAsideNotices::record(filePath, target);
    return target;
}

std::expected<void, QString> quelboWriteFileAtomically(const QString &filePath, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    return QuelboStateFile::write(filePath, bytes);
}
