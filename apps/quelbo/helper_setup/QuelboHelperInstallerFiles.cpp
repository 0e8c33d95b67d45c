/*
 * Takes a release from its metadata to an installed program in separate steps that share no state:
 * a result passes on as a path, a failure as an Error. releaseProblem judges the metadata,
 * verifyDownload checks the archive and keeps a copy, extractHelperProgram unpacks the single
 * program, and installHelperProgram moves that into place. No step calls the next, so the caller
 * must keep the order; in particular, extraction does not compare any digest and relies on
 * checkAgainstRelease having passed before it.
 */
#include "QuelboHelperInstallerFiles.h"

#include "libs/platform/QuelboAtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

namespace QuelboHelperInstallerFiles {

namespace {

constexpr qint64 blockSize = 1 << 20;
// No Helper program comes near this; an archive claiming more is not ours.
constexpr qint64 largestProgram = 512LL << 20;
const QString programName = QStringLiteral("quelbo-helper");

Error unreadableArchive()
{
    return Error::platformError(QStringLiteral("The Helper download is not a readable archive. Download it again."));
}

// Both letter cases pass, which matches the case-insensitive comparison in checkAgainstRelease.
bool isSha256Text(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return false;
    }
    return true;
}

// Reads the decompressed bytes of a gzip file in order.
class GzipReader {
public:
    explicit GzipReader(const QString &path) : file_(path) {}
    ~GzipReader()
    {
        // inflateEnd may only follow a successful inflateInit2; when open() failed there is no
        // zlib state to release.
        if (ready_)
            inflateEnd(&stream_);
    }

    bool open()
    {
        if (!file_.open(QIODevice::ReadOnly))
            return false;
        // A zeroed stream selects zlib's default allocators and holds no input, so the first
        // read() starts by fetching from the file. Adding 16 to the window bits makes zlib expect
        // a gzip header and trailer; other data fails in inflate.
        std::memset(&stream_, 0, sizeof stream_);
        ready_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK;
        return ready_;
    }

    // Exactly size bytes, or false at the end of the data or on an error.
    bool read(char *into, qint64 size)
    {
        // Compressed input left over from one call stays in stream_ for the next and points into
        // input_, so input_ may be replaced only once avail_in is 0. The size must fit a uInt; the
        // largest request made here is a padded program of 512 MiB.
        stream_.next_out = reinterpret_cast<Bytef *>(into);
        stream_.avail_out = uInt(size);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0) {
                input_ = file_.read(64 * 1024);
                if (input_.isEmpty())
                    return false;
                stream_.next_in = reinterpret_cast<Bytef *>(input_.data());
                stream_.avail_in = uInt(input_.size());
            }
            const int status = inflate(&stream_, Z_NO_FLUSH);
            // Data that ends just as the buffer fills still counts as a full read. Ending earlier
            // is a short read, and so is any further call after the end.
            if (status == Z_STREAM_END && stream_.avail_out > 0)
                return false;
            if (status != Z_OK && status != Z_STREAM_END)
                return false;
        }
        return true;
    }

    QString errorString() const { return file_.errorString(); }

private:
    QFile file_;
    QByteArray input_;
    z_stream stream_{};
    bool ready_ = false;
};

// Reads a tar number: optional leading spaces, octal digits, then only spaces or NULs. "00001750"
// gives 1000 (512 + 448 + 40), and a field without digits gives 0. Any other byte gives nothing,
// which also refuses the binary form some tar writers use for huge sizes.
std::optional<qint64> octalField(const char *field, int width)
{
    qint64 value = 0;
    int i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    bool any = false;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + (field[i] - '0');
        any = true;
        // Stopping here keeps the multiplication far from overflow. The bound is looser than the
        // limit on a program, so extractHelperProgram still compares the size with largestProgram
        // itself.
        if (value > largestProgram * 8)
            return std::nullopt;
    }
    for (; i < width; ++i) {
        if (field[i] != ' ' && field[i] != '\0')
            return std::nullopt;
    }
    return any ? std::optional(value) : std::optional<qint64>(0);
}

