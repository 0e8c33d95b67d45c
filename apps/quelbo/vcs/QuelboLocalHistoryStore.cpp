#include "QuelboLocalHistoryStore.h"
#include "libs/platform/QuelboStateFile.h"

#include "QuelboDigest.h"
#include "QuelboVcsLogging.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>
#include <QPromise>
#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>

namespace {

using Error = QuelboLocalHistoryError;
template <class T>
using Result = QuelboLocalHistoryStore::Result<T>;

const QString manifestName = QStringLiteral("manifest.json");
const QString snapshotExtension = QStringLiteral("snapshot");

// The hash becomes a file name: anything else than a digest would let a
// damaged or planted manifest name a file outside the folder.
struct DigestText {
    bool read(const QJsonValue &value, QString &out, QString &why) const
    {
        if (!value.isString())
            return false;
        if (!isSha256DigestString(value.toString())) {
            why = QStringLiteral("not a SHA-256 digest");
            return false;
        }
        out = value.toString();
        return true;
    }
    QJsonValue write(const QString &digest) const { return digest; }
};

// One entry of a manifest.
struct SnapshotMetadata {
    QString contentHash;
    QDateTime savedAt;
    // Who wrote the version when it was not a save; absent for a save.
    std::optional<QString> label;

    static std::expected<SnapshotMetadata, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

const auto snapshotMetadataFields = [](auto &m, auto &v) {
    m.required("contentHash", v.contentHash, DigestText{});
    m.required("savedAt", v.savedAt, QuelboJson::isoDate);
    m.optional("label", v.label);
};

std::expected<SnapshotMetadata, QuelboJsonError> SnapshotMetadata::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<SnapshotMetadata, QuelboJsonError>(object, snapshotMetadataFields);
}

QJsonObject SnapshotMetadata::toJson() const
{
    return QuelboJson::write(*this, snapshotMetadataFields);
}

// The content of "manifest.json".
struct Manifest {
    QString relativePath;
    QList<SnapshotMetadata> snapshots;

    static std::expected<Manifest, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

const auto manifestFields = [](auto &m, auto &v) {
    m.required("relativePath", v.relativePath);
    m.required("snapshots", v.snapshots);
};

std::expected<Manifest, QuelboJsonError> Manifest::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<Manifest, QuelboJsonError>(object, manifestFields);
}

QJsonObject Manifest::toJson() const
{
    return QuelboJson::write(*this, manifestFields);
}

// Queues work on a serial worker and hands back its result as a future. Not
// QtConcurrent::run: waiting on such a future may run the queued work at once
// on the waiting thread, which would break the worker's one-at-a-time order.
template <class Work>
QFuture<std::invoke_result_t<Work>> runSerially(QThreadPool *worker, Work work)
{
    using T = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    worker->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

QString standardizedPath(const QUrl &url)
{
    return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
}

QString defaultRootPath()
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty())
        return {};
    return QDir(support).filePath(QuelboAppFolders::appSupportFolderName + QStringLiteral("/LocalHistory"));
}

QString folderPath(const QString &root, const QUrl &fileURL, const QUrl &projectRoot)
{
    const QByteArray project = standardizedPath(projectRoot).toUtf8();
    const QByteArray relative = QuelboLocalHistoryStore::relativePath(fileURL, projectRoot).toUtf8();
    return root + QLatin1Char('/') + sha256HexOf(project) + QLatin1Char('/') + sha256HexOf(relative);
}

QString snapshotPath(const QString &folder, const QString &hash)
{
    return folder + QLatin1Char('/') + hash + QLatin1Char('.') + snapshotExtension;
}

// Whether anything (a dangling link included) is at the path.
bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Writes the whole file under a hidden temporary name beside it, then renames
// it over the target: readers (other windows, pruning, rebuilding) see the old
// file or the new one, never a part, and never count or list the temporary.
// Unlike the saved document, no sync to disk: the history is a second copy,
// and a save awaits this. A snapshot torn by a power cut is caught on reading.
std::expected<void, QString> writeReplacing(const QString &path, const QByteArray &bytes)
{
    // Owner-only, as the snapshots always were.
    return QuelboAtomicFile::writeAtomically(path, bytes,
                                             {.syncToDisk = false, .permissions = QFile::ReadOwner | QFile::WriteOwner});
}

