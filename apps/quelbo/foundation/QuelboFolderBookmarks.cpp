/*
 * Keeps a list of remembered folders in a JSON archive with a backup beside it, and tracks which
 * folders are in use. Loading an archive comes first: it sets where the files live, reads them,
 * resolves each record against the disk and writes the cleaned result back. Later changes go into
 * an ordered list, which is what gets saved, and into a table by identifier, which also holds the
 * resolved locations. A change that cannot be saved is rolled back in both. One lock guards this
 * state, and methods holding it call others that take it again, so it must be recursive.
 */
#include "QuelboFolderBookmarks.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboStateFile.h"
#include "QuelboTextUtil.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/foundation/QuelboFoundationLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QUuid>

#include <sys/stat.h>

namespace {

const QString kPrefix = QStringLiteral("[BOOKMARK] ");

void logAt(QuelboLogLevel level, const QString &message) { ALog(quelboFoundationLog()).log(kPrefix + message, level); }

QString lowerUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

} // namespace

QString folderBookmarkErrorMessage(const QuelboFolderBookmarkError &error)
{
    // The switch has no default branch, so a compiler that checks enum switches can point out a
    // new error code that has no message here.
    switch (error.code) {
    case QuelboFolderBookmarkStoreError::bookmarkTargetMissing:
        return QStringLiteral("The bookmark target does not exist: ") + error.detail;
    case QuelboFolderBookmarkStoreError::invalidBookmarkData:
        return QStringLiteral("Bookmark data is invalid for identifier: ") + error.detail;
    case QuelboFolderBookmarkStoreError::archiveURLMissing:
        return QStringLiteral("The bookmark archive location is unavailable.");
    case QuelboFolderBookmarkStoreError::archiveEncodingFailed:
        return QStringLiteral("The bookmark archive could not be encoded: ") + error.detail;
    case QuelboFolderBookmarkStoreError::archiveWriteFailed:
        return QStringLiteral("The bookmark archive could not be written: ") + error.detail;
    case QuelboFolderBookmarkStoreError::bookmarkUnreadable:
        return QStringLiteral("The bookmark data could not be read: ") + error.detail;
    }
    return {};
}

// ---- records

QJsonObject QuelboFolderBookmark::toJson() const
{
    // The resolved location is left out on purpose: it depends on the disk at the moment of
    // loading and is worked out again by resolveRecord().
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("data"), data}};
    if (projectInstanceID)
        object.insert(QStringLiteral("projectInstanceID"), *projectInstanceID);
    return object;
}

// Strict about types: "id" and "data" must be strings, while "projectInstanceID" may be missing or
// null, as in {"id":"a","data":"…"}. Such a record is valid and gets its instance identifier when
// projectInstanceID() is first asked for it.
std::optional<QuelboFolderBookmark> QuelboFolderBookmark::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!id.isString() || !data.isString())
        return std::nullopt;
    QuelboFolderBookmark model;
    model.id = id.toString();
    model.data = data.toString();
    const QJsonValue instance = object.value(QStringLiteral("projectInstanceID"));
    if (instance.isString())
        model.projectInstanceID = instance.toString();
    else if (!instance.isUndefined() && !instance.isNull())
        return std::nullopt;
    return model;
}

QJsonObject QuelboFolderBookmarkArchive::toJson() const
{
    QJsonArray array;
    for (const QuelboFolderBookmark &model : bookmarks)
        array.append(model.toJson());
    QJsonObject object{{QStringLiteral("bookmarks"), array}};
    if (schemaVersion)
        object.insert(QStringLiteral("schemaVersion"), *schemaVersion);
    return object;
}

