/*
 * Finds, creates and stores the two identifiers analytics uses, one for the user and one for the
 * installation, both lower-case version 4 UUIDs. Each resolve walks its sources in a fixed order,
 * takes the first well-formed value and writes it back to the secret store and the preferences, so
 * that the copies converge. The user identity also consults a cloud value and may report that
 * resolution is pending; the installation identity is backed by a file. Work is chained on futures
 * bound to a context object, and the continuations use the identity object itself, so it must
 * outlive them.
 */
#include "QuelboAnalyticsIdentity.h"

#include "QuelboAnalyticsFuture.h"
#include "libs/platform/QuelboSecretStore.h"
#include "libs/utilities/QuelboJson.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>


bool isVersion4UUID(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The length test is not redundant: in this pattern $ also matches before a final newline, so
    // a UUID followed by a line break, 37 characters, would otherwise pass.
    if (text.size() != 36 || !form.match(text).hasMatch())
        return false;
    const QString lower = text.toLower();
    // Index 14 opens the third group (8 + 1 + 4 + 1) and holds the version digit; index 19 opens
    // the fourth (14 + 4 + 1) and holds the variant, which must be 8, 9, a or b. So
    // ...-4c1d-a2b3-... passes while ...-1c1d-a2b3-... does not.
    return lower[14] == QLatin1Char('4') && QStringLiteral("89ab").contains(lower[19]);
}

// Without braces the text has the 36 characters isVersion4UUID demands; the default form would
// have 38.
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
    // Returns a copy made under the lock, so a later setSecretService cannot change a name already
    // in use.
    QMutexLocker locker(&lock_);
    return service_;
}

void SecretStoreAnalyticsIdentityVault::setSecretService(const QString &service)
{
    // Affects later calls; a read or write already started keeps the service name it was given.
    QMutexLocker locker(&lock_);
    service_ = service;
}

QFuture<bool> SecretStoreAnalyticsIdentityVault::cloudSynchronization(const QString &, double)
{
    // False tells resolveAwaitingCloud that the cloud was not synchronized, which keeps it from
    // generating an identifier on that path.
    return QuelboAnalyticsFuture::ready(false);
}

QFuture<std::optional<QString>> SecretStoreAnalyticsIdentityVault::keychainString(const QString &account) const
{
    return QuelboFuture::then(QuelboSecretStore::read(keychainService(), account),
                              [](const QuelboSecretStore::ReadResult &data) -> std::optional<QString> {
        // A failed read, a missing entry and an empty one all become no value, so the callers move
        // on to their next source.
        if (!data || data->isEmpty())
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(*data);
        // The error flag is meaningful only after the decoding above has run. Bytes that are not
        // UTF-8, such as a lone 0xFF, count as no value.
        if (decoder.hasError())
            return std::nullopt;
        return text;
    });
}

QFuture<bool> SecretStoreAnalyticsIdentityVault::setSecretString(const QString &value, const QString &account)
{
    // Without a Secret Service there is nowhere to keep it; the preferences
    // and the identity file still hold the identifier.
    return QuelboFuture::then(QuelboSecretStore::write(keychainService(), account, value.toUtf8()),
                              [](const QuelboSecretStore::WriteResult &written) {
        // Other errors give false. The identities' resolve paths ignore that, but rotate fails on
        // it.
        return written || written.error() == QuelboSecretStoreError::unavailable;
    });
}

QFuture<bool> DisabledAnalyticsIdentityVault::cloudSynchronization(const QString &, double)
{
    return QuelboAnalyticsFuture::ready(false);
}

QFuture<std::optional<QString>> DisabledAnalyticsIdentityVault::keychainString(const QString &) const
{
    return QuelboAnalyticsFuture::ready(std::optional<QString>());
}

QFuture<bool> DisabledAnalyticsIdentityVault::setSecretString(const QString &, const QString &)
{
    // Reports success although nothing is kept, so rotate carries on to update the preferences.
    return QuelboAnalyticsFuture::ready(true);
}

namespace {
using IdentityResult = QuelboAnalyticsResult<QString>;

// Wraps an immediate failure in a finished future, so early exits have the same return type as the
// asynchronous paths.
QFuture<IdentityResult> failed(const QuelboAnalyticsFailure &failure)
{
    return QuelboAnalyticsFuture::ready(IdentityResult(std::unexpected(failure)));
}
} // namespace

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
    // A missing file is a success without bytes, distinct from a file that exists but cannot be
    // opened. The installation identity generates a new identifier in the first case and fails in
    // the second.
    if (!file.exists())
        return std::optional<QByteArray>();
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QuelboAnalyticsSystemError{file.errorString()});
    return std::optional<QByteArray>(file.readAll());
}