// A tar text field may fill its whole width without a terminating NUL, so the length is bounded by
// the width.
QString textField(const char *field, int width)
{
    return QString::fromUtf8(field, int(strnlen(field, size_t(width))));
}

// The header's checksum is the sum of its 512 unsigned bytes, with the eight bytes of the checksum
// field itself counted as spaces. The cast matters: where char is signed, bytes above 127 would
// lower the sum.
bool checksumHolds(const char *header)
{
    const auto stored = octalField(header + 148, 8);
    if (!stored)
        return false;
    qint64 sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum == *stored;
}

} // namespace

std::optional<QString> sanitizedVersion(const QString &version)
{
    QString kept;
    for (const QChar c : version) {
        if (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_')
            kept.append(c);
    }
    return kept.isEmpty() ? std::nullopt : std::optional(kept);
}

std::optional<Error> releaseProblem(const QuelboHelperWire::HelperRelease &release)
{
    if (!sanitizedVersion(release.version))
        return Error::of(Error::Kind::invalidVersion);
    if (release.size <= 0 || !isSha256Text(release.sha256))
        return Error::of(Error::Kind::invalidRelease);
    const QUrl &url = release.downloadURL;
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    if (!url.isValid() || url.host().isEmpty()
        || !(url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && loopback)))
        return Error::of(Error::Kind::invalidRelease);
    return std::nullopt;
}

