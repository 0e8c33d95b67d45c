#include "QuelboProjectTrust.h"

#include "QuelboFileStamp.h"
#include "QuelboStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>


namespace QuelboProjectTrust {

namespace {

const QString foldersKey = QStringLiteral("trustedFolders");

// Serialises read-modify-write within this process.
QMutex &storeLock()
{
    static QMutex lock;
    return lock;
}

// Called with storeLock() held.
QStringList readFolders()
{
    // Asked on every language request: the file is parsed again only when
    // it changed (it is replaced whole when written).
    static QString readPath;
    static QuelboFileStamp readStamp;
    static QStringList readList;
    const QString path = storePath();
    const QuelboFileStamp stamp = QuelboFileStamp::of(path);
    if (readPath == path && readStamp == stamp)
        return readList;
    QStringList folders;
    // An owner-only file of our own; one that others may write cannot be
    // believed, since it would let them grant trust.
    if (stamp.exists && !(stamp.mode & (S_IWGRP | S_IWOTH))) {
        if (const auto bytes = QuelboStateFile::read(path)) {
            for (const QJsonValue value : QJsonDocument::fromJson(*bytes).object().value(foldersKey).toArray())
                if (value.isString())
                    folders.append(value.toString());
        }
    }
    // A file that changed again while it was read gets another look next time.
    readPath = QuelboFileStamp::of(path) == stamp ? path : QString();
    readStamp = stamp;
    readList = folders;
    return folders;
}

} // namespace

QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quelbo/trusted-folders.json");
}

QString canonicalFolder(const QString &folderPath)
{
    if (folderPath.isEmpty())
        return {};
    const QFileInfo info(folderPath);
    if (!info.isDir())
        return {};
    return info.canonicalFilePath();
}

bool isTrusted(const QString &folderPath)
{
    const QString folder = canonicalFolder(folderPath);
    if (folder.isEmpty())
        return false;
    QMutexLocker locker(&storeLock());
    return readFolders().contains(folder);
}

std::expected<void, QString> trust(const QString &folderPath)
{
    const QString folder = canonicalFolder(folderPath);
    if (folder.isEmpty())
        return std::unexpected(QStringLiteral("The folder %1 was not found.").arg(folderPath));
    QMutexLocker locker(&storeLock());
    QStringList folders = readFolders();
    if (folders.contains(folder))
        return {};
    folders.append(folder);
    folders.sort();
    if (!QDir().mkpath(QFileInfo(storePath()).absolutePath()))
        return std::unexpected(QStringLiteral("The folder for %1 could not be created.").arg(storePath()));
    const QJsonObject document{{foldersKey, QJsonArray::fromStringList(folders)}};
    return QuelboStateFile::write(storePath(), QJsonDocument(document).toJson(QJsonDocument::Indented));
}

QString environmentInterpreter(const QString &folderPath)
{
    if (folderPath.isEmpty())
        return {};
    const QFileInfo python(QDir(folderPath).filePath(QStringLiteral(".venv/bin/python")));
    return python.exists() && python.isExecutable() ? python.filePath() : QString();
}

} // namespace QuelboProjectTrust
