#include "QuelboProjectTrust.h"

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

#include <optional>

#include <sys/stat.h>

namespace QuelboProjectTrust {

namespace {

const QString foldersKey = QStringLiteral("trustedFolders");

// Serialises read-modify-write within this process.
QMutex &storeLock()
{
    static QMutex lock;
    return lock;
}

// What the store was when it was last read: the file is read again only
// when it is another file (it is replaced whole when written) or changed.
struct StoreStamp {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    mode_t mode = 0;
    bool exists = false;

    static StoreStamp of(const QString &path)
    {
        StoreStamp stamp;
        stamp.path = path;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            stamp = {path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_mode, true};
        }
        return stamp;
    }

    bool operator==(const StoreStamp &other) const
    {
        return path == other.path && exists == other.exists && device == other.device && inode == other.inode
            && size == other.size && modified.tv_sec == other.modified.tv_sec
            && modified.tv_nsec == other.modified.tv_nsec && mode == other.mode;
    }
};

// Called with storeLock() held.
QStringList readFolders()
{
    // Asked on every language request: the file is parsed again only when it changed.
    static std::optional<StoreStamp> readStamp;
    static QStringList readList;
    const QString path = storePath();
    const StoreStamp stamp = StoreStamp::of(path);
    if (readStamp && *readStamp == stamp)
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
    // A file changed again while it was read gets another look next time.
    if (StoreStamp::of(path) == stamp) {
        readStamp = stamp;
        readList = folders;
    } else {
        readStamp.reset();
    }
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

bool trustForNewEnvironment(const QString &folderPath)
{
    if (isTrusted(folderPath))
        return true;
    if (!environmentInterpreter(folderPath).isEmpty())
        return false;
    // A .venv folder without an interpreter is not Quelbo's either.
    if (QFileInfo::exists(QDir(folderPath).filePath(QStringLiteral(".venv"))))
        return false;
    return trust(folderPath).has_value();
}

QString environmentInterpreter(const QString &folderPath)
{
    if (folderPath.isEmpty())
        return {};
    const QFileInfo python(QDir(folderPath).filePath(QStringLiteral(".venv/bin/python")));
    return python.exists() && python.isExecutable() ? python.filePath() : QString();
}

} // namespace QuelboProjectTrust
