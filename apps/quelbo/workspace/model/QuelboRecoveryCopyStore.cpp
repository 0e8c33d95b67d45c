/*
 * Keeps the unsaved text of each document as a JSON file named by the hash of the document's path.
 * write() and remove() only queue jobs on a pool of one thread and return at once. copiesUnder()
 * and copyOf() first block until that queue is empty, then read on the calling thread, so they see
 * every change asked for before them. Reading also compares the stored disk stamp with the file's
 * present one, and drops a copy whose recorded path does not fit the file it was found in.
 */
#include "QuelboRecoveryCopyStore.h"

#include "QuelboWorkspaceModelLogging.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "libs/utilities/QuelboLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>

#include <sys/stat.h>

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// fileChangedSince is left out on purpose: it depends on the disk at reading time, so decode()
// works it out afresh.
QJsonObject encode(const QuelboRecoveryCopyStore::Copy &copy)
{
    QJsonObject object{{QStringLiteral("path"), copy.filePath},
                       {QStringLiteral("savedAt"), copy.savedAt.toUTC().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("text"), copy.text}};
    // The two stamp keys are written together or not at all. Their absence records that there was
    // no stamp, and decode() tests modifiedNanoseconds alone for it.
    if (copy.diskStamp) {
        // Nanoseconds pass 2^53 only in a few hundred years; JSON keeps them as text all the same.
        object.insert(QStringLiteral("modifiedNanoseconds"), QString::number(copy.diskStamp->modifiedNanoseconds));
        object.insert(QStringLiteral("size"), QString::number(copy.diskStamp->size));
    }
    return object;
}

std::optional<QuelboRecoveryCopyStore::Copy> decode(const QByteArray &bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue text = object.value(QStringLiteral("text"));
    // Path and text are required, and bytes that are not a JSON object fail here too, since the
    // object is then empty. A missing savedAt does not reject the copy; it gives an invalid date.
    if (!path.isString() || !text.isString())
        return std::nullopt;
    QuelboRecoveryCopyStore::Copy copy;
    copy.filePath = path.toString();
    copy.text = text.toString();
    copy.savedAt = QDateTime::fromString(object.value(QStringLiteral("savedAt")).toString(), Qt::ISODateWithMs);
    if (object.contains(QStringLiteral("modifiedNanoseconds")))
        copy.diskStamp = QuelboRecoveryCopyStore::DiskStamp{
            object.value(QStringLiteral("modifiedNanoseconds")).toString().toLongLong(),
            object.value(QStringLiteral("size")).toString().toLongLong()};
    // Compares two optionals: none on both sides is unchanged, while none on one side only is a
    // change. A document without a file when its edits began, whose path exists now, therefore
    // counts as changed.
    copy.fileChangedSince = QuelboRecoveryCopyStore::stampOf(copy.filePath) != copy.diskStamp;
    return copy;
}

bool makeFolder()
{
    // mkpath also succeeds for a folder that exists, so the permissions are set again before each
    // write.
    const QString folder = QuelboRecoveryCopyStore::folder();
    if (!QDir().mkpath(folder))
        return false;
    // Created or not by us: nobody else may list or read the copies.
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QuelboRecoveryCopyStore &QuelboRecoveryCopyStore::shared()
{
    static QuelboRecoveryCopyStore store;
    return store;
}

QString QuelboRecoveryCopyStore::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quelbo/Recovery");
}

QString QuelboRecoveryCopyStore::copyPath(const QString &filePath)
{
    // Hashing gives 64 hex digits whatever the path's length or slashes, so every path fits in one
    // file name. It cannot be turned back, which is why the JSON carries the path as well.
    const QByteArray digest = QCryptographicHash::hash(filePath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder() + u'/' + QString::fromLatin1(digest) + QStringLiteral(".json");
}

std::optional<QuelboRecoveryCopyStore::DiskStamp> QuelboRecoveryCopyStore::stampOf(const QString &filePath)
{
    struct stat info {};
    if (::stat(QFile::encodeName(filePath).constData(), &info) != 0)
        return std::nullopt;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. Widening to qint64
    // comes before the multiplication so that the product is computed in 64 bits.
    return DiskStamp{qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_size)};
}

QuelboRecoveryCopyStore::QuelboRecoveryCopyStore()
    : worker_(std::make_unique<QThreadPool>())
{
    // One thread: a removal never overtakes the write before it.
    worker_->setMaxThreadCount(1);
    // A negative timeout keeps the worker thread from expiring between jobs.
    worker_->setExpiryTimeout(-1);
}

QuelboRecoveryCopyStore::~QuelboRecoveryCopyStore() { worker_->waitForDone(); }

void QuelboRecoveryCopyStore::write(const QString &filePath, const QString &text, const std::optional<DiskStamp> &diskStamp)
{
    // The time is taken here, when the write is asked for, not when the worker reaches it. The job
    // owns its copy of the text, so the caller may go on editing.
    Copy copy{filePath, QDateTime::currentDateTimeUtc(), text, diskStamp, false};
    worker_->start([copy = std::move(copy)] {
        if (!makeFolder()) {
            ALog(quelboWorkspaceModelLog()).error(QStringLiteral("[Recovery] Could not create the recovery folder"));
            return;
        }
        QuelboAtomicFile::Options options;
        options.permissions = ownerOnly;
        const QByteArray bytes = QJsonDocument(encode(copy)).toJson(QJsonDocument::Compact);
        if (auto written = QuelboAtomicFile::writeAtomically(copyPath(copy.filePath), bytes, options); !written)
            ALog(quelboWorkspaceModelLog()).error(QStringLiteral("[Recovery] Could not keep a copy of the unsaved edits: ") + written.error());
    });
}

void QuelboRecoveryCopyStore::remove(const QString &filePath)
{
    // A document without a copy is fine: the failed removal is ignored.
    worker_->start([filePath] { QFile::remove(copyPath(filePath)); });
}

void QuelboRecoveryCopyStore::flush() { worker_->waitForDone(); }

QList<QuelboRecoveryCopyStore::Copy> QuelboRecoveryCopyStore::copiesUnder(const QString &folderPath)
{
    flush();
    QList<Copy> copies;
    // The closing slash keeps siblings out: "/work/app" becomes "/work/app/", which does not match
    // "/work/app2/main.py".
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    const QFileInfoList entries = QDir(folder()).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto copy = decode(file.readAll());
        // Only the copy the file's own name leads to counts: a copy moved
        // or planted under another name is not offered.
        if (copy && copy->filePath.startsWith(prefix) && copyPath(copy->filePath) == entry.filePath())
            copies.append(std::move(*copy));
    }
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) { return a.savedAt < b.savedAt; });
    return copies;
}

std::optional<QuelboRecoveryCopyStore::Copy> QuelboRecoveryCopyStore::copyOf(const QString &filePath)
{
    flush();
    QFile file(copyPath(filePath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto copy = decode(file.readAll());
    if (!copy || copy->filePath != filePath)
        return std::nullopt;
    return copy;
}