QuelboAnalyticsResult<void> FileAnalyticsIdentityStorage::write(const QByteArray &bytes)
{
    // The one writer flushes the identity to the disk before it is in place.
    return writePrivateFile(filePath_, bytes);
}

// --- user identity

QFuture<std::optional<QString>> QuelboAnalyticsUserIdentity::localValue(QObject *context) const
{
    // The secret store wins over the preferences. A malformed value there does not end the search;
    // it is passed over like a missing one.
    return QuelboFuture::then(vault_.keychainString(key), context, [this](const std::optional<QString> &k) -> std::optional<QString> {
        if (k && isVersion4UUID(*k))
            return k->toLower();
        if (auto p = preferences_.stringValue(key); p && isVersion4UUID(*p))
            return p->toLower();
        return std::nullopt;
    });
}

QFuture<void> QuelboAnalyticsUserIdentity::writeLocal(const QString &identifier, QObject *context)
{
    // The preferences are set at once, without waiting for the secret store. The store's answer is
    // awaited but its outcome dropped, so a refused write does not fail the resolution.
    QFuture<bool> writing = vault_.setSecretString(identifier, key);
    preferences_.setString(identifier, key);
    return QuelboFuture::then(writing, context, [](bool) {});
}

// Adds the cloud to the local copies. Callers use writeLocal instead when the cloud's content is
// not settled, so that a local value does not overwrite one still to arrive.
QFuture<void> QuelboAnalyticsUserIdentity::persist(const QString &identifier, QObject *context)
{
    vault_.setCloudString(identifier, key);
    return writeLocal(identifier, context);
}

// The identifier becomes available when the write has finished, not when it starts.
QFuture<IdentityResult> QuelboAnalyticsUserIdentity::stored(QFuture<void> writing, const QString &identifier, QObject *context)
{
    return QuelboFuture::then(writing, context, [identifier] { return IdentityResult(identifier); });
}

QFuture<IdentityResult> QuelboAnalyticsUserIdentity::resolve(const std::optional<QUuid> &userID, QObject *context)
{
    if (userID) {
        const QString text = uuidText(*userID);
        // Checked before anything is stored, so a refused identifier, for example a version 1
        // UUID, leaves the existing copies as they were.
        if (!isVersion4UUID(text))
            return failed(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("userID must be a UUID v4")));
        return stored(persist(text, context), text, context);
    }
    // A well-formed cloud value takes precedence over local ones and replaces them; a malformed
    // one is treated as absent.
    if (auto cloud = vault_.cloudString(key); cloud && isVersion4UUID(*cloud))
        return stored(persist(cloud->toLower(), context), cloud->toLower(), context);
    return QuelboAnalyticsFuture::chain(localValue(context), context, [this, context](const std::optional<QString> &local) {
        // With a cloud but no value anywhere, generating one could clash with an identifier the
        // cloud has yet to deliver, so the caller gets a pending error.
        if (vault_.isCloudAvailable() && !local)
            return failed(QuelboAnalyticsError::identityResolutionPending());
        if (local)
            return stored(writeLocal(*local, context), *local, context);
        const QString generated = uuidText(uuid_());
        // The generator is a member that may be supplied from elsewhere, so its result is held to
        // the same rule as stored values.
        if (!isVersion4UUID(generated))
            return failed(QuelboAnalyticsError::persistenceFailed());
        return stored(writeLocal(generated, context), generated, context);
    });
}

