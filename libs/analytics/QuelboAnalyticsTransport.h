#pragma once

#include "QuelboAnalyticsErrors.h"
#include "QuelboAnalyticsEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QuelboSerialWorker;
class QuelboSettingsStore;

// Small preference values; an absent value and a stored false stay distinct.
class QuelboAnalyticsKeyValueStore {
public:
    virtual ~QuelboAnalyticsKeyValueStore() = default;
    virtual std::optional<bool> boolValue(const QString &key) const = 0;
    virtual void setBool(bool value, const QString &key) = 0;
    virtual std::optional<QString> stringValue(const QString &key) const = 0;
    virtual void setString(const QString &value, const QString &key) = 0;
};

// Over the application's user defaults file.
class SettingsStoreAnalyticsStore : public QuelboAnalyticsKeyValueStore {
public:
    explicit SettingsStoreAnalyticsStore(QuelboSettingsStore &defaults);
    std::optional<bool> boolValue(const QString &key) const override;
    void setBool(bool value, const QString &key) override;
    std::optional<QString> stringValue(const QString &key) const override;
    void setString(const QString &value, const QString &key) override;

private:
    QuelboSettingsStore &defaults_;
};

// The library's private folder: Application Support/MivraLite/<bundle id>,
// mode 0700; "/" in the bundle identifier becomes "_".
std::expected<QString, QuelboAnalyticsFailure> libraryFolder(const QString &bundleIdentifier);
// Writes a file atomically with mode 0600 inside a 0700 folder.
std::expected<void, QuelboAnalyticsFailure> writePrivateFile(const QString &path, const QByteArray &bytes);

class QuelboAnalyticsQueueStorage {
public:
    virtual ~QuelboAnalyticsQueueStorage() = default;
    virtual QuelboAnalyticsResult<std::optional<QByteArray>> load() = 0;
    virtual QuelboAnalyticsResult<void> save(const QByteArray &bytes) = 0;
    virtual QuelboAnalyticsResult<void> remove() = 0;
};

class FileAnalyticsQueueStorage : public QuelboAnalyticsQueueStorage {
public:
    static constexpr qint64 maximumBytes = 8388608;
    static QuelboAnalyticsResult<std::shared_ptr<FileAnalyticsQueueStorage>> make(const QString &bundleIdentifier);
    explicit FileAnalyticsQueueStorage(QString filePath) : filePath_(std::move(filePath)) {}
    QString filePath() const { return filePath_; }
    QuelboAnalyticsResult<std::optional<QByteArray>> load() override;
    QuelboAnalyticsResult<void> save(const QByteArray &bytes) override;
    QuelboAnalyticsResult<void> remove() override;

private:
    QString filePath_;
};

struct QuelboAnalyticsHttpRequest {
    QUrl url;
    QByteArray method = "POST";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutSeconds = 30;
    // 429 and 5xx answers are tried again after each of these waits in turn
    // (a Retry-After the server gives wins); none by default.
    QList<double> retryDelays;
    // Told the number of each attempt as it goes out, retries included.
    std::function<void(int attempt)> attemptStarted;
};

// A JSON POST to the service: the path appended to the service root, the
// key in "x-api-key" and nothing else in the headers.
QuelboAnalyticsHttpRequest serviceRequest(const QUrl &endpoint, const QString &path, const QString &apiKey,
                                     const QByteArray &body, int timeoutSeconds);

struct QuelboAnalyticsHttpResponse {
    int statusCode = 0;
    QByteArray body;
};

using QuelboAnalyticsHttpResult = QuelboAnalyticsResult<QuelboAnalyticsHttpResponse>;

// One HTTP exchange with its retries. Returns at once; the calling thread
// must turn an event loop, which fulfils the future. Redirects are not
// followed: a 3xx comes back as its status and body.
class QuelboAnalyticsTransport {
public:
    virtual ~QuelboAnalyticsTransport() = default;
    virtual QFuture<QuelboAnalyticsHttpResult> send(const QuelboAnalyticsHttpRequest &request) = 0;
};

// Through the program's HTTP client: its one retry policy, no cookies, no
// cache, no stored credentials.
class NetworkAnalyticsTransport : public QuelboAnalyticsTransport {
public:
    QFuture<QuelboAnalyticsHttpResult> send(const QuelboAnalyticsHttpRequest &request) override;
};

class QuelboAnalyticsRetryScheduler {
public:
    virtual ~QuelboAnalyticsRetryScheduler() = default;
    virtual void schedule(double afterSeconds, std::function<void()> work) = 0;
};

// Runs scheduled work once on a background thread of its own.
class TimerAnalyticsRetryScheduler : public QuelboAnalyticsRetryScheduler {
public:
    TimerAnalyticsRetryScheduler();
    ~TimerAnalyticsRetryScheduler() override;
    void schedule(double afterSeconds, std::function<void()> work) override;

private:
    std::unique_ptr<QuelboSerialWorker> queue_;
};

class QuelboAnalyticsClock {
public:
    virtual ~QuelboAnalyticsClock() = default;
    virtual QDateTime now() const = 0;
    virtual double uptime() const = 0; // monotonic seconds
};

class SystemAnalyticsClock : public QuelboAnalyticsClock {
public:
    QDateTime now() const override;
    double uptime() const override;
};

struct QuelboAnalyticsAppMetadata {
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
    static QuelboAnalyticsResult<QuelboAnalyticsAppMetadata> current(const QString &sdkVersion);
    // The rules of `current` over given values (overlong texts dropped).
    static QuelboAnalyticsResult<QuelboAnalyticsAppMetadata> make(const QString &bundleID, const std::optional<QString> &appVersion,
                                              const std::optional<QString> &buildNumber, const QString &sdkVersion,
                                              const QString &osVersion);
    bool operator==(const QuelboAnalyticsAppMetadata &) const = default;
};

// No store receipt exists on Linux: the channel is unknown unless configured.
QuelboAnalyticsDistributionChannel receiptDistributionChannel();
