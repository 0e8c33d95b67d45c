#include "QuelboAnalyticsIdentity.h"

#include "libs/utilities/QuelboJson.h"

#include "libs/platform/QuelboSecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>

#include <unistd.h>

bool isVersion4UUID(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (text.size() != 36 || !form.match(text).hasMatch())
        return false;
    const QString lower = text.toLower();
    return lower[14] == QLatin1Char('4') && QStringLiteral("89ab").contains(lower[19]);
}

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

SecretStoreAnalyticsIdentityVault::SecretStoreAnalyticsIdentityVault(QString keychainService)
    : service_(std::move(keychainService))
{
}

QString SecretStoreAnalyticsIdentityVault::keychainService() const
{
    QMutexLocker locker(&lock_);
    return service_;
}

void SecretStoreAnalyticsIdentityVault::setSecretService(const QString &service)
{
    QMutexLocker locker(&lock_);
    service_ = service;
}

namespace {
// The identities are still resolved synchronously while analytics is being
// configured: this waits for the store's answer. A worker simply waits (the
// job runs on the main thread); the main thread has to keep its event loop
// turning meanwhile, since that loop delivers the answer.
template <typename T>
T awaitSecret(QFuture<T> future)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && !future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future.result();
}
} // namespace

std::optional<QString> SecretStoreAnalyticsIdentityVault::keychainString(const QString &account) const
{
    const auto data = awaitSecret(QuelboSecretStore::read(keychainService(), account));
    if (!data || data->isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(*data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool SecretStoreAnalyticsIdentityVault::setSecretString(const QString &value, const QString &account)
{
    // Without a Secret Service there is nowhere to keep it; the preferences
    // and the identity file still hold the identifier.
    const auto written = awaitSecret(QuelboSecretStore::write(keychainService(), account, value.toUtf8()));
    return written || written.error() == QuelboSecretStoreError::unavailable;
}

QuelboAnalyticsResult<std::shared_ptr<FileAnalyticsIdentityStorage>> FileAnalyticsIdentityStorage::make(const QString &bundleIdentifier)
{
    auto folder = libraryFolder(bundleIdentifier);
    if (!folder)
        return std::unexpected(folder.error());
    return std::make_shared<FileAnalyticsIdentityStorage>(QDir(*folder).filePath(QStringLiteral("identity-v1.json")));
}

QuelboAnalyticsResult<std::optional<QByteArray>> FileAnalyticsIdentityStorage::read()
{
    QFile file(filePath_);
    if (!file.exists())
        return std::optional<QByteArray>();
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QuelboAnalyticsSystemError{file.errorString()});
    return std::optional<QByteArray>(file.readAll());
}

QuelboAnalyticsResult<void> FileAnalyticsIdentityStorage::write(const QByteArray &bytes)
{
    auto written = writePrivateFile(filePath_, bytes);
    if (!written)
        return written;
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadWrite))
        return std::unexpected(QuelboAnalyticsSystemError{file.errorString()});
    const bool synced = ::fsync(file.handle()) == 0;
    file.close();
    if (!synced)
        return std::unexpected(QuelboAnalyticsSystemError{QStringLiteral("Could not flush %1").arg(filePath_)});
    return {};
}

// --- user identity

std::optional<QString> QuelboAnalyticsUserIdentity::localValue() const
{
    if (auto k = vault_.keychainString(key); k && isVersion4UUID(*k))
        return k->toLower();
    if (auto p = preferences_.stringValue(key); p && isVersion4UUID(*p))
        return p->toLower();
    return std::nullopt;
}

void QuelboAnalyticsUserIdentity::writeLocal(const QString &identifier)
{
    vault_.setSecretString(identifier, key);
    preferences_.setString(identifier, key);
}

void QuelboAnalyticsUserIdentity::persist(const QString &identifier)
{
    vault_.setCloudString(identifier, key);
    vault_.setSecretString(identifier, key);
    preferences_.setString(identifier, key);
}