std::expected<QString, Error> sha256DigestText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(Error::platformError(file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (;;) {
        const QByteArray block = file.read(blockSize);
        // An empty block means the end of the file or a failed read, and only error() tells them
        // apart. Without that test a read error would yield the digest of a truncated file.
        if (block.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return std::unexpected(Error::platformError(file.errorString()));
            break;
        }
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}

std::expected<void, Error> checkAgainstRelease(const QString &path, const QString &sha256, qint64 expectedSize)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::unexpected(Error::platformError(QStringLiteral("The file \u201C%1\u201D no longer exists.").arg(info.fileName())));
    // Anything that is not a regular file gets the length -1, which equals no size that
    // releaseProblem accepts, so it is refused before it is opened. The length is compared first
    // because the digest has to read the whole file.
    const qint64 actual = info.isFile() ? info.size() : -1;
    if (actual != expectedSize)
        return std::unexpected(Error::sizeMismatchOf(expectedSize, actual));
    const auto digest = sha256DigestText(path);
    if (!digest)
        return std::unexpected(digest.error());
    if (digest->compare(sha256, Qt::CaseInsensitive) != 0)
        return std::unexpected(Error::of(Error::Kind::checksumMismatch));
    return {};
}

void removeDownload(const QString &downloaded)
{
    // The file goes first because rmdir removes only an empty folder; a folder that holds
    // something else stays.
    QFile::remove(downloaded);
    QDir().rmdir(QFileInfo(downloaded).absolutePath());
}

std::expected<QString, Error> verifyDownload(const QString &downloaded, const QString &destination, const QString &sha256,
                                             qint64 expectedSize)
{
    // The destructor runs on every return below, so the download is removed after a failed check,
    // after a failed copy and after success, but not before the copy has been made.
    struct RemoveAtEnd {
        QString path;
        ~RemoveAtEnd() { removeDownload(path); }
    } removeAtEnd{downloaded};

    if (const auto checked = checkAgainstRelease(downloaded, sha256, expectedSize); !checked)
        return std::unexpected(checked.error());
    if (const auto copied = QuelboAtomicFile::copyAtomically(downloaded, destination); !copied)
        return std::unexpected(Error::platformError(copied.error()));
    return destination;
}

std::expected<QString, Error> extractHelperProgram(const QString &archive, const QString &folder)
{
    GzipReader reader(archive);
    if (!reader.open())
        return std::unexpected(Error::platformError(reader.errorString()));

    // First every header is read and judged; the program's bytes are kept
    // in memory meanwhile, so a refused archive writes nothing.
    std::optional<QByteArray> program;
    char header[512];
    for (;;) {
        // The data has to reach a zero block. If it runs out earlier, the archive is unreadable
        // even when the program was already found.
        if (!reader.read(header, 512))
            return std::unexpected(unreadableArchive());
        // Must come before the checksum test: a zero block sums to 256 (eight spaces of 32)
        // against a stored 0 and would be refused as damaged.
        if (std::all_of(header, header + 512, [](char c) { return c == 0; }))
            break; // the end of the archive
        if (!checksumHolds(header))
            return std::unexpected(unreadableArchive());
        // A long path is split over two fields. The prefix counts in the judgement, so prefix
        // "bin" with name "quelbo-helper" becomes "bin/quelbo-helper" and is refused.
        QString name = textField(header + 0, 100);
        const QString prefix = textField(header + 345, 155);
        if (!prefix.isEmpty())
            name = prefix + u'/' + name;
        const char type = header[156];
        const auto size = octalField(header + 124, 12);
        // Only leading "./" is dropped for the comparison; "../quelbo-helper" and "/quelbo-helper"
        // keep their form and match nothing. The error reports the name as the archive spells it.
        QString plain = name;
        while (plain.startsWith(QLatin1String("./")))
            plain.remove(0, 2);
        const bool topFolder = (plain.isEmpty() || plain == QLatin1String(".")) && type == '5';
        // Type '0' or NUL marks a regular file and '5' a folder. Links and extended header entries
        // carry other types, so they are refused even under the program's name, as is a second
        // copy of the program.
        const bool isProgram = plain == programName && (type == '0' || type == '\0');
        if (!(topFolder || isProgram) || (isProgram && program))
            return std::unexpected(Error::of(Error::Kind::unsafeArchive, name));
        if (!size || *size > largestProgram)
            return std::unexpected(unreadableArchive());
        // Contents fill whole 512-byte blocks: a size of 1000 is read as (1000 + 511) / 512 * 512
        // = 1024 bytes. The padding must be consumed for the next header to line up, and left()
        // cuts it off again.
        const qint64 padded = (*size + 511) / 512 * 512;
        QByteArray data(padded, Qt::Uninitialized);
        if (padded > 0 && !reader.read(data.data(), padded))
            return std::unexpected(unreadableArchive());
        if (isProgram)
            program = data.left(*size);
    }
    if (!program)
        return std::unexpected(Error::of(Error::Kind::missingProgram));

    const QString target = QDir(folder).filePath(programName);
    // The folder is the caller's own; nothing there may redirect the program.
    QuelboAtomicFile::Options options;
    options.permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    options.kind = QuelboAtomicFile::Kind::own;
    options.syncToDisk = false; // it is copied into place from here, and synced then
    if (const auto written = QuelboAtomicFile::writeAtomically(target, *program, options); !written)
        return std::unexpected(Error::platformError(written.error()));
    return target;
}

std::expected<void, Error> installHelperProgram(const QString &program, const QString &installedPath)
{
    const QFileInfo installed(installedPath);
    // mkpath also succeeds when the folder already exists, so a first install and a replacement
    // take the same route.
    if (!QDir().mkpath(installed.absolutePath()))
        return std::unexpected(Error::platformError(QStringLiteral("The folder \u201C%1\u201D could not be created.").arg(installed.absolutePath())));
    // Renamed over the old program (or a link in its place, which is
    // replaced, not followed).
    QuelboAtomicFile::Options options;
    options.permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    options.kind = QuelboAtomicFile::Kind::own;
    if (const auto copied = QuelboAtomicFile::copyAtomically(program, installedPath, options); !copied)
        return std::unexpected(Error::platformError(copied.error()));
    return {};
}

} // namespace QuelboHelperInstallerFiles
