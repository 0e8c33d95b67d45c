#include "libs/platform/QuelboAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuelboAtomicFile {

namespace {

// Links are followed this many times at most, so a loop of links ends.
constexpr int maxLinkDepth = 40;

// The cause alone, as file errors read elsewhere; callers name the file.
QString failure(int error)
{
    return qt_error_string(error);
}

// The file a write to `path` replaces: the final target when `path` is a link.
std::expected<QString, QString> finalPath(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == maxLinkDepth)
            return std::unexpected(failure(ELOOP));
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// What stands where only a regular file may be replaced, in words; empty
// for a regular file.
QString otherThanAFile(mode_t mode)
{
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return {};
}

mode_t modeBits(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP},  {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto &[permission, bit] : bits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return mode;
}

constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QString randomLetters(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return text;
}

// ".<name>.XXXXXX", as createTemporary names them.
bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("\\..+\\.[A-Za-z0-9]{6}")));
    return pattern.match(fileName).hasMatch();
}

// A process killed while it writes leaves its temporary file behind, in
// a folder a later start cannot guess. So each temporary file is noted,
// before it exists, in a record named after the writing process, and the
// record goes once the file has been renamed or removed.
class JournalRecord {
public:
    JournalRecord() = default;
    JournalRecord(const JournalRecord &) = delete;
    JournalRecord &operator=(const JournalRecord &) = delete;
    ~JournalRecord()
    {
        if (!path_.isEmpty())
            ::unlink(QFile::encodeName(path_).constData());
    }

    // Best effort: a write goes on when its record cannot be kept.
    void note(const QString &temporaryPath)
    {
        if (path_.isEmpty()) {
            const QString folder = unfinishedWritesFolder();
            if (folder.isEmpty() || !QDir().mkpath(folder))
                return;
            path_ = folder + u'/' + QString::number(::getpid()) + u'.' + randomLetters(8);
        }
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            path_.clear();
            return;
        }
        const QByteArray bytes = QFile::encodeName(temporaryPath);
        const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(fd);
        if (!written) {
            ::unlink(QFile::encodeName(path_).constData());
            path_.clear();
        }
    }

private:
    QString path_;
};

// Creates a new hidden file beside `target`, ".<name>.XXXXXX", so that
// folder listings and watchers skip it; its descriptor and path.
std::expected<std::pair<int, QString>, QString> createTemporary(const QString &target, JournalRecord &record)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = info.path() + QStringLiteral("/.") + info.fileName() + u'.' + randomLetters(6);
        record.note(name);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::pair{fd, name};
        if (errno != EEXIST)
            return std::unexpected(failure(errno));
    }
    return std::unexpected(failure(EEXIST));
}

// Every byte or an error number; a write that stops short is an error.
int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += n;
    }
    return 0;
}

} // namespace

namespace {

// Puts a new file in place of `path`; fill writes its bytes to the open
// temporary file and gives 0 or an error number.
std::expected<void, QString> replace(const QString &path, const Options &options, const std::function<int(int fd)> &fill)
{
    auto target = options.kind == Kind::document ? finalPath(path)
                                                 : std::expected<QString, QString>(QFileInfo(path).absoluteFilePath());
    if (!target)
        return std::unexpected(target.error());
    const QByteArray targetName = QFile::encodeName(*target);

    std::optional<mode_t> mode;
    if (options.permissions)
        mode = modeBits(*options.permissions);
    std::optional<std::pair<uid_t, gid_t>> owner;
    struct stat existing {};
    // A link that is replaced rather than followed has nothing to keep.
    if (::lstat(targetName.constData(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        owner = std::pair{existing.st_uid, existing.st_gid};
        if (S_ISDIR(existing.st_mode))
            return std::unexpected(failure(EISDIR));
        // A rename would put a file where the device, pipe or socket was.
        if (const QString what = otherThanAFile(existing.st_mode); !what.isEmpty()) {
            const QString named = QFileInfo(path).absoluteFilePath();
            return std::unexpected(*target == named
                                       ? QStringLiteral("%1 is %2, not a file; it was left as it was").arg(named, what)
                                       : QStringLiteral("%1 links to %2, which is %3, not a file; both were left as they were")
                                             .arg(named, *target, what));
        }
        if (::access(targetName.constData(), W_OK) != 0)
            return std::unexpected(failure(errno));
        if (!mode)
            mode = existing.st_mode & 07777;
    }

    JournalRecord record;
    auto temporary = createTemporary(*target, record);
    if (!temporary)
        return std::unexpected(temporary.error());
    const auto [fd, temporaryPath] = *temporary;
    const QByteArray temporaryName = QFile::encodeName(temporaryPath);

    int error = fill(fd);
    // The replacement belongs to whoever owned the file, also when another
    // user (root) writes it; where that cannot be kept the file stays as it was.
    struct stat written {};
    if (error == 0 && owner && ::fstat(fd, &written) == 0
        && (written.st_uid != owner->first || written.st_gid != owner->second)
        && ::fchown(fd, owner->first, owner->second) != 0)
        error = errno;
    // After the owner: a change of owner may clear the set-id bits.
    if (error == 0 && mode && ::fchmod(fd, *mode) != 0)
        error = errno;
    if (error == 0 && options.syncToDisk && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno; // EINVAL/EROFS: a file system without syncing
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporaryName.constData(), targetName.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporaryName.constData());
        return std::unexpected(failure(error));
    }
    return {};
}

} // namespace

std::expected<void, QString> writeAtomically(const QString &path, const QByteArray &bytes, const Options &options)
{
    return replace(path, options, [&bytes](int fd) { return writeAll(fd, bytes); });
}

std::expected<void, QString> copyAtomically(const QString &source, const QString &path, const Options &options)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return std::unexpected(from.errorString());
    QString readError;
    auto copied = replace(path, options, [&from, &readError](int fd) {
        for (;;) {
            const QByteArray block = from.read(1 << 20);
            if (block.isEmpty())
                break;
            if (const int error = writeAll(fd, block))
                return error;
        }
        if (from.error() != QFileDevice::NoError) {
            readError = from.errorString();
            return EIO;
        }
        return 0;
    });
    if (!copied && !readError.isEmpty())
        return std::unexpected(readError);
    return copied;
}

QString unfinishedWritesFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Quelbo/unfinished-writes");
}

int removeAbandonedTemporaries()
{
    const QString folder = unfinishedWritesFolder();
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QFileInfoList records = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &record : records) {
        bool isNumber = false;
        const qint64 pid = record.fileName().section(u'.', 0, 0).toLongLong(&isNumber);
        // A writer still at work (this process, another window, the Helper).
        if (!isNumber || pid <= 0 || QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            continue;
        QFile file(record.filePath());
        QByteArray temporary;
        if (record.size() <= 64 * 1024 && file.open(QIODevice::ReadOnly))
            temporary = file.readAll();
        file.close();
        // Only a file of ours, by the name we give them, is removed.
        struct stat found {};
        const QString path = QFile::decodeName(temporary);
        if (!temporary.isEmpty() && isTemporaryName(QFileInfo(path).fileName())
            && ::lstat(temporary.constData(), &found) == 0 && S_ISREG(found.st_mode) && found.st_uid == ::getuid()
            && ::unlink(temporary.constData()) == 0)
            ++removed;
        QFile::remove(record.filePath());
    }
    return removed;
}

std::expected<void, QString> restrictToOwner(const QString &path)
{
    QFile file(path);
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return std::unexpected(file.errorString().isEmpty() ? QStringLiteral("cannot change permissions of ") + path
                                                            : file.errorString());
    return {};
}

} // namespace QuelboAtomicFile
