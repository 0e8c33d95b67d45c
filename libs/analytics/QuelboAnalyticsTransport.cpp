/*
 * Supplies the analytics code with its links to the system: preferences, private files, HTTP,
 * delayed work, clocks and a description of the running app. Failures come back as values in the
 * result types, and a missing file counts as an ordinary answer, not an error. The queue file goes
 * through writePrivateFile, which sets the access rights of both folder and file. An upload is
 * first shaped by serviceRequest and then translated by NetworkAnalyticsTransport into the
 * program's own HTTP request.
 */
#include "QuelboAnalyticsTransport.h"

#include "QuelboSerialWorker.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboHttpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <cmath>
#include <time.h>

#ifndef QUELBO_BUNDLE_IDENTIFIER
// This and the two values below apply only when the build defines none of its own.
#define QUELBO_BUNDLE_IDENTIFIER "com.quelbo.macOS"
#endif
#ifndef QUELBO_APP_VERSION
#define QUELBO_APP_VERSION "1.0.0"
#endif
#ifndef QUELBO_BUILD_NUMBER
#define QUELBO_BUILD_NUMBER "1"
#endif

SettingsStoreAnalyticsStore::SettingsStoreAnalyticsStore(QuelboSettingsStore &defaults)
    : defaults_(defaults)
{
}

// Reads leniently, since the stored value may have another type: the number 1 and the texts "yes",
// "TRUE" and "1" are true, "no" and "0" are false. Absent and null give no value, so a caller can
// tell "never set" from a stored false.
std::optional<bool> SettingsStoreAnalyticsStore::boolValue(const QString &key) const
{
    const QJsonValue v = defaults_.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString()) {
        const QString s = v.toString().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s.toDouble() != 0;
    }
    // Arrays and objects count as a stored false, not as absent.
    return false;
}

void SettingsStoreAnalyticsStore::setBool(bool value, const QString &key) { defaults_.setValue(key, value); }

std::optional<QString> SettingsStoreAnalyticsStore::stringValue(const QString &key) const
{
    const QJsonValue v = defaults_.value(key);
    if (v.isString())
        return v.toString();
    // Numbers are accepted as text, so a stored 12 reads as "12"; booleans, arrays and objects
    // count as absent.
    if (v.isDouble())
        return QString::number(v.toDouble());
    return std::nullopt;
}

void SettingsStoreAnalyticsStore::setString(const QString &value, const QString &key) { defaults_.setValue(key, value); }

std::expected<QString, QuelboAnalyticsFailure> libraryFolder(const QString &bundleIdentifier)
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty())
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    // With its slashes replaced the identifier stays one folder name: "a/b" gives "a_b" and not a
    // folder b inside a.
    QString bundle = bundleIdentifier;
    bundle.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(support).filePath(QStringLiteral("MivraLite/") + bundle);
}

std::expected<void, QuelboAnalyticsFailure> writePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there, so the permissions after it are set
    // again on each write.
    if (!QDir().mkpath(folder))
        return std::unexpected(QuelboAnalyticsSystemError{QStringLiteral("Could not create the folder %1").arg(folder)});
    // The folder holds identifiers: only the owner may enter it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (auto written = QuelboAtomicFile::writeAtomically(path, bytes, {.permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner});
        !written)
        return std::unexpected(QuelboAnalyticsSystemError{written.error()});
    return {};
}

QuelboAnalyticsResult<std::shared_ptr<FileAnalyticsQueueStorage>> FileAnalyticsQueueStorage::make(const QString &bundleIdentifier)
{
    auto folder = libraryFolder(bundleIdentifier);
    if (!folder)
        return std::unexpected(folder.error());
    return std::make_shared<FileAnalyticsQueueStorage>(QDir(*folder).filePath(QStringLiteral("events-v1.json")));
}

// Tells three cases apart: no file is a success holding no value, a readable file gives its bytes,
// and anything else is a failure.
QuelboAnalyticsResult<std::optional<QByteArray>> FileAnalyticsQueueStorage::load()
{
    QFileInfo info(filePath_);
    if (!info.exists())
        return std::optional<QByteArray>();
    // An oversized file is deleted as well as refused, so the next load finds no file instead of
    // failing again. A file of exactly maximumBytes is still read.
    if (info.size() > maximumBytes) {
        QFile::remove(filePath_);
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    }
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QuelboAnalyticsSystemError{file.errorString()});
    return std::optional<QByteArray>(file.readAll());
}

QuelboAnalyticsResult<void> FileAnalyticsQueueStorage::save(const QByteArray &bytes)
{
    // Refused before the disk is touched, so the file saved earlier stays as it was.
    if (bytes.size() > maximumBytes)
        return std::unexpected(QuelboAnalyticsError::persistenceFailed());
    return writePrivateFile(filePath_, bytes);
}

QuelboAnalyticsResult<void> FileAnalyticsQueueStorage::remove()
{
    QFile file(filePath_);
    // A file that is already absent counts as removed, so the call can be repeated.
    if (file.exists() && !file.remove())
        return std::unexpected(QuelboAnalyticsSystemError{file.errorString()});
    return {};
}