Result<void> createFolder(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error)
        return std::unexpected(Error{Error::Kind::folderCreationFailed, path, QString::fromStdString(error.message())});
    return {};
}

std::optional<Manifest> readManifest(const QString &path)
{
    const auto bytes = QuelboStateFile::read(path);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    auto manifest = Manifest::fromJson(document.object());
    if (!manifest)
        return std::nullopt;
    return std::move(*manifest);
}

Result<void> writeManifest(const Manifest &manifest, const QString &path)
{
    if (auto created = createFolder(QFileInfo(path).path()); !created)
        return created;
    if (auto written = writeReplacing(path, quelboPrettyJson(manifest.toJson())); !written)
        return std::unexpected(Error{Error::Kind::manifestWriteFailed, path, written.error()});
    return {};
}

// A manifest list made from the snapshot files of a folder, newest first by
// their modification dates. Names that are not digests are left out, as a
// manifest naming them would be refused on reading.
QList<SnapshotMetadata> rebuildManifest(const QString &folder)
{
    QList<SnapshotMetadata> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &info : infos) {
        if (info.suffix() != snapshotExtension || !isSha256DigestString(info.completeBaseName()))
            continue;
        QDateTime date = info.lastModified().toUTC();
        if (!date.isValid())
            date = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        entries.append(SnapshotMetadata{info.completeBaseName(), date, std::nullopt});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SnapshotMetadata &a, const SnapshotMetadata &b) { return a.savedAt > b.savedAt; });
    if (entries.size() > QuelboLocalHistoryStore::maximumSnapshotsPerFile)
        entries.resize(QuelboLocalHistoryStore::maximumSnapshotsPerFile);
    return entries;
}

// The folder's manifest, or one rebuilt from its snapshot files (and written
// at once) when it is missing, unreadable or does not decode.
Result<Manifest> manifestOrRebuilt(const QString &folder, const QUrl &fileURL, const QUrl &projectRoot)
{
    const QString path = folder + QLatin1Char('/') + manifestName;
    if (auto manifest = readManifest(path))
        return std::move(*manifest);
    Manifest rebuilt{QuelboLocalHistoryStore::relativePath(fileURL, projectRoot), rebuildManifest(folder)};
    if (auto written = writeManifest(rebuilt, path); !written)
        return std::unexpected(written.error());
    return rebuilt;
}

// Deletes snapshot files older than the age limit, then the oldest ones
// while the root folder holds more than the size limit. Other files count
// towards the total but are never deleted; hidden items are ignored.
void prune(const QString &root)
{
    const QDateTime cutoff =
        QDateTime::currentDateTimeUtc().addSecs(-qint64(QuelboLocalHistoryStore::maximumSnapshotAge));
    struct Candidate {
        QString path;
        QDateTime date;
        qint64 size = 0;
    };
    QList<Candidate> candidates;
    qint64 total = 0;
    QDirIterator it(root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile())
            continue;
        const qint64 size = std::max<qint64>(info.size(), 0);
        if (info.suffix() != snapshotExtension) {
            total += size;
            continue;
        }
        QDateTime date = info.lastModified().toUTC();
        if (!date.isValid())
            date = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        if (date < cutoff) {
            QFile::remove(path);
            continue;
        }
        candidates.append({path, date, size});
    }
    for (const Candidate &candidate : candidates)
        total += candidate.size;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.date < b.date; });
    for (const Candidate &candidate : candidates) {
        if (total <= QuelboLocalHistoryStore::maximumHistoryBytes)
            break;
        if (QFile::remove(candidate.path))
            total -= candidate.size;
    }
}

Result<QString> readSnapshot(const QString &path, const QString &contentHash)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!itemExists(path))
            return std::unexpected(Error{Error::Kind::snapshotMissing, path, file.errorString()});
        return std::unexpected(Error{Error::Kind::snapshotUnreadable, path, file.errorString()});
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(Error{Error::Kind::snapshotUnreadable, path, file.errorString()});
    // Snapshots are written without a sync to disk: a file cut short by a
    // power failure must not be shown as what was saved.
    if (sha256HexOf(bytes) != contentHash)
        return std::unexpected(Error{Error::Kind::snapshotUnreadable, path, QStringLiteral("the file is damaged")});
    // The saved text comes back exactly, a leading byte-order mark included.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::unexpected(Error{Error::Kind::snapshotUnreadable, path, QStringLiteral("not UTF-8 text")});
    return text;
}

} // namespace

