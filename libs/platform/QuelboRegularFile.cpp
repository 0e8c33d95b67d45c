#include "libs/platform/QuelboRegularFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuelboRegularFile {

namespace {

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

std::expected<QByteArray, QString> readAll(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Checked before opening: opening a device can itself do something.
    if (const auto kind = specialKind(path))
        return std::unexpected(notAFileReason(*kind));
    // Without waiting, in case the entry was swapped for a pipe since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(qt_error_string(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(qt_error_string(error));
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::unexpected(qt_error_string(EISDIR));
    }
    if (const auto kind = kindOf(info.st_mode)) {
        ::close(fd);
        return std::unexpected(notAFileReason(*kind));
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return std::unexpected(qt_error_string(error));
        }
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    ::close(fd);
    return bytes;
}

std::optional<QString> readUtf8(const QString &path)
{
    const auto bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace QuelboRegularFile