// One bad record rejects the whole archive instead of being skipped. The caller can then turn to
// the backup; skipping would drop the folder for good, because loadArchive() writes back what it
// has read.
std::optional<QuelboFolderBookmarkArchive> QuelboFolderBookmarkArchive::fromJson(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QuelboFolderBookmarkArchive> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("the archive is not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue list = object.value(QStringLiteral("bookmarks"));
    if (!list.isArray())
        return fail(QStringLiteral("\"bookmarks\" is missing or not an array"));
    QuelboFolderBookmarkArchive collection;
    const QJsonValue version = object.value(QStringLiteral("schemaVersion"));
    // toInteger() gives 0 for a number with a fraction, so 1.5 compares as 1.5 against 0 and is
    // refused, while 1 and 1.0 both pass. A missing or null version is accepted and stays unset.
    if (version.isDouble() && version.toDouble() == double(version.toInteger()))
        collection.schemaVersion = int(version.toInteger());
    else if (!version.isUndefined() && !version.isNull())
        return fail(QStringLiteral("\"schemaVersion\" is not an integer"));
    const QJsonArray array = list.toArray();
    for (const QJsonValue &entry : array) {
        auto model = QuelboFolderBookmark::fromJson(entry);
        if (!model)
            return fail(QStringLiteral("a bookmark record lacks \"id\" or \"data\" or has a wrong type"));
        collection.bookmarks.append(*model);
    }
    return collection;
}

// ---- bookmark data

namespace QuelboFolderBookmarkData {

// Records the path together with the device and inode found there now, so that resolve() can later
// tell whether the same folder still stands at that path. The target must exist, as the numbers
// come from stat(), which follows symbolic links.
std::expected<QByteArray, QuelboFolderBookmarkError> make(const QString &path, bool readOnly)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::unexpected(QuelboFolderBookmarkError{QuelboFolderBookmarkStoreError::bookmarkTargetMissing, path});
    // Device and inode are written as decimal text because they are 64-bit values, and a JSON
    // number read as a double is exact only up to 2^53.
    QJsonObject record{{QStringLiteral("path"), path},
                       {QStringLiteral("device"), QString::number(quint64(info.st_dev))},
                       {QStringLiteral("inode"), QString::number(quint64(info.st_ino))}};
    if (readOnly)
        record.insert(QStringLiteral("readOnly"), true);
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// The path alone decides where a bookmark leads. A folder that was moved away is reported as
// missing, not searched for by its inode.
std::expected<Resolved, QuelboFolderBookmarkError> resolve(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonValue path = document.object().value(QStringLiteral("path"));
    if (!document.isObject() || !path.isString() || path.toString().isEmpty())
        return std::unexpected(QuelboFolderBookmarkError{QuelboFolderBookmarkStoreError::bookmarkUnreadable, QStringLiteral("no folder path")});
    struct stat info {};
    if (::stat(QFile::encodeName(path.toString()).constData(), &info) != 0)
        return std::unexpected(QuelboFolderBookmarkError{QuelboFolderBookmarkStoreError::bookmarkTargetMissing, path.toString()});
    const QJsonObject object = document.object();
    // Stale means that something else now stands at the path, for instance a folder deleted and
    // made again under the same name with a new inode. The bookmark still resolves; the flag only
    // tells the caller to renew the data. A missing key reads as empty text, which matches no
    // number, so it counts as stale too.
    const bool stale = object.value(QStringLiteral("device")).toString() != QString::number(quint64(info.st_dev))
        || object.value(QStringLiteral("inode")).toString() != QString::number(quint64(info.st_ino));
    return Resolved{path.toString(), stale};
}

} // namespace QuelboFolderBookmarkData

// ---- the store

QuelboFolderBookmarks &QuelboFolderBookmarks::shared()
{
    // Built on the first call; C++ guarantees that threads arriving together get one fully
    // constructed instance. It has no archive location until loadArchive() is called, and until
    // then persist() fails with archiveURLMissing.
    static QuelboFolderBookmarks instance;
    return instance;
}

QuelboFolderBookmarks::QuelboFolderBookmarks() = default;

QuelboFolderBookmarks::~QuelboFolderBookmarks() { stopAllSecurityScopes(); }

QString QuelboFolderBookmarks::derivedIdentifier(const QUrl &url)
{
    QString path = QuelboTextUtil::standardizedPath(url);
    // Folders are named in their directory form, so "/p" and "/p/" share an identifier.
    if (!path.endsWith(u'/') && (url.path().endsWith(u'/') || QFileInfo(path).isDir()))
        path += u'/';
    return QuelboTextUtil::base64EncodedUTF8(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

// The form in which two locations are compared: with /link pointing to /data/p, both give /data/p.
// canonicalFilePath() is empty for a path that does not exist, and then the standardized path is
// used, so a vanished folder can still be compared by name.
QString QuelboFolderBookmarks::resolvedPath(const QUrl &url)
{
    const QString standardized = QuelboTextUtil::standardizedPath(url);
    const QString canonical = QFileInfo(standardized).canonicalFilePath();
    return canonical.isEmpty() ? standardized : canonical;
}

std::optional<QUrl> QuelboFolderBookmarks::archiveURL()
{
    QMutexLocker guard(&lock_);
    return bookmarkURL_;
}

QList<QuelboFolderBookmark> QuelboFolderBookmarks::bookmarks()
{
    QMutexLocker guard(&lock_);
    QList<QuelboFolderBookmark> result;
    // The order comes from the stored list and the content from the table, whose records carry the
    // resolved location.
    for (const QuelboFolderBookmark &model : std::as_const(collection_.bookmarks))
        result.append(bookmarksByID_.value(model.id, model));
    return result;
}

QSet<QString> QuelboFolderBookmarks::scopeOwners(const QString &path)
{
    QMutexLocker guard(&lock_);
    return activeScopesByPath_.value(path).owners;
}

QStringList QuelboFolderBookmarks::activeScopePaths()
{
    QMutexLocker guard(&lock_);
    QStringList paths = activeScopesByPath_.keys();
    paths.sort();
    return paths;
}

// `error` must not be null: a failed read writes to it without a check.
std::optional<QuelboFolderBookmarkArchive> QuelboFolderBookmarks::readDocument(const QString &path, QString *error)
{
    const auto bytes = QuelboStateFile::read(path);
    if (!bytes) {
        *error = bytes.error().reason;
        return std::nullopt;
    }
    return QuelboFolderBookmarkArchive::fromJson(*bytes, error);
}

// Tries the primary file, then the backup, and otherwise gives an empty archive. It only reads;
// loadArchive() afterwards calls persist(), which is what puts a recovered archive back into the
// primary file.
QuelboFolderBookmarkArchive QuelboFolderBookmarks::readArchive()
{
    QMutexLocker guard(&lock_);
    if (!bookmarkURL_)
        return {};
    const QString primary = bookmarkURL_->toLocalFile();
    const QString backup = QFileInfo(primary).dir().filePath(QStringLiteral("Bookmarks.backup.json"));
    QString error;
    if (QFileInfo::exists(primary)) {
        if (auto document = readDocument(primary, &error))
            return *document;
        logAt(QuelboLogLevel::error, QStringLiteral("Primary archive is invalid: ") + error);
        if (auto document = readDocument(backup, &error)) {
            logAt(QuelboLogLevel::warning, QStringLiteral("Recovered bookmark archive from backup"));
            return *document;
        }
        // Reached only when neither file can be read. The copy has to be made here, because the
        // persist() that follows in loadArchive() replaces the primary with an empty list.
        preserveCorruptArchive(primary);
        return {};
    }
    if (auto document = readDocument(backup, &error)) {
        logAt(QuelboLogLevel::warning, QStringLiteral("Restored missing primary archive from backup"));
        return *document;
    }
    return {};
}

// Copies the file instead of moving it, so the original stays where it is for the caller to
// replace. Failures are only logged, since the caller goes on either way.
void QuelboFolderBookmarks::preserveCorruptArchive(const QString &path)
{
    QMutexLocker guard(&lock_);
    // A fresh UUID gives each copy its own name. QFile::copy() refuses to overwrite, so a fixed
    // name would keep only the first damaged archive.
    const QString name = QStringLiteral("Bookmarks.corrupt-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    const QString copy = QFileInfo(path).dir().filePath(name);
    // Only a file is copied: a pipe or device standing there holds no archive.
    if (!QFileInfo(path).isFile() || QuelboRegularFile::specialKind(path)) {
        logAt(QuelboLogLevel::error, QStringLiteral("The archive is not a file; nothing was preserved"));
        return;
    }
    QFile source(path);
    if (!source.copy(copy)) {
        logAt(QuelboLogLevel::error, QStringLiteral("Could not preserve corrupt archive: ") + source.errorString());
        return;
    }
    restrictPermissions(copy);
    logAt(QuelboLogLevel::warning, QStringLiteral("Preserved corrupt archive at ") + name);
}

// A failure is logged and nothing more: the archive has been written by then, and its content
// matters more than its mode.
void QuelboFolderBookmarks::restrictPermissions(const QString &path)
{
    if (auto result = QuelboAtomicFile::restrictToOwner(path); !result)
        logAt(QuelboLogLevel::warning, QStringLiteral("Could not restrict archive permissions: ") + result.error());
}

namespace {

// A file's identity, mode, size and time of its last change: any write or
// change of permissions replaces or changes it.
QByteArray fileStat(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Gives text such as "2049:77:100600:512:1700000000.5", with the mode in octal. The change
    // time is used because, unlike the modification time, it also moves when only the permissions
    // change. A file that cannot be examined gives an empty result.
    return QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':'
           + QByteArray::number(uint(info.st_mode), 8) + ':' + QByteArray::number(qlonglong(info.st_size)) + ':'
           + QByteArray::number(qlonglong(info.st_ctim.tv_sec)) + '.' + QByteArray::number(qlonglong(info.st_ctim.tv_nsec));
}

// Whether the file holds exactly `bytes`, readable by its owner only.
bool holds(const QString &path, const QByteArray &bytes)
{
    struct stat info {};
    // The mask 077 picks the group and other bits: 0600 leaves 0 and passes, 0644 leaves 044 and
    // fails, so persist() writes the file anew and restricts it. Comparing sizes first avoids
    // reading a file that cannot match.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || (info.st_mode & 077) != 0 || info.st_size != bytes.size())
        return false;
    const auto held = QuelboStateFile::read(path);
    return held && *held == bytes;
}

} // namespace

// Writes the list to the primary file and then to the backup, unless both already hold these
// bytes. Success means that the primary is good; a backup that could not be written is only
// logged. Callers that changed the list must restore it themselves when this fails.
std::expected<void, QuelboFolderBookmarkError> QuelboFolderBookmarks::persist()
{
    QMutexLocker guard(&lock_);
    if (!bookmarkURL_)
        return std::unexpected(QuelboFolderBookmarkError{QuelboFolderBookmarkStoreError::archiveURLMissing, {}});
    const QByteArray bytes = QJsonDocument(collection_.toJson()).toJson(QJsonDocument::Indented);
    const QString primary = bookmarkURL_->toLocalFile();
    const QString backup = QFileInfo(primary).dir().filePath(QStringLiteral("Bookmarks.backup.json"));
    // A start finds the files as the last one left them.
    if (!persisted_ && holds(primary, bytes) && holds(backup, bytes))
        persisted_ = Persisted{bytes, fileStat(primary), fileStat(backup)};
    // Equal bytes are not enough: the files must also be unchanged since they were recorded, so an
    // edit or deletion from outside leads to a new write. An empty primaryStat is excluded because
    // two failed stat() calls would otherwise compare as equal.
    if (persisted_ && persisted_->bytes == bytes && !persisted_->primaryStat.isEmpty()
        && persisted_->primaryStat == fileStat(primary) && persisted_->backupStat == fileStat(backup))
        return {};
    // Forgotten before the first write, so that a failure on the way leaves no record claiming the
    // files are up to date, and the next call tries again.
    persisted_.reset();
    // The primary goes first, and a failure returns before the backup is touched. The backup then
    // still holds the previous list.
    if (auto written = QuelboStateFile::write(primary, bytes); !written)
        return std::unexpected(QuelboFolderBookmarkError{QuelboFolderBookmarkStoreError::archiveWriteFailed, written.error()});
    restrictPermissions(primary);

    // A backup that no longer reads may be the last trace of the user's folders:
    // keep a copy before it is replaced.
    QString unused;
    if (QFileInfo::exists(backup) && !readDocument(backup, &unused))
        preserveCorruptArchive(backup);
    if (auto written = QuelboStateFile::write(backup, bytes); !written) {
        logAt(QuelboLogLevel::warning, QStringLiteral("Could not update archive backup: ") + written.error());
        return {};
    }
    restrictPermissions(backup);
    // The state is recorded after the permissions are set, because setting them changes the mode
    // and change time; taken earlier, it would not match and the next call would write again for
    // nothing.
    persisted_ = Persisted{bytes, fileStat(primary), fileStat(backup)};
    return {};
}

// Decodes the record, finds its folder and marks the folder as in use. It works on its own copy
// and returns the result, with the data renewed when the folder at the path was replaced; the
// caller stores and saves it.
std::expected<QuelboFolderBookmarks::Resolution, QuelboFolderBookmarkError> QuelboFolderBookmarks::resolveRecord(QuelboFolderBookmark record)
{
    QMutexLocker guard(&lock_);
    const QByteArray encoded = record.data.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // The text must be complete, padded base64: "YWI=" passes, while "YWI" is refused because its
    // length of 3 is not a multiple of 4. Empty data is refused as well.
    if (!decoded || decoded.decoded.isEmpty() || encoded.size() % 4 != 0 || record.data.size() != encoded.size())
        return std::unexpected(QuelboFolderBookmarkError{QuelboFolderBookmarkStoreError::invalidBookmarkData, record.id});
    auto resolved = QuelboFolderBookmarkData::resolve(decoded.decoded);
    if (!resolved)
        return std::unexpected(resolved.error());

    QString folderPath = QDir::cleanPath(resolved->path);
    if (QFileInfo(folderPath).isDir() && !folderPath.endsWith(u'/'))
        folderPath += u'/';
    const QUrl url = QUrl::fromLocalFile(folderPath);
    record.resolvedUrl = url;
    startSecurityScope(record.id, url);

    Resolution result{record, false};
    // Renewal takes the device and inode of what is at the path now, so the next load no longer
    // sees the bookmark as stale. If it fails, the record keeps its old data and is still usable
    // in this run.
    if (resolved->stale) {
        auto renewed = QuelboFolderBookmarkData::make(QuelboTextUtil::standardizedPath(url), false);
        if (renewed) {
            result.record.data = QString::fromLatin1(renewed->toBase64());
            result.renewed = true;
        } else {
            logAt(QuelboLogLevel::warning,
                  QStringLiteral("Resolved stale bookmark but could not renew it: ") + folderBookmarkErrorMessage(renewed.error()));
        }
    }
    return result;
}

// Can be called again to change to another folder: everything tied to the former archive is
// dropped first. The location must be set before readArchive(), which gives an empty archive
// without one.
void QuelboFolderBookmarks::loadArchive(const QUrl &folder)
{
    QMutexLocker guard(&lock_);
    stopAllSecurityScopes();
    bookmarkURL_ = QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(QStringLiteral("Bookmarks.json")));
    // What was recorded describes the former archive's files and says nothing about those at the
    // new location.
    persisted_.reset();
    bookmarksByID_.clear();

    const QuelboFolderBookmarkArchive document = readArchive();
    QSet<QString> seen;
    QList<QuelboFolderBookmark> kept;
    bool renewedAny = false;
    for (QuelboFolderBookmark record : document.bookmarks) {
        // The first record with an identifier wins: a, b, a is kept as a, b. The table has one
        // place per identifier, so a second record would make it disagree with the list.
        if (seen.contains(record.id)) {
            logAt(QuelboLogLevel::warning, QStringLiteral("Ignoring duplicate bookmark identifier: ") + record.id);
            continue;
        }
        seen.insert(record.id);
        if (auto resolved = resolveRecord(record)) {
            record = resolved->record;
            renewedAny = renewedAny || resolved->renewed;
        } else {
            // A record that does not resolve is kept, only without a location. Its folder may be
            // on a drive that is not mounted now, and a later load can find it again.
            record.resolvedUrl.reset();
            logAt(QuelboLogLevel::warning,
                  QStringLiteral("Could not resolve ") + record.id + QStringLiteral(": ") + folderBookmarkErrorMessage(resolved.error()));
        }
        kept.append(record);
        bookmarksByID_.insert(record.id, record);
    }
    // Whatever version the file had, or none, the archive is saved as version 1. persist()
    // compares the whole text, so this, a dropped duplicate or renewed data is enough to cause a
    // write.
    collection_ = QuelboFolderBookmarkArchive{1, kept};

    if (auto written = persist(); !written)
        logAt(QuelboLogLevel::error, QStringLiteral("Failed to normalize bookmark archive: ") + folderBookmarkErrorMessage(written.error()));
    else if (renewedAny)
        logAt(QuelboLogLevel::debug, QStringLiteral("Persisted renewed bookmark data"));
    logAt(QuelboLogLevel::debug, QStringLiteral("Loaded ") + QString::number(kept.size()) + QStringLiteral(" bookmark records"));
}

// Finds the bookmark that leads to this location, also through a symbolic link. Records that did
// not resolve are never matched.
std::optional<QString> QuelboFolderBookmarks::bookmarkID(const QUrl &url)
{
    QMutexLocker guard(&lock_);
    const QString wanted = resolvedPath(url);
    const QString derived = derivedIdentifier(url);
    if (auto found = bookmarksByID_.constFind(derived); found != bookmarksByID_.constEnd()) {
        // The identifier alone proves nothing: createBookmark() can store a new location under an
        // existing identifier, so a record may carry the identifier derived from one folder and
        // lead to another. The location is therefore checked too.
        if (found->resolvedUrl && resolvedPath(*found->resolvedUrl) == wanted)
            return derived;
    }
    // Reached when the record was stored under another identifier or the folder is named by a
    // different path. Going through the list rather than the table makes the earliest stored match
    // win.
    for (const QuelboFolderBookmark &stored : std::as_const(collection_.bookmarks)) {
        auto record = bookmarksByID_.constFind(stored.id);
        if (record != bookmarksByID_.constEnd() && record->resolvedUrl && resolvedPath(*record->resolvedUrl) == wanted)
            return record->id;
    }
    return std::nullopt;
}

std::optional<QuelboFolderBookmark> QuelboFolderBookmarks::bookmarkModel(const QString &id)
{
    QMutexLocker guard(&lock_);
    if (auto found = bookmarksByID_.constFind(id); found != bookmarksByID_.constEnd())
        return *found;
    return std::nullopt;
}

// Gives the identifier under which the folder was stored, or nothing when the target is missing or
// saving fails. With `existingID` the record under that identifier is pointed at the new folder.
// The disk is examined before the lock is taken, so other threads do not wait for it.
std::optional<QString> QuelboFolderBookmarks::createBookmark(const QUrl &url, const std::optional<QString> &existingID, bool readOnly)
{
    const QString path = QuelboTextUtil::standardizedPath(url);
    // Folders are kept in their directory form, as resolving gives them back.
    const QUrl standardized = QFileInfo(path).isDir() && path != u'/' ? QUrl::fromLocalFile(path + u'/')
                                                                        : QuelboTextUtil::standardizedFileUrl(url);
    if (!QFileInfo::exists(path)) {
        logAt(QuelboLogLevel::error, folderBookmarkErrorMessage({QuelboFolderBookmarkStoreError::bookmarkTargetMissing, path}));
        return std::nullopt;
    }
    auto data = QuelboFolderBookmarkData::make(path, readOnly);
    if (!data) {
        logAt(QuelboLogLevel::error, QStringLiteral("Failed to create bookmark for ") + path + QStringLiteral(": ")
                  + folderBookmarkErrorMessage(data.error()));
        return std::nullopt;
    }
    QMutexLocker guard(&lock_);
    return storeBookmark(standardized, *data, existingID);
}

std::optional<QString> QuelboFolderBookmarks::storeBookmark(const QUrl &url, const QByteArray &data, const std::optional<QString> &existingID)
{
    QMutexLocker guard(&lock_);
    // Both the list and the table are kept as they were, so a failed save leaves memory in step
    // with the file.
    const QuelboFolderBookmarkArchive savedCollection = collection_;
    const QHash<QString, QuelboFolderBookmark> savedByID = bookmarksByID_;

    QuelboFolderBookmark record;
    record.id = derivedIdentifier(url);
    record.data = QString::fromLatin1(data.toBase64());
    record.projectInstanceID = lowerUuid();
    record.resolvedUrl = url;
    if (existingID) {
        if (auto known = bookmarksByID_.constFind(*existingID); known != bookmarksByID_.constEnd()) {
            // Pointing a known bookmark at another folder keeps its instance identifier, so
            // whatever is filed under that identifier stays with the bookmark. An unknown
            // `existingID` is used as given, with the fresh instance identifier from above.
            record.id = known->id;
            record.projectInstanceID = known->projectInstanceID;
        } else {
            record.id = *existingID;
        }
    }
    storeRecord(record);

    if (auto written = persist(); !written) {
        collection_ = savedCollection;
        bookmarksByID_ = savedByID;
        logAt(QuelboLogLevel::error, QStringLiteral("Failed to persist bookmark for ") + QuelboTextUtil::standardizedPath(url)
                  + QStringLiteral(": ") + folderBookmarkErrorMessage(written.error()));
        return std::nullopt;
    }
    // startSecurityScope() returns at once for a bookmark that already has a scope, so one on the
    // former folder must be ended first or the bookmark would stay tied to it. This waits until
    // the save has succeeded, so a rollback has no scopes to restore.
    if (auto owned = activeScopePathByBookmarkID_.constFind(record.id);
        owned != activeScopePathByBookmarkID_.constEnd() && *owned != resolvedPath(url))
        stopSecurityScope(record.id);
    startSecurityScope(record.id, url);
    return record.id;
}

// Replaces the record with the same identifier in its place, or appends a new one, so the order of
// the list stays stable. It changes memory only; callers take their copies before it and call
// persist() after it.
void QuelboFolderBookmarks::storeRecord(const QuelboFolderBookmark &record)
{
    // The stored list never keeps a resolved location: it is learnt again on
    // each start.
    QuelboFolderBookmark stored = record;
    stored.resolvedUrl.reset();
    auto slot = std::find_if(collection_.bookmarks.begin(), collection_.bookmarks.end(),
                             [&](const QuelboFolderBookmark &m) { return m.id == record.id; });
    if (slot != collection_.bookmarks.end())
        *slot = stored;
    else
        collection_.bookmarks.append(stored);
    bookmarksByID_.insert(record.id, record);
}

// Gives the bookmark's lasting instance identifier and makes one on the first request if the
// record has none or an empty one. A new one is handed out only once it is saved; otherwise the
// caller could hold an identifier that the next start does not know.
std::optional<QString> QuelboFolderBookmarks::projectInstanceID(const QString &bookmarkID)
{
    QMutexLocker guard(&lock_);
    auto found = bookmarksByID_.find(bookmarkID);
    if (found == bookmarksByID_.end())
        return std::nullopt;
    if (found->projectInstanceID && !found->projectInstanceID->isEmpty())
        return found->projectInstanceID;

    const QuelboFolderBookmarkArchive savedCollection = collection_;
    const QHash<QString, QuelboFolderBookmark> savedByID = bookmarksByID_;
    // A copy, since storeRecord() changes the table that `found` points into.
    QuelboFolderBookmark record = *found;
    record.projectInstanceID = lowerUuid();
    storeRecord(record);
    if (auto written = persist(); !written) {
        collection_ = savedCollection;
        bookmarksByID_ = savedByID;
        logAt(QuelboLogLevel::error,
              QStringLiteral("Failed to persist project instance identifier: ") + folderBookmarkErrorMessage(written.error()));
        return std::nullopt;
    }
    return record.projectInstanceID;
}

// Several bookmarks can share one folder: the first opens the scope and later ones join its
// owners. With a and b both leading to /data/p there is one scope with two owners, and
// accessStarts_ has gone up by one. A bookmark has at most one scope, so a repeated call changes
// nothing.
void QuelboFolderBookmarks::startSecurityScope(const QString &bookmarkID, const QUrl &url)
{
    QMutexLocker guard(&lock_);
    if (activeScopePathByBookmarkID_.contains(bookmarkID))
        return;
    const QString path = resolvedPath(url);
    if (auto scope = activeScopesByPath_.find(path); scope != activeScopesByPath_.end()) {
        scope->owners.insert(bookmarkID);
        activeScopePathByBookmarkID_.insert(bookmarkID, path);
        return;
    }
    // Access on this platform is bookkeeping only: the folder is reachable
    // while it exists, so starting always succeeds.
    ++accessStarts_;
    activeScopesByPath_.insert(path, ActiveScope{url, {bookmarkID}});
    activeScopePathByBookmarkID_.insert(bookmarkID, path);
}

void QuelboFolderBookmarks::stopSecurityScope(const QString &bookmarkID)
{
    QMutexLocker guard(&lock_);
    // Uses the path noted at the start instead of resolving it again, as a link may lead elsewhere
    // by now. take() gives an empty string for an unknown bookmark, so stopping twice does no
    // harm.
    const QString path = activeScopePathByBookmarkID_.take(bookmarkID);
    if (path.isEmpty())
        return;
    auto scope = activeScopesByPath_.find(path);
    if (scope == activeScopesByPath_.end())
        return;
    scope->owners.remove(bookmarkID);
    // The scope goes with its last owner: with owners a and b, stopping a leaves it open for b.
    if (scope->owners.isEmpty())
        activeScopesByPath_.erase(scope);
}

void QuelboFolderBookmarks::stopAllSecurityScopes()
{
    QMutexLocker guard(&lock_);
    // Both tables are cleared under one lock, because each path in the one must have its owners in
    // the other.
    activeScopesByPath_.clear();
    activeScopePathByBookmarkID_.clear();
}