struct QuelboLocalHistoryStore::State {
    std::optional<QUrl> rootURL;
    QString rootPath; // empty when no Application Support folder exists
    QThreadPool *worker = nullptr;
    // Touched only on the worker.
    qint64 recordsUntilPrune = 0;

    Result<QString> folder(const QUrl &fileURL, const QUrl &projectRoot) const
    {
        if (rootPath.isEmpty())
            return std::unexpected(Error{Error::Kind::rootUnavailable, {}, {}});
        return folderPath(rootPath, fileURL, projectRoot);
    }

    // True when the text was recorded, false when it was too large to keep.
    Result<bool> record(const QString &content, const QUrl &fileURL, const QUrl &projectRoot, const QString &label)
    {
        // Every UTF-16 unit takes at least one UTF-8 byte: a huge text is
        // refused before it is encoded.
        if (content.size() > maximumSnapshotBytes)
            return false;
        const QByteArray bytes = content.toUtf8();
        if (bytes.size() > maximumSnapshotBytes)
            return false;
        const auto dir = folder(fileURL, projectRoot);
        if (!dir)
            return std::unexpected(dir.error());
        if (auto created = createFolder(*dir); !created)
            return std::unexpected(created.error());
        auto manifest = manifestOrRebuilt(*dir, fileURL, projectRoot);
        if (!manifest)
            return std::unexpected(manifest.error());

        const QString hash = sha256HexOf(bytes);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<SnapshotMetadata> all = manifest->snapshots;
        all.removeIf([&](const SnapshotMetadata &entry) { return entry.contentHash == hash; });
        all.prepend(SnapshotMetadata{hash, now, label.isEmpty() ? std::nullopt : std::optional(label)});
        const QList<SnapshotMetadata> kept = all.mid(0, maximumSnapshotsPerFile);
        QSet<QString> dropped;
        for (const auto &entry : all)
            dropped.insert(entry.contentHash);
        for (const auto &entry : kept)
            dropped.remove(entry.contentHash);

        const QString file = snapshotPath(*dir, hash);
        if (!itemExists(file)) {
            if (auto written = writeReplacing(file, bytes); !written)
                return std::unexpected(Error{Error::Kind::snapshotWriteFailed, file, written.error()});
        }
        QFile touched(file);
        if (touched.open(QIODevice::ReadOnly))
            touched.setFileTime(now, QFileDevice::FileModificationTime);
        touched.close();

        if (auto written = writeManifest(Manifest{manifest->relativePath, kept}, *dir + QLatin1Char('/') + manifestName);
            !written)
            return std::unexpected(written.error());
        for (const QString &gone : dropped)
            QFile::remove(snapshotPath(*dir, gone));
        return true;
    }

    Result<QList<QuelboLocalHistorySnapshot>> list(const QUrl &fileURL, const QUrl &projectRoot) const
    {
        const auto dir = folder(fileURL, projectRoot);
        if (!dir)
            return std::unexpected(dir.error());
        if (!itemExists(*dir + QLatin1Char('/') + manifestName))
            return QList<QuelboLocalHistorySnapshot>{};
        auto manifest = manifestOrRebuilt(*dir, fileURL, projectRoot);
        if (!manifest)
            return std::unexpected(manifest.error());
        QList<SnapshotMetadata> kept = manifest->snapshots;
        kept.removeIf([&](const SnapshotMetadata &entry) { return !itemExists(snapshotPath(*dir, entry.contentHash)); });
        if (kept.size() != manifest->snapshots.size()) {
            if (auto written = writeManifest(Manifest{manifest->relativePath, kept}, *dir + QLatin1Char('/') + manifestName);
                !written)
                return std::unexpected(written.error());
        }
        QList<QuelboLocalHistorySnapshot> snapshots;
        snapshots.reserve(kept.size());
        for (const auto &entry : kept)
            snapshots.append(QuelboLocalHistorySnapshot{entry.contentHash, entry.savedAt, std::nullopt, entry.label.value_or(QString())});
        return snapshots;
    }
};

