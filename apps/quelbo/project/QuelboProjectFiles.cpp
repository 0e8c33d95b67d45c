// Lookups of a project folder's files and the bounded, confined reads of them.
#include "apps/quelbo/project/QuelboProjectFiles.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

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

namespace {

// What the scan knows of one entry, links followed (`link` says it is one).
struct EntryKind {
    bool exists = false;
    bool dir = false;
    bool link = false;
};

EntryKind kindOf(const QFileInfo &info)
{
    return {info.exists(), info.isDir(), info.isSymLink()};
}

EntryKind kindAt(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return {};
    if (!S_ISLNK(st.st_mode))
        return {true, S_ISDIR(st.st_mode), false};
    if (::stat(name.constData(), &st) != 0)
        return {false, false, true};
    return {true, S_ISDIR(st.st_mode), true};
}

struct Listing {
    QFileInfoList entries;          // in name order
    QFileInfoList visible;          // the same without hidden ones
    QHash<QString, EntryKind> kind; // by name
};

struct Listings {
    QHash<QString, Listing> folders;    // by the folder as asked for
    QHash<QString, EntryKind> paths;    // entries of folders not listed, by path
    QHash<QString, int> asked;          // questions put to each folder not listed
};

// A folder asked this many questions is listed: past that, one listing
// costs less than a status query per question.
constexpr int questionsBeforeListing = 6;

// The listings of the scan running on this thread; nothing outside a scan.
thread_local Listings *activeListings = nullptr;

QFileInfoList listSorted(const QString &folder)
{
    const QFileInfoList listed =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::NoSort);
    // Each name is made once, not at every comparison.
    std::vector<std::pair<QString, qsizetype>> names;
    names.reserve(size_t(listed.size()));
    for (qsizetype i = 0; i < listed.size(); ++i)
        names.emplace_back(listed.at(i).fileName(), i);
    std::sort(names.begin(), names.end());
    QFileInfoList entries;
    entries.reserve(listed.size());
    for (const auto &[name, index] : names)
        entries.append(listed.at(index));
    return entries;
}

bool isHiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

const Listing &listingOf(const QString &folder)
{
    auto found = activeListings->folders.find(folder);
    if (found != activeListings->folders.end())
        return *found;
    Listing listing;
    listing.entries = listSorted(folder);
    listing.kind.reserve(listing.entries.size());
    for (const QFileInfo &entry : std::as_const(listing.entries)) {
        const QString name = entry.fileName();
        listing.kind.insert(name, kindOf(entry));
        if (!isHiddenName(name))
            listing.visible.append(entry);
    }
    return *activeListings->folders.insert(folder, std::move(listing));
}

// The entry `name` of `folder` as the scan knows it: from the folder's
// listing once it was listed or asked about often, else from one status
// query kept for the rest of the scan (listing a folder to answer one
// question costs more than the query). Outside a scan every call asks the
// file system.
EntryKind scanEntry(const QString &folder, const QString &name)
{
    const QString path = childPath(folder, name);
    if (!activeListings)
        return kindAt(path);
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".")
        && name != QStringLiteral("..");
    if (plainName) {
        const auto listed = activeListings->folders.constFind(folder);
        if (listed != activeListings->folders.constEnd())
            return listed->kind.value(name);
    }
    auto known = activeListings->paths.constFind(path);
    if (known != activeListings->paths.constEnd())
        return *known;
    if (plainName && ++activeListings->asked[folder] >= questionsBeforeListing)
        return listingOf(folder).kind.value(name);
    return *activeListings->paths.insert(path, kindAt(path));
}

} // namespace

ScanListings::ScanListings() : previous_(activeListings)
{
    activeListings = new Listings;
}

ScanListings::~ScanListings()
{
    delete activeListings;
    activeListings = static_cast<Listings *>(previous_);
}

QFileInfoList sortedEntries(const QString &folder)
{
    return activeListings ? listingOf(folder).entries : listSorted(folder);
}

QFileInfoList sortedVisibleEntries(const QString &folder)
{
    if (activeListings)
        return listingOf(folder).visible;
    QFileInfoList entries = listSorted(folder);
    entries.removeIf([](const QFileInfo &entry) { return isHiddenName(entry.fileName()); });
    return entries;
}

bool entryPresent(const QString &folder, const QString &name)
{
    const EntryKind kind = scanEntry(folder, name);
    return kind.exists || kind.link;
}

std::optional<QString> fileLookup(const QString &folder, const QString &name)
{
    const EntryKind kind = scanEntry(folder, name);
    if (!kind.exists || kind.dir)
        return std::nullopt;
    return childPath(folder, name);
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
    if (!scanEntry(folder, name).dir)
        return std::nullopt;
    return childPath(folder, name);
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
