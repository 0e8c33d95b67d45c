/*
 * Keeps one JSON object in memory behind a mutex and mirrors it to disk. Reads are answered from
 * memory, while setValue(), and remove() through it, rewrites the file before returning. load()
 * and save() take no lock themselves, so their callers hold lock_; the constructor needs none, as
 * no other thread can reach the object yet.
 */
#include "QuelboUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quelbo/defaults.json");
}
} // namespace

QuelboUserDefaults &QuelboUserDefaults::standard()
{
    // Allocated once and never deleted, so code that runs during static destruction can still use
    // it.
    static QuelboUserDefaults *instance = [] {
        auto *defaults = new QuelboUserDefaults(defaultFilePath());
        // Only this instance looks its path up again in reload(); one built with an explicit path
        // keeps that path.
        defaults->followsEnvironment_ = true;
        return defaults;
    }();
    return *instance;
}

QuelboUserDefaults::QuelboUserDefaults(QString filePath) : filePath_(std::move(filePath)) { load(); }

QString QuelboUserDefaults::filePath() const
{
    QMutexLocker locker(&lock_);
    return filePath_;
}

void QuelboUserDefaults::load()
{
    // Emptied first, so a file that is missing or holds no JSON object leaves no values from an
    // earlier load.
    values_ = {};
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject())
        values_ = document.object();
}

bool QuelboUserDefaults::save() const
{
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    // The new content goes to a temporary file that replaces the old one in commit(); after a
    // failed write commit() returns false and the old file stays.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented)); // QJsonObject keeps keys sorted
    return file.commit();
}

void QuelboUserDefaults::reload()
{
    QMutexLocker locker(&lock_);
    if (followsEnvironment_)
        filePath_ = defaultFilePath();
    load();
}

QJsonValue QuelboUserDefaults::value(const QString &key) const
{
    QMutexLocker locker(&lock_);
    return values_.value(key);
}

bool QuelboUserDefaults::contains(const QString &key) const
{
    QMutexLocker locker(&lock_);
    return values_.contains(key);
}

QString QuelboUserDefaults::string(const QString &key, const QString &fallback) const
{
    const QJsonValue v = value(key);
    // The stored type must match: a stored number 5 gives the fallback, not "5".
    return v.isString() ? v.toString() : fallback;
}

bool QuelboUserDefaults::boolean(const QString &key, bool fallback) const
{
    const QJsonValue v = value(key);
    return v.isBool() ? v.toBool() : fallback;
}

double QuelboUserDefaults::number(const QString &key, double fallback) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

void QuelboUserDefaults::setValue(const QString &key, const QJsonValue &value)
{
    QMutexLocker locker(&lock_);
    if (value.isUndefined() || value.isNull())
        values_.remove(key);
    else
        values_.insert(key, value);
    save();
}

void QuelboUserDefaults::remove(const QString &key) { setValue(key, QJsonValue::Undefined); }

QJsonObject QuelboUserDefaults::all() const
{
    QMutexLocker locker(&lock_);
    return values_;
}