QuelboLocalHistoryStore::QuelboLocalHistoryStore(std::optional<QUrl> rootURL, QThreadPool *worker)
    : state_(std::make_shared<State>())
{
    state_->rootURL = rootURL;
    state_->rootPath = rootURL ? QDir::cleanPath(QFileInfo(standardizedPath(*rootURL)).absoluteFilePath()) : defaultRootPath();
    if (!worker) {
        ownWorker_ = std::make_unique<QThreadPool>();
        ownWorker_->setMaxThreadCount(1);
        worker = ownWorker_.get();
    }
    state_->worker = worker;
}

QuelboLocalHistoryStore::~QuelboLocalHistoryStore() = default;

const std::optional<QUrl> &QuelboLocalHistoryStore::rootURL() const
{
    return state_->rootURL;
}

QFuture<QuelboLocalHistoryStore::Result<void>> QuelboLocalHistoryStore::record(const QString &content, const QUrl &fileURL,
                                                                             const QUrl &projectRoot, const QString &label)
{
    return runSerially(state_->worker, [state = state_, content, fileURL, projectRoot, label]() -> Result<void> {
        const auto recorded = state->record(content, fileURL, projectRoot, label);
        if (!recorded) {
            // The save's status line says only that it failed; the log keeps why.
            ALog(quelboVcsLog()).error(QStringLiteral("[Local History] ") + fileURL.toLocalFile()
                                       + QStringLiteral(" was not recorded: ") + recorded.error().errorDescription());
            return std::unexpected(recorded.error());
        }
        // Skipped texts and failed records do not count towards pruning.
        if (*recorded) {
            if (state->recordsUntilPrune == 0) {
                state->recordsUntilPrune = pruningInterval - 1;
                // Queued behind this record, so the save that awaits it never waits for the walk.
                state->worker->start([state] { prune(state->rootPath); });
            } else {
                --state->recordsUntilPrune;
            }
        }
        return {};
    });
}

QFuture<QuelboLocalHistoryStore::Result<QList<QuelboLocalHistorySnapshot>>>
QuelboLocalHistoryStore::snapshots(const QUrl &fileURL, const QUrl &projectRoot)
{
    return runSerially(state_->worker,
                             [state = state_, fileURL, projectRoot] { return state->list(fileURL, projectRoot); });
}

QFuture<QuelboLocalHistoryStore::Result<QString>>
QuelboLocalHistoryStore::snapshotContent(const QString &contentHash, const QUrl &fileURL, const QUrl &projectRoot)
{
    auto file = snapshotFileURL(contentHash, fileURL, projectRoot);
    return runSerially(state_->worker, [file, contentHash]() -> Result<QString> {
        if (!file)
            return std::unexpected(file.error());
        return readSnapshot(file->toLocalFile(), contentHash);
    });
}

QUrl QuelboLocalHistoryStore::rootDirectory() const
{
    if (state_->rootPath.isEmpty())
        return {};
    return QUrl::fromLocalFile(state_->rootPath + QLatin1Char('/'));
}

QUrl QuelboLocalHistoryStore::historyDirectory(const QUrl &fileURL, const QUrl &projectRoot) const
{
    const auto dir = state_->folder(fileURL, projectRoot);
    return dir ? QUrl::fromLocalFile(*dir + QLatin1Char('/')) : QUrl();
}

QuelboLocalHistoryStore::Result<QUrl> QuelboLocalHistoryStore::snapshotFileURL(const QString &contentHash, const QUrl &fileURL,
                                                                             const QUrl &projectRoot) const
{
    if (!isSha256DigestString(contentHash))
        return std::unexpected(Error{Error::Kind::invalidContentHash, contentHash, {}});
    const auto dir = state_->folder(fileURL, projectRoot);
    if (!dir)
        return std::unexpected(dir.error());
    return QUrl::fromLocalFile(snapshotPath(*dir, contentHash));
}

QString QuelboLocalHistoryStore::relativePath(const QUrl &fileURL, const QUrl &projectRoot)
{
    // The project folder itself, like a file outside it, is named by its
    // whole path: the history folders are named after these texts.
    const QString file = standardizedPath(fileURL);
    const auto relative = QuelboPathContainment::relativePathAsWritten(file, standardizedPath(projectRoot));
    return relative && !relative->isEmpty() ? *relative : file;
}
