#pragma once

#include "QuelboAnalyticsErrors.h"
#include "QuelboAnalyticsEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class MivraSerialQueue;
class QuelboUserDefaults;

// Small preference values; an absent value and a stored false stay distinct.
class MivraKeyValueStore {
public:
    virtual ~MivraKeyValueStore() = default;
    virtual std::optional<bool> boolValue(const QString &key) const = 0;
    virtual void setBool(bool value, const QString &key) = 0;
    virtual std::optional<QString> stringValue(const QString &key) const = 0;
    virtual void setString(const QString &value, const QString &key) = 0;
};

// Over the application's user defaults file.
class UserDefaultsMivraStore : public MivraKeyValueStore {
public:
    explicit UserDefaultsMivraStore(QuelboUserDefaults &defaults);
    std::optional<bool> boolValue(const QString &key) const override;
    void setBool(bool value, const QString &key) override;
    std::optional<QString> stringValue(const QString &key) const override;
    void setString(const QString &value, const QString &key) override;

private:
    QuelboUserDefaults &defaults_;
};

// The library's private folder: Application Support/MivraLite/<bundle id>,
// mode 0700; "/" in the bundle identifier becomes "_".
std::expected<QString, MivraFailure> mivraLibraryFolder(const QString &bundleIdentifier);
// Writes a file atomically with mode 0600 inside a 0700 folder.
std::expected<void, MivraFailure> mivraWritePrivateFile(const QString &path, const QByteArray &bytes);

class MivraQueueStorage {
public:
    virtual ~MivraQueueStorage() = default;
    virtual MivraResult<std::optional<QByteArray>> load() = 0;
    virtual MivraResult<void> save(const QByteArray &bytes) = 0;
    virtual MivraResult<void> remove() = 0;
};

class FileMivraQueueStorage : public MivraQueueStorage {
public:
    static constexpr qint64 maximumBytes = 8388608;
    static MivraResult<std::shared_ptr<FileMivraQueueStorage>> make(const QString &bundleIdentifier);
    explicit FileMivraQueueStorage(QString filePath) : filePath_(std::move(filePath)) {}
    QString filePath() const { return filePath_; }
    MivraResult<std::optional<QByteArray>> load() override;
    MivraResult<void> save(const QByteArray &bytes) override;
    MivraResult<void> remove() override;

private:
    QString filePath_;
};

struct MivraHTTPRequest {
    QUrl url;
    QByteArray method = "POST";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutSeconds = 30;
};

// A JSON POST to the service: the path appended to the service root, the
// key in "x-api-key" and nothing else in the headers.
MivraHTTPRequest mivraServiceRequest(const QUrl &endpoint, const QString &path, const QString &apiKey,
                                     const QByteArray &body, int timeoutSeconds);

struct MivraHTTPResponse {
    int statusCode = 0;
    QByteArray body;
};

// One HTTP exchange. Blocking: call it off the main thread. Redirects are
// not followed: a 3xx comes back as its status and body.
class MivraTransport {
public:
    virtual ~MivraTransport() = default;
    virtual MivraResult<MivraHTTPResponse> send(const MivraHTTPRequest &request) = 0;
};

// QNetworkAccessManager on the calling thread, no cookies, no cache, no
// stored credentials.
class NetworkMivraTransport : public MivraTransport {
public:
    MivraResult<MivraHTTPResponse> send(const MivraHTTPRequest &request) override;
};

class MivraRetryScheduler {
public:
    virtual ~MivraRetryScheduler() = default;
    virtual void schedule(double afterSeconds, std::function<void()> work) = 0;
};

// Runs scheduled work once on a background thread of its own.
class TimerMivraRetryScheduler : public MivraRetryScheduler {
public:
    TimerMivraRetryScheduler();
    ~TimerMivraRetryScheduler() override;
    void schedule(double afterSeconds, std::function<void()> work) override;

private:
    std::unique_ptr<MivraSerialQueue> queue_;
};

class MivraClock {
public:
    virtual ~MivraClock() = default;
    virtual QDateTime now() const = 0;
    virtual double uptime() const = 0; // monotonic seconds
};

class SystemMivraClock : public MivraClock {
public:
    QDateTime now() const override;
    double uptime() const override;
};

struct MivraAppMetadata {
    QString bundleID;
    QString platform;
    std::optional<QString> appVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> sdkVersion;
    std::optional<QString> deviceFamily;
    std::optional<QString> osVersion;
    std::optional<QString> identifierForVendor;

    // The running build: its bundle identifier, version and build number, the
    // platform "linux" and the operating system's version.
    static MivraResult<MivraAppMetadata> current(const QString &sdkVersion);
    // The rules of `current` over given values (overlong texts dropped).
    static MivraResult<MivraAppMetadata> make(const QString &bundleID, const std::optional<QString> &appVersion,
                                              const std::optional<QString> &buildNumber, const QString &sdkVersion,
                                              const QString &osVersion);
    bool operator==(const MivraAppMetadata &) const = default;
};

// No store receipt exists on Linux: the channel is unknown unless configured.
MivraDistributionChannel receiptDistributionChannel();
