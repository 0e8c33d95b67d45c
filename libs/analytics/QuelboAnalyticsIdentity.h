#pragma once

#include "QuelboAnalyticsTransport.h"

#include <QFuture>
#include <QMutex>
#include <QUuid>

// True for the canonical 8-4-4-4-12 text of a version-4 UUID, either case.
bool isVersion4UUID(const QString &text);
QString uuidText(const QUuid &uuid); // 36 lower-case characters

// Where identifiers are kept beyond the preferences: a synchronised store
// (none on Linux) and the system's secret store. The secret store answers
// later, through futures fulfilled on the main thread's event loop.
class QuelboAnalyticsIdentityVault {
public:
    virtual ~QuelboAnalyticsIdentityVault() = default;
    virtual bool isCloudAvailable() const = 0;
    virtual std::optional<QString> cloudString(const QString &key) const = 0;
    // True once the synchronised store has caught up, within the time-out.
    virtual QFuture<bool> cloudSynchronization(const QString &key, double timeoutSeconds) = 0;
    virtual QFuture<std::optional<QString>> keychainString(const QString &account) const = 0;
    virtual void setCloudString(const QString &value, const QString &key) = 0;
    virtual QFuture<bool> setSecretString(const QString &value, const QString &account) = 0;
};

// The Secret Service through QtKeychain; no cloud store exists on Linux, so
// identifiers are generated and kept locally. Without a Secret Service a
// write is a successful no-op (nothing is ever stored in the clear).
class SecretStoreAnalyticsIdentityVault : public QuelboAnalyticsIdentityVault {
public:
    explicit SecretStoreAnalyticsIdentityVault(QString keychainService = QStringLiteral("com.mivra.analytics"));
    QString keychainService() const;
    void setSecretService(const QString &service);

    bool isCloudAvailable() const override { return false; }
    std::optional<QString> cloudString(const QString &) const override { return std::nullopt; }
    QFuture<bool> cloudSynchronization(const QString &, double) override;
    QFuture<std::optional<QString>> keychainString(const QString &account) const override;
    void setCloudString(const QString &, const QString &) override {}
    QFuture<bool> setSecretString(const QString &value, const QString &account) override;

private:
    mutable QMutex lock_;
    QString service_;
};

class DisabledAnalyticsIdentityVault : public QuelboAnalyticsIdentityVault {
public:
    bool isCloudAvailable() const override { return false; }
    std::optional<QString> cloudString(const QString &) const override { return std::nullopt; }
    QFuture<bool> cloudSynchronization(const QString &, double) override;
    QFuture<std::optional<QString>> keychainString(const QString &) const override;
    void setCloudString(const QString &, const QString &) override {}
    QFuture<bool> setSecretString(const QString &, const QString &) override;
};

class QuelboAnalyticsIdentityStorage {
public:
    virtual ~QuelboAnalyticsIdentityStorage() = default;
    // std::nullopt inside the result: no such file.
    virtual QuelboAnalyticsResult<std::optional<QByteArray>> read() = 0;
    virtual QuelboAnalyticsResult<void> write(const QByteArray &bytes) = 0;
};

class FileAnalyticsIdentityStorage : public QuelboAnalyticsIdentityStorage {
public:
    static QuelboAnalyticsResult<std::shared_ptr<FileAnalyticsIdentityStorage>> make(const QString &bundleIdentifier);
    explicit FileAnalyticsIdentityStorage(QString filePath) : filePath_(std::move(filePath)) {}
    QString filePath() const { return filePath_; }
    QuelboAnalyticsResult<std::optional<QByteArray>> read() override;
    QuelboAnalyticsResult<void> write(const QByteArray &bytes) override;

private:
    QString filePath_;
};

using QuelboAnalyticsUuidSource = std::function<QUuid()>;

// The identities resolve asynchronously: each step after a secret-store
// answer runs on `context`'s thread, and nothing runs once `context` is
// gone. The object, its preferences and its vault must outlive the futures.
class QuelboAnalyticsUserIdentity {
public:
    static inline const QString key = QStringLiteral("c.m.a.u.i");
    QuelboAnalyticsUserIdentity(QuelboAnalyticsKeyValueStore &preferences, QuelboAnalyticsIdentityVault &vault, QuelboAnalyticsUuidSource uuid)
        : preferences_(preferences), vault_(vault), uuid_(std::move(uuid)) {}

    QFuture<QuelboAnalyticsResult<QString>> resolve(const std::optional<QUuid> &userID, QObject *context);
    QFuture<QuelboAnalyticsResult<QString>> resolveAwaitingCloud(const std::optional<QUuid> &userID, QObject *context);
    // Finished once the secret store has the identifier.
    QFuture<void> persist(const QString &identifier, QObject *context);

private:
    QFuture<std::optional<QString>> localValue(QObject *context) const;
    QFuture<void> writeLocal(const QString &identifier, QObject *context);
    // The identifier once `writing` has stored it.
    QFuture<QuelboAnalyticsResult<QString>> stored(QFuture<void> writing, const QString &identifier, QObject *context);

    QuelboAnalyticsKeyValueStore &preferences_;
    QuelboAnalyticsIdentityVault &vault_;
    QuelboAnalyticsUuidSource uuid_;
};

class QuelboAnalyticsInstallationIdentity {
public:
    static inline const QString key = QStringLiteral("c.m.a.i.i");
    static inline const QString legacyKey = QStringLiteral("com.zorvan.mivralite.installation.v1");
    QuelboAnalyticsInstallationIdentity(QuelboAnalyticsKeyValueStore &preferences, std::shared_ptr<QuelboAnalyticsIdentityStorage> storage,
                              QuelboAnalyticsIdentityVault &vault, QuelboAnalyticsUuidSource uuid)
        : preferences_(preferences), storage_(std::move(storage)), vault_(vault), uuid_(std::move(uuid)) {}

    QFuture<QuelboAnalyticsResult<QString>> resolve(QObject *context);
    QFuture<QuelboAnalyticsResult<QString>> rotate(QObject *context);

    static QByteArray encodeRecord(const QString &installationID);
    static QuelboAnalyticsResult<QString> decodeInstallationRecord(const QByteArray &bytes);

private:
    QuelboAnalyticsKeyValueStore &preferences_;
    std::shared_ptr<QuelboAnalyticsIdentityStorage> storage_;
    QuelboAnalyticsIdentityVault &vault_;
    QuelboAnalyticsUuidSource uuid_;
};