QuelboAnalyticsHttpRequest serviceRequest(const QUrl &endpoint, const QString &path, const QString &apiKey,
                                     const QByteArray &body, int timeoutSeconds)
{
    QUrl url = endpoint;
    QString root = url.path();
    // The slash keeps the last part of the root path: "/api" and "/api/" both lead to
    // "/api/v1/events", and an empty path leads to "/v1/events".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    url.setPath(root + path);
    QuelboAnalyticsHttpRequest request;
    request.url = url;
    request.method = "POST";
    request.body = body;
    request.timeoutSeconds = timeoutSeconds;
    request.headers = {{"Content-Type", "application/json"}, {"x-api-key", apiKey.toUtf8()}};
    return request;
}

QFuture<QuelboAnalyticsHttpResult> NetworkAnalyticsTransport::send(const QuelboAnalyticsHttpRequest &request)
{
    QuelboHttpRequest http;
    http.url = request.url;
    http.method = request.method;
    http.headers = request.headers;
    http.body = request.body;
    // Seconds become milliseconds, so 30 is passed on as 30000.
    http.timeoutMs = request.timeoutSeconds * 1000;
    for (const double delay : request.retryDelays)
        http.retry.delaysMs.append(delay > 0 && std::isfinite(delay) ? int(delay * 1000) : 0);
    http.attemptStarted = request.attemptStarted;
    // An HTTP status, error statuses included, is an answer; no status means
    // the exchange itself failed.
    return QuelboFuture::then(QuelboHttpClient::send(http), [](const QuelboHttpClient::Result &result) -> QuelboAnalyticsHttpResult {
        if (!result)
            return std::unexpected(QuelboAnalyticsSystemError{result.error().detail});
        return QuelboAnalyticsHttpResponse{result->status, result->body};
    });
}

TimerAnalyticsRetryScheduler::TimerAnalyticsRetryScheduler()
    : queue_(std::make_unique<QuelboSerialWorker>(QStringLiteral("mivralite.retry")))
{
}

// Defined here because the header only declares QuelboSerialWorker, and unique_ptr needs the
// complete type to delete it.
TimerAnalyticsRetryScheduler::~TimerAnalyticsRetryScheduler() = default;

void TimerAnalyticsRetryScheduler::schedule(double afterSeconds, std::function<void()> work)
{
    queue_->asyncAfter(afterSeconds, std::move(work));
}

QDateTime SystemAnalyticsClock::now() const { return QDateTime::currentDateTimeUtc(); }

// The monotonic clock ignores changes to the wall clock, so differences between two readings are
// valid durations; a single reading is not a date.
double SystemAnalyticsClock::uptime() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Only an empty bundle identifier makes this fail. An optional text that is too long is left out,
// and the rest of the description still stands.
QuelboAnalyticsResult<QuelboAnalyticsAppMetadata> QuelboAnalyticsAppMetadata::make(const QString &bundleID, const std::optional<QString> &appVersion,
                                                     const std::optional<QString> &buildNumber, const QString &sdkVersion,
                                                     const QString &osVersion)
{
    if (bundleID.isEmpty())
        return std::unexpected(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("The host app has no bundle identifier")));
    auto bounded = [](const std::optional<QString> &s) -> std::optional<QString> {
        // Exactly 50 characters are kept; at 51 the whole text is dropped, not cut, so a shortened
        // version number is never reported.
        if (!s || s->size() > 50)
            return std::nullopt;
        return s;
    };
    QuelboAnalyticsAppMetadata m;
    m.bundleID = bundleID;
    m.platform = QStringLiteral("linux");
    m.appVersion = bounded(appVersion);
    m.buildNumber = bounded(buildNumber);
    m.sdkVersion = bounded(sdkVersion);
    m.deviceFamily = QStringLiteral("other");
    m.osVersion = bounded(osVersion);
    return m;
}

namespace {
// The distribution's version as major.minor.patch ("12" gives 12.0.0).
QString operatingSystemVersion()
{
    // Takes the first run of digits found anywhere in the text, with up to two further parts:
    // "22.04" gives 22.04.0. A version text without digits gives 0.0.0.
    const QRegularExpression digits(QStringLiteral("(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto match = digits.match(QSysInfo::productVersion());
    if (!match.hasMatch())
        return QStringLiteral("0.0.0");
    auto part = [&match](int i) { return match.captured(i).isEmpty() ? QStringLiteral("0") : match.captured(i); };
    return part(1) + QLatin1Char('.') + part(2) + QLatin1Char('.') + part(3);
}
}

QuelboAnalyticsResult<QuelboAnalyticsAppMetadata> QuelboAnalyticsAppMetadata::current(const QString &sdkVersion)
{
    // A version set on the application object takes precedence over the one built in.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(QUELBO_APP_VERSION);
    return make(QStringLiteral(QUELBO_BUNDLE_IDENTIFIER), version, QStringLiteral(QUELBO_BUILD_NUMBER), sdkVersion,
                operatingSystemVersion());
}

QuelboAnalyticsDistributionChannel receiptDistributionChannel()
{
    return QuelboAnalyticsDistributionChannel::unknown;
}
