/*
 * Reads whole files by path and refuses entries that are not regular files. The work is in read():
 * it checks the type by path, opens the entry, checks the type again on the descriptor, and then
 * collects chunks up to a byte limit. readAll() calls it with the largest possible limit and keeps
 * only the reason of a failure, and readUtf8() adds strict decoding on top.
 */
#include "libs/platform/QuelboRegularFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuelboRegularFile {

namespace {

// Folders give nothing here, just like regular files, so read() has to turn them away itself.
std::optional<QString> kindOf(mode_t mode)
{
    if (S_ISREG(mode) || S_ISDIR(mode))
        return std::nullopt;
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

} // namespace

std::optional<QString> specialKind(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return kindOf(info.st_mode);
}

QString notAFileReason(const QString &kind)
{
    return QStringLiteral("It is %1, not a file Quelbo can open.").arg(kind);
}

std::expected<QByteArray, ReadFailure> read(const QString &path, qsizetype limit)
{
    const auto fail = [](ReadError error, const QString &reason) { return std::unexpected(ReadFailure{error, reason}); };
    const auto failErrno = [&](int error) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist and
        // counts as missing.
        return fail(error == ENOENT || error == ENOTDIR ? ReadError::missing : ReadError::unreadable, qt_error_string(error));
    };
    const QByteArray name = QFile::encodeName(path);
    // Checked before opening: opening a device can itself do something.
    if (const auto kind = specialKind(path))
        return fail(ReadError::notAFile, notAFileReason(*kind));
    // Without waiting, in case the entry was swapped for a pipe since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failErrno(errno);
    // Closes the descriptor on every return below, early failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks the descriptor, not the path, since the path may name another entry by now.
    if (::fstat(fd, &info) != 0)
        return failErrno(errno);
    if (S_ISDIR(info.st_mode))
        return fail(ReadError::notAFile, qt_error_string(EISDIR));
    if (const auto kind = kindOf(info.st_mode))
        return fail(ReadError::notAFile, notAFileReason(*kind));
    const auto tooLarge = [&] {
        return fail(ReadError::tooLarge, QStringLiteral("It is larger than %1 bytes.").arg(limit));
    };
    // Refuses early by the reported size. The loop checks again, because the file can grow after
    // this.
    if (info.st_size > limit)
        return tooLarge();
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failErrno(errno);
        if (n == 0)
            break;
        // Checked before appending: with a limit of 10 and 8 bytes held, 2 more fit and 3 fail.
        if (bytes.size() + n > limit)
            return tooLarge();
        bytes.append(chunk, n);
    }
    return bytes;
}

std::expected<QByteArray, QString> readAll(const QString &path)
{
    auto bytes = read(path, std::numeric_limits<qsizetype>::max());
    if (!bytes)
        return std::unexpected(bytes.error().reason);
    return std::move(*bytes);
}

std::optional<QString> readUtf8(const QString &path)
{
    const auto bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error instead of a state kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace QuelboRegularFile
