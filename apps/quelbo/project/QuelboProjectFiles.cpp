// Lookups of a project folder's files and the bounded, confined reads of them.
#include "apps/quelbo/project/QuelboProjectFiles.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuelboProjectFiles {

QString childPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

std::optional<QString> fileLookup(const QString &folder, const QString &name)
{
    const QString path = childPath(folder, name);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> firstPresentFile(const QString &folder, const QStringList &names)
{
    for (const QString &name : names)
        if (auto p = fileLookup(folder, name))
            return p;
    return std::nullopt;
}

std::optional<QString> directoryLookup(const QString &folder, const QString &name)
{
    const QString path = childPath(folder, name);
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> firstPresentDirectory(const QString &folder, const QStringList &names)
{
    for (const QString &name : names)
        if (auto p = directoryLookup(folder, name))
            return p;
    return std::nullopt;
}

namespace {

// The folders that reads on this thread are confined to; nothing when reads
// are not confined.
thread_local std::optional<QStringList> readFolders;

bool insideReadFolders(const QString &canonicalPath)
{
    return std::any_of(readFolders->cbegin(), readFolders->cend(), [&](const QString &folder) {
        return QuelboPathContainment::isInside(canonicalPath, folder, QuelboPathContainment::Mode::strictlyInside);
    });
}

// The bytes of a regular file of at most `limit` bytes. The file is opened
// without blocking and checked on the open descriptor, so a FIFO or a device
// under a manifest's name can neither hang nor flood the read.
std::optional<QByteArray> regularFileBytes(const QString &path, qint64 limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        QByteArray bytes;
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype total = 0;
        bool failed = false;
        for (;;) {
            if (total == bytes.size()) {
                if (total > limit)
                    break;
                bytes.resize(std::min<qsizetype>(limit + 1, total * 2 + 4096));
            }
            const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        // A file that grew past the limit while being read counts as unreadable.
        if (!failed && total <= limit) {
            bytes.truncate(total);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

} // namespace

ReadConfinement::ReadConfinement(const QString &folder) : previous_(readFolders)
{
    readFolders = QStringList();
    allow(folder);
}

ReadConfinement::~ReadConfinement()
{
    readFolders = previous_;
}

void ReadConfinement::allow(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        readFolders->append(QuelboPathContainment::canonicalPath(folder));
}

std::optional<QString> readText(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    QString target = *path;
    if (readFolders) {
        target = QFileInfo(*path).canonicalFilePath();
        if (target.isEmpty() || !insideReadFolders(target))
            return std::nullopt;
    }
    const auto bytes = regularFileBytes(target, readLimitBytes);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace QuelboProjectFiles
