#include "QuelboSettingsStore.h"
#include "QuelboStateFile.h"

#include "QuelboPlatformLogging.h"
#include "QuelboSetAsideNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtDebug>

#include <chrono>
#include <cstdlib>

namespace {

// Changes within this window after the first become one write.
constexpr auto coalescingWindow = std::chrono::milliseconds(100);

QString defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quelbo/defaults.json");
}

// A copy beside the file that no earlier copy is overwritten by.
bool keepCopyAside(const QString &filePath)
{
    QString target = filePath + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = filePath + QStringLiteral(".bak.") + QString::number(n);
    if (!QFile::copy(filePath, target))
        return false;
    qCWarning(quelboPlatformLog).noquote() << "User defaults: kept an unreadable" << filePath << "as" << target;
    QuelboSetAsideNotices::record(filePath, target);
    return true;
}

// Whether the place of the file is still there (its folder's parent): a
// home that went away (a test's temporary one) is not created again.
bool placeStillExists(const QString &filePath)
{
    return QFileInfo(QFileInfo(filePath).absolutePath()).dir().exists();
}

} // namespace

QuelboSettingsStore &QuelboSettingsStore::standard()
{
    static QuelboSettingsStore *instance = [] {
        auto *defaults = new QuelboSettingsStore(defaultFilePath());
        defaults->followsEnvironment_ = true;
        // The instance lives for the whole process; its last changes are
        // written on the way out.
        std::atexit([] {
            if (placeStillExists(standard().filePath()))
                standard().flush();
        });
        return defaults;
    }();
    return *instance;
}

QuelboSettingsStore::QuelboSettingsStore(QString filePath) : filePath_(std::move(filePath))
{
    load();
    writer_ = std::thread(&QuelboSettingsStore::writerLoop, this);
}

QuelboSettingsStore::~QuelboSettingsStore()
{
    {
        std::lock_guard guard(signalLock_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
    flush();
}

QString QuelboSettingsStore::filePath() const
{
    QMutexLocker locker(&lock_);
    return filePath_;
}

// Called with lock_ held (or before the writer exists).
void QuelboSettingsStore::load()
{
    values_ = {};
    writesBlocked_ = false;
    const auto bytes = QuelboStateFile::read(filePath_);
    if (!bytes && bytes.error().error == QuelboRegularFile::ReadError::missing)
        return;
    QJsonDocument document;
    if (bytes)
        document = QJsonDocument::fromJson(*bytes);
    if (document.isObject()) {
        values_ = document.object();
        return;
    }
    // What stands there is no file of ours to copy (a pipe, a device, a
    // huge file): it is left alone and nothing is written over it.
    if (!bytes && bytes.error().error != QuelboRegularFile::ReadError::unreadable) {
        writesBlocked_ = true;
        qCWarning(quelboPlatformLog).noquote() << "User defaults:" << filePath_ << "was not read:" << bytes.error().reason
                                               << "Changes stay in memory.";
        return;
    }
    // Read as empty, but never written over before a copy is kept.
    if (!keepCopyAside(filePath_)) {
        writesBlocked_ = true;
        qCWarning(quelboPlatformLog).noquote() << "User defaults:" << filePath_
                             << "could not be read nor copied aside; changes stay in memory";
    }
}

bool QuelboSettingsStore::writePending()
{
    QString path;
    QJsonObject values;
    quint64 count = 0;
    {
        QMutexLocker locker(&lock_);
        if (writtenCount_ == changeCount_)
            return true;
        if (writesBlocked_) {
            lastWriteError_ = QStringLiteral("The file %1 could not be read, so it is not replaced.").arg(filePath_);
            return false;
        }
        path = filePath_;
        values = values_;
        count = changeCount_;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    const QByteArray bytes = QJsonDocument(values).toJson(QJsonDocument::Indented); // keys sorted
    if (auto written = QuelboStateFile::write(path, bytes);
        !written)
        error = written.error();
    QMutexLocker locker(&lock_);
    if (!error.isEmpty()) {
        lastWriteError_ = QStringLiteral("The user defaults could not be written to %1: %2").arg(path, error);
        qCWarning(quelboPlatformLog).noquote() << *lastWriteError_;
        return false;
    }
    // Only what was taken is on disk; later changes stay pending.
    if (path == filePath_)
        writtenCount_ = std::max(writtenCount_, count);
    lastWriteError_.reset();
    return true;
}

bool QuelboSettingsStore::hasPendingWrite() const
{
    QMutexLocker locker(&lock_);
    return writtenCount_ != changeCount_ && !writesBlocked_;
}

void QuelboSettingsStore::writerLoop()
{
    std::unique_lock signal(signalLock_);
    for (;;) {
        // A failed write is retried with the next change, not in a loop.
        wake_.wait(signal, [&] {
            return stopping_ || (hasPendingWrite() && !(failed_ && [&] {
                                     QMutexLocker locker(&lock_);
                                     return changeCount_ == failedAt_;
                                 }()));
        });
        if (stopping_)
            return;
        // Let the rest of a burst arrive; a stop cuts the wait short (and the
        // destructor writes what is left).
        wake_.wait_for(signal, coalescingWindow, [&] { return stopping_; });
        if (stopping_)
            return;
        signal.unlock();
        bool written = false;
        {
            std::lock_guard write(writeLock_);
            written = writePending();
        }
        signal.lock();
        failed_ = !written;
        if (!written) {
            QMutexLocker locker(&lock_);
            failedAt_ = changeCount_;
        }
    }
}

bool QuelboSettingsStore::flush()
{
    std::lock_guard write(writeLock_);
    return writePending();
}

std::optional<QString> QuelboSettingsStore::lastWriteError() const
{
    QMutexLocker locker(&lock_);
    return lastWriteError_;
}

void QuelboSettingsStore::reload()
{
    std::lock_guard write(writeLock_);
    if (placeStillExists(filePath()))
        writePending();
    QMutexLocker locker(&lock_);
    if (followsEnvironment_)
        filePath_ = defaultFilePath();
    load();
    writtenCount_ = changeCount_;
}

QJsonValue QuelboSettingsStore::value(const QString &key) const
{
    QMutexLocker locker(&lock_);
    return values_.value(key);
}

bool QuelboSettingsStore::contains(const QString &key) const
{
    QMutexLocker locker(&lock_);
    return values_.contains(key);
}

QString QuelboSettingsStore::string(const QString &key, const QString &fallback) const
{
    const QJsonValue v = value(key);
    return v.isString() ? v.toString() : fallback;
}

bool QuelboSettingsStore::boolean(const QString &key, bool fallback) const
{
    const QJsonValue v = value(key);
    return v.isBool() ? v.toBool() : fallback;
}

double QuelboSettingsStore::number(const QString &key, double fallback) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

void QuelboSettingsStore::setValue(const QString &key, const QJsonValue &value)
{
    {
        QMutexLocker locker(&lock_);
        if (value.isUndefined() || value.isNull())
            values_.remove(key);
        else
            values_.insert(key, value);
        ++changeCount_;
    }
    {
        // Taken so the writer cannot miss the change between its check and its wait.
        std::lock_guard signal(signalLock_);
    }
    wake_.notify_all();
}

void QuelboSettingsStore::remove(const QString &key) { setValue(key, QJsonValue::Undefined); }

QJsonObject QuelboSettingsStore::all() const
{
    QMutexLocker locker(&lock_);
    return values_;
}
