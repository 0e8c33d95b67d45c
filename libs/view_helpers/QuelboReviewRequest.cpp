/*
 * Decides whether a review prompt is due and passes the request on. A trigger on a widget waits
 * for it to be shown, then calls askForReviewIfNeeded(), which takes its date from the install
 * date source or from the first launch date kept in the settings; both ways end in
 * askForReviewBasedOnInstallDate(). Once the date is reached, that opens the store page, runs the
 * configured handler or announces the request on the shared prompt. Work the user sees is posted
 * to the main thread, while a missing store id returns as an error.
 */
#include "QuelboReviewRequest.h"

#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboMainThread.h"
#include "libs/view_helpers/QuelboReviewPrompt.h"
#include "libs/view_helpers/QuelboViewHelpersLogging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QJsonObject>
#include <QMutex>
#include <QThread>
#include <QUrl>
#include <QWidget>

namespace {

const QString kFirstLaunchDate = QStringLiteral("FirstLaunchDate");

struct SourceHolder {
    QMutex lock;
    QuelboReviewRequest::InstallDateSource source;
};

SourceHolder &sourceHolder()
{
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static SourceHolder *holder = new SourceHolder;
    return *holder;
}

} // namespace

QuelboReviewRequestConfig::QuelboReviewRequestConfig(int daysToAsk, bool useInstallDateForLaunchDate, bool useWriteReviewWeb,
                               std::optional<QString> appStoreId, QObject *scene)
    : daysToAsk(daysToAsk),
      useInstallDateForLaunchDate(useInstallDateForLaunchDate),
      useWriteReviewWeb(useWriteReviewWeb),
      appStoreId(std::move(appStoreId)),
      scene(scene)
{
}

QJsonValue QuelboReviewRequest::defaultsValue(const QDateTime &date)
{
    // The wrapping object lets defaultsDate() tell a date from a plain string; UTC keeps the
    // moment the same if the time zone changes.
    return QJsonObject{{QStringLiteral("$date"), date.toUTC().toString(Qt::ISODateWithMs)}};
}

std::optional<QDateTime> QuelboReviewRequest::defaultsDate(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonValue text = value.toObject().value(QStringLiteral("$date"));
    if (!text.isString())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::expected<void, QuelboError> QuelboReviewRequest::askForReviewIfNeeded(const std::shared_ptr<QuelboReviewRequestConfig> &config)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (config->useWriteReviewWeb || !config->useInstallDateForLaunchDate)
        return askForReviewClassic(now, config);
    const auto installDate = getAppInstallDate();
    // A failed lookup and an unknown date both fall back to the first launch date.
    if (!installDate || !*installDate)
        return askForReviewClassic(now, config);
    return askForReviewBasedOnInstallDate(**installDate, config);
}

std::expected<void, QuelboError> QuelboReviewRequest::askForReviewClassic(const QDateTime &date, const std::shared_ptr<QuelboReviewRequestConfig> &config)
{
    QuelboSettingsStore &defaults = QuelboSettingsStore::standard();
    if (!defaults.contains(kFirstLaunchDate))
        defaults.setValue(kFirstLaunchDate, defaultsValue(date));
    const std::optional<QDateTime> firstLaunch = defaultsDate(defaults.value(kFirstLaunchDate));
    if (!firstLaunch)
        return {}; // another kind of value is there; it is never overwritten
    // Local time keeps the hour: a first launch on Monday at 10:00 with 7 days is due the next
    // Monday at 10:00, even across a clock change.
    const QDateTime due = firstLaunch->toLocalTime().addDays(config->daysToAsk);
    if (!due.isValid())
        return {};
    return askForReviewBasedOnInstallDate(due, config);
}

std::expected<void, QuelboError> QuelboReviewRequest::askForReviewBasedOnInstallDate(const QDateTime &date,
                                                                      const std::shared_ptr<QuelboReviewRequestConfig> &config)
{
    // The answer is known here; only what the user sees is the main thread's,
    // and it is queued there without waiting for it.
    if (QDateTime::currentDateTime() < date)
        return {};
    if (config->useWriteReviewWeb) {
        // Checked only once the date is reached, so a missing id goes unreported until then.
        if (!config->appStoreId)
            return std::unexpected(QuelboGenericError::errorWithMessage(QStringLiteral("missing app_store_id in config")));
        openAppStoreForReview(*config->appStoreId);
        return {};
    }
    if (config->askHandler) {
        // The application object lives in the main thread, so the handler runs there later,
        // whichever thread asked.
        QMetaObject::invokeMethod(QCoreApplication::instance(), config->askHandler, Qt::QueuedConnection);
        return {};
    }
    QuelboMainThread::post([] { QuelboReviewPrompt::shared().requestReview(); });
    return {};
}

std::expected<std::optional<QDateTime>, QuelboError> QuelboReviewRequest::getAppInstallDate()
{
    InstallDateSource source;
    {
        QMutexLocker locker(&sourceHolder().lock);
        // Copied under the lock and called after it is released, so a source that calls
        // setInstallDateSource() does not deadlock.
        source = sourceHolder().source;
    }
    if (!source)
        return std::optional<QDateTime>();
    return source();
}

void QuelboReviewRequest::setInstallDateSource(InstallDateSource source)
{
    QMutexLocker locker(&sourceHolder().lock);
    sourceHolder().source = std::move(source);
}

QString QuelboReviewRequest::storeHost() { return QStringLiteral("apps.apple.com"); }

void QuelboReviewRequest::openAppStoreForReview(const QString &appStoreID)
{
    // Strict parsing makes an id with illegal characters produce an invalid URL, which is then not
    // opened.
    const QUrl url(QStringLiteral("itms-apps://%1/app/id%2?action=write-review").arg(storeHost(), appStoreID), QUrl::StrictMode);
    if (url.isValid())
        QuelboMainThread::post([url] { QDesktopServices::openUrl(url); });
}

QWidget *requestReviewIfNeeded(QWidget *view, const std::shared_ptr<QuelboReviewRequestConfig> &config)
{
    new QuelboReviewRequestTrigger(view, config);
    return view;
}

QuelboReviewRequestTrigger::QuelboReviewRequestTrigger(QWidget *view, std::shared_ptr<QuelboReviewRequestConfig> config)
    : QObject(view), config_(std::move(config))
{
    // The widget owns this trigger. If it is already visible, nothing happens until it is next
    // shown.
    view->installEventFilter(this);
}

bool QuelboReviewRequestTrigger::eventFilter(QObject *watched, QEvent *event)
{
    // Queued so that showing finishes first; `this` as context drops the call if the trigger is
    // deleted before.
    if (watched == parent() && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, [this] { appeared(); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void QuelboReviewRequestTrigger::appeared()
{
    // Replaces any handler the caller put into the shared config.
    config_->askHandler = [] { QuelboReviewPrompt::shared().requestReview(); };
    if (const auto asked = QuelboReviewRequest::askForReviewIfNeeded(config_); !asked)
        ALog(quelboViewHelpersLog()).log(QStringLiteral("Error in asking for review: ") + errorDescription(asked.error()), QuelboLogLevel::error);
}