// Differs from resolve when the cloud is available but has no usable value: it waits for a
// synchronization first, and may then generate an identifier where resolve would report pending.
QFuture<IdentityResult> QuelboAnalyticsUserIdentity::resolveAwaitingCloud(const std::optional<QUuid> &userID, QObject *context)
{
    if (userID)
        return resolve(userID, context);
    if (auto cloud = vault_.cloudString(key); cloud && isVersion4UUID(*cloud))
        return stored(persist(cloud->toLower(), context), cloud->toLower(), context);
    // Without a cloud there is nothing to wait for, and resolve can generate an identifier
    // straight away.
    if (!vault_.isCloudAvailable())
        return resolve(std::nullopt, context);
    return QuelboAnalyticsFuture::chain(vault_.cloudSynchronization(key, 3.0), context, [this, context](bool synchronized) {
        if (synchronized) {
            // The synchronization may have brought a value that the first look missed.
            if (auto cloud = vault_.cloudString(key); cloud && isVersion4UUID(*cloud))
                return stored(persist(cloud->toLower(), context), cloud->toLower(), context);
        }
        return QuelboAnalyticsFuture::chain(localValue(context), context, [this, context, synchronized](const std::optional<QString> &local) {
            // A finished synchronization without a usable value means the cloud holds none to
            // respect, so the local or a newly generated identifier is published there through
            // persist.
            if (synchronized) {
                const QString value = local ? *local : uuidText(uuid_());
                if (!isVersion4UUID(value))
                    return failed(QuelboAnalyticsError::persistenceFailed());
                return stored(persist(value, context), value, context);
            }
            // Not synchronized: a local value is used and kept local, and without one the answer
            // stays pending.
            if (!local)
                return failed(QuelboAnalyticsError::identityResolutionPending());
            return stored(writeLocal(*local, context), *local, context);
        });
    });
}

// --- installation identity

namespace {
// The identity file: {"installation_id": ..., "version": 1}.
struct InstallationRecord {
    int version = 1;
    QString installationID;
};
// Shared by encodeRecord and decodeInstallationRecord, so both use the same member names.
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
    // A parse error is carried into record, so the single check below covers bad JSON, missing
    // members, another version and a malformed identifier.
    const auto record = object ? QuelboJson::read<InstallationRecord>(*object, installationRecordFields)
                               : std::unexpected(object.error());
    if (!record || record->version != 1 || !isVersion4UUID(record->installationID))
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    return record->installationID.toLower();
}

// Sources in order: secret store, preferences, the preferences' legacy key, the identity file,
// then a new identifier. A hit in the first two leaves the file untouched.
QFuture<IdentityResult> QuelboAnalyticsInstallationIdentity::resolve(QObject *context)
{
    // The identifier goes to the secret store and the preferences; it is
    // ready once the secret store has answered.
    auto publish = [this, context](const QString &id) {
        // The bool is ignored below, so a refused secret store write still yields the identifier.
        QFuture<bool> writing = vault_.setSecretString(id, key);
        preferences_.setString(id, key);
        return QuelboFuture::then(writing, context, [id](bool) { return IdentityResult(id); });
    };
    return QuelboAnalyticsFuture::chain(vault_.keychainString(key), context, [this, publish](const std::optional<QString> &k) {
        if (k && isVersion4UUID(*k))
            return publish(k->toLower());
        if (auto p = preferences_.stringValue(key); p && isVersion4UUID(*p))
            return publish(p->toLower());
        if (auto legacy = preferences_.stringValue(legacyKey); legacy && isVersion4UUID(*legacy)) {
            const QString id = legacy->toLower();
            // The file is written before publishing. If that fails, the current key stays unset
            // and the next call takes this migration path again.
            if (auto w = storage_->write(encodeRecord(id)); !w)
                return failed(w.error());
            return publish(id);
        }
        auto read = storage_->read();
        if (!read)
            return failed(read.error());
        // The outer result says whether reading worked, the inner optional whether a file exists.
        // A damaged record ends in an error rather than being replaced by a new identifier.
        if (*read) {
            auto id = decodeInstallationRecord(**read);
            if (!id)
                return failed(id.error());
            return publish(*id);
        }
        const QString generated = uuidText(uuid_());
        if (!isVersion4UUID(generated))
            return failed(QuelboAnalyticsError::persistenceFailed());
        // Saved to the file first, so an identifier that could not be stored there is never handed
        // out.
        if (auto w = storage_->write(encodeRecord(generated)); !w)
            return failed(w.error());
        return publish(generated);
    });
}

// Replaces the identifier without looking at the old one, in the order file, secret store,
// preferences; each step runs after the one before has succeeded.
QFuture<IdentityResult> QuelboAnalyticsInstallationIdentity::rotate(QObject *context)
{
    const QString generated = uuidText(uuid_());
    if (!isVersion4UUID(generated))
        return failed(QuelboAnalyticsError::persistenceFailed());
    if (auto w = storage_->write(encodeRecord(generated)); !w)
        return failed(w.error());
    return QuelboFuture::then(vault_.setSecretString(generated, key), context, [this, generated](bool written) -> IdentityResult {
        // Unlike in resolve, a refused write matters here: resolve asks the secret store first and
        // would still find the old identifier there.
        if (!written)
            return std::unexpected(QuelboAnalyticsError::persistenceFailed());
        preferences_.setString(generated, key);
        return generated;
    });
}
