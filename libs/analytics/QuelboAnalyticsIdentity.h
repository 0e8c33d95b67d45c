#pragma once

#include "QuelboAnalyticsTransport.h"

#include <QMutex>
#include <QUuid>

// True for the canonical 8-4-4-4-12 text of a version-4 UUID, either case.
bool isVersion4UUID(const QString &text);
QString uuidText(const QUuid &uuid); // 36 lower-case characters

// Where identifiers are kept beyond the preferences: a synchronised store
// (none on Linux) and the system's secret store.
class QuelboAnalyticsIdentityVault {
public:
    virtual ~QuelboAnalyticsIdentityVault() = default;
    virtual bool isCloudAvailable() const = 0;
    virtual std::optional<QString> cloudString(const QString &key) const = 0;
    virtual bool waitForCloudSynchronization(const QString &key, double timeoutSeconds) = 0;
    virtual std::optional<QString> keychainString(const QString &account) const = 0;
    virtual void setCloudString(const QString &value, const QString &key) = 0;
    virtual bool setSecretString(const QString &value, const QString &account) = 0;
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
    bool waitForCloudSynchronization(const QString &, double) override { return false; }
    std::optional<QString> keychainString(const QString &account) const override;
    void setCloudString(const QString &, const QString &) override {}
    bool setSecretString(const QString &value, const QString &account) override;

private:
    mutable QMutex lock_;
    QString service_;
};

class DisabledAnalyticsIdentityVault : public QuelboAnalyticsIdentityVault {
public:
    bool isCloudAvailable() const override { return false; }
    std::optional<QString> cloudString(const QString &) const override { return std::nullopt; }
    bool waitForCloudSynchronization(const QString &, double) override { return false; }
    std::optional<QString> keychainString(const QString &) const override { return std::nullopt; }
    void setCloudString(const QString &, const QString &) override {}
    bool setSecretString(const QString &, const QString &) override { return true; }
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

class QuelboAnalyticsUserIdentity {
public:
    static inline const QString key = QStringLiteral("c.m.a.u.i");
    QuelboAnalyticsUserIdentity(QuelboAnalyticsKeyValueStore &preferences, QuelboAnalyticsIdentityVault &vault, QuelboAnalyticsUuidSource uuid)
        : preferences_(preferences), vault_(vault), uuid_(std::move(uuid)) {}

    QuelboAnalyticsResult<QString> resolve(const std::optional<QUuid> &userID);
    QuelboAnalyticsResult<QString> resolveAwaitingCloud(const std::optional<QUuid> &userID);
    void persist(const QString &identifier);

private:
    std::optional<QString> localValue() const;
    void writeLocal(const QString &identifier);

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

    QuelboAnalyticsResult<QString> resolve();
    QuelboAnalyticsResult<QString> rotate();

    static QByteArray encodeRecord(const QString &installationID);
    static QuelboAnalyticsResult<QString> decodeInstallationRecord(const QByteArray &bytes);

private:
    QuelboAnalyticsKeyValueStore &preferences_;
    std::shared_ptr<QuelboAnalyticsIdentityStorage> storage_;
    QuelboAnalyticsIdentityVault &vault_;
    QuelboAnalyticsUuidSource uuid_;
};