QuelboAnalyticsResult<QString> QuelboAnalyticsUserIdentity::resolve(const std::optional<QUuid> &userID)
{
    if (userID) {
        const QString text = uuidText(*userID);
        if (!isVersion4UUID(text))
            return std::unexpected(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("userID must be a UUID v4")));
        persist(text);
        return text;
    }
    if (auto cloud = vault_.cloudString(key); cloud && isVersion4UUID(*cloud)) {
        persist(cloud->toLower());
        return cloud->toLower();
    }
    const std::optional<QString> local = localValue();
    if (vault_.isCloudAvailable()) {
        if (!local)
            return std::unexpected(QuelboAnalyticsError::identityResolutionPending());
        writeLocal(*local);
        return *local;
    }
    if (local) {
        writeLocal(*local);
        return *local;
    }
    const QString generated = uuidText(uuid_());
    if (!isVersion4UUID(generated))
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    writeLocal(generated);
    return generated;
}

QuelboAnalyticsResult<QString> QuelboAnalyticsUserIdentity::resolveAwaitingCloud(const std::optional<QUuid> &userID)
{
    if (userID)
        return resolve(userID);
    if (auto cloud = vault_.cloudString(key); cloud && isVersion4UUID(*cloud)) {
        persist(cloud->toLower());
        return cloud->toLower();
    }
    if (!vault_.isCloudAvailable())
        return resolve(std::nullopt);
    if (vault_.waitForCloudSynchronization(key, 3.0)) {
        std::optional<QString> value;
        if (auto cloud = vault_.cloudString(key); cloud && isVersion4UUID(*cloud))
            value = cloud->toLower();
        if (!value)
            value = localValue();
        if (!value) {
            const QString generated = uuidText(uuid_());
            if (!isVersion4UUID(generated))
                return std::unexpected(QuelboAnalyticsError::persistenceFailed());
            value = generated;
        }
        persist(*value);
        return *value;
    }
    const std::optional<QString> local = localValue();
    if (!local)
        return std::unexpected(QuelboAnalyticsError::identityResolutionPending());
    writeLocal(*local);
    return *local;
}

// --- installation identity

namespace {
// The identity file: {"installation_id": ..., "version": 1}.
struct InstallationRecord {
    int version = 1;
    QString installationID;
};
const auto installationRecordFields = [](auto &m, auto &r) {
    m.required("version", r.version);
    m.required("installation_id", r.installationID);
};
} // namespace

QByteArray QuelboAnalyticsInstallationIdentity::encodeRecord(const QString &installationID)
{
    return QuelboJson::encodeEscapingSolidus(QuelboJson::write(InstallationRecord{1, installationID}, installationRecordFields));
}

QuelboAnalyticsResult<QString> QuelboAnalyticsInstallationIdentity::decodeInstallationRecord(const QByteArray &bytes)
{
    const auto object = QuelboJson::parseObject(bytes);
    const auto record = object ? QuelboJson::read<InstallationRecord>(*object, installationRecordFields)
                               : std::unexpected(object.error());
    if (!record || record->version != 1 || !isVersion4UUID(record->installationID))
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    return record->installationID.toLower();
}

QuelboAnalyticsResult<QString> QuelboAnalyticsInstallationIdentity::resolve()
{
    auto publish = [this](const QString &id) {
        vault_.setSecretString(id, key);
        preferences_.setString(id, key);
        return id;
    };
    if (auto k = vault_.keychainString(key); k && isVersion4UUID(*k))
        return publish(k->toLower());
    if (auto p = preferences_.stringValue(key); p && isVersion4UUID(*p))
        return publish(p->toLower());
    if (auto legacy = preferences_.stringValue(legacyKey); legacy && isVersion4UUID(*legacy)) {
        const QString id = legacy->toLower();
        if (auto w = storage_->write(encodeRecord(id)); !w)
            return std::unexpected(w.error());
        return publish(id);
    }
    auto read = storage_->read();
    if (!read)
        return std::unexpected(read.error());
    if (*read) {
        auto id = decodeInstallationRecord(**read);
        if (!id)
            return std::unexpected(id.error());
        return publish(*id);
    }
    const QString generated = uuidText(uuid_());
    if (!isVersion4UUID(generated))
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    if (auto w = storage_->write(encodeRecord(generated)); !w)
        return std::unexpected(w.error());
    return publish(generated);
}

QuelboAnalyticsResult<QString> QuelboAnalyticsInstallationIdentity::rotate()
{
    const QString generated = uuidText(uuid_());
    if (!isVersion4UUID(generated))
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    if (auto w = storage_->write(encodeRecord(generated)); !w)
        return std::unexpected(w.error());
    if (!vault_.setSecretString(generated, key))
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    preferences_.setString(generated, key);
    return generated;
}
