/*
 * Decides whether the time to ask for a review has come, then asks through the store page, a
 * configured callback or the shared prompt. A Show event of the watched view queues appeared(),
 * which calls askForReviewIfNeeded(). That takes its date from the install date source or from the
 * stored first launch, and both routes end in askForReviewBasedOnInstallDate() on the main thread.
 */
#include "QuelboReviewRequest.h"

#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboReviewPrompt.h"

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

// The lock guards the source, which one thread may set while another reads it.
struct SourceHolder {
    QMutex lock;
    ZoReview::InstallDateSource source;
};

SourceHolder &sourceHolder()
{
    // Never freed, so it stays usable while other statics are destroyed at exit.
    static SourceHolder *holder = new SourceHolder;
    return *holder;
}

// Runs `work` on the main thread and gives its result to the caller.
template <typename Work>
auto onMainThread(Work work) -> decltype(work())
{
    // Already on the main thread the work runs directly, since a blocking queued call to one's own
    // thread would deadlock. Without an application there is no thread to hand it to.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return work();
    // The work must return a default-constructible value, not void, which is why
    // openAppStoreForReview() returns a 0 nobody uses.
    decltype(work()) result;
    // The caller waits until the work is done, so the references captured here stay valid.
    QMetaObject::invokeMethod(app, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

ZoReviewConfig::ZoReviewConfig(int days_to_ask, bool use_storekit_for_launch_date, bool use_write_review_web,
                               std::optional<QString> app_store_id, QObject *scene)
    : days_to_ask(days_to_ask),
      use_storekit_for_launch_date(use_storekit_for_launch_date),
      use_write_review_web(use_write_review_web),
      app_store_id(std::move(app_store_id)),
      scene(scene)
{
}

// Stores the moment in UTC with milliseconds: 10:00 at UTC+2 is kept as 08:00 with a trailing Z.
QJsonValue ZoReview::defaultsValue(const QDateTime &date)
{
    return QJsonObject{{QStringLiteral("$date"), date.toUTC().toString(Qt::ISODateWithMs)}};
}

// The reverse of defaultsValue(); anything but an object with a readable "$date" text gives
// nothing.
std::optional<QDateTime> ZoReview::defaultsDate(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonValue text = value.toObject().value(QStringLiteral("$date"));
    if (!text.isString())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::expected<void, ZoError> ZoReview::askForReviewIfNeeded(const std::shared_ptr<ZoReviewConfig> &config)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (config->use_write_review_web || !config->use_storekit_for_launch_date)
        return askForReviewClassic(now, config);
    const auto installDate = getAppInstallDate();
    // A failing source is treated like one without a date: the error is dropped and the stored
    // first launch decides.
    if (!installDate || !*installDate)
        return askForReviewClassic(now, config);
    return askForReviewBasedOnInstallDate(**installDate, config);
}

std::expected<void, ZoError> ZoReview::askForReviewClassic(const QDateTime &date, const std::shared_ptr<ZoReviewConfig> &config)
{
    QuelboUserDefaults &defaults = QuelboUserDefaults::standard();
    // Written only when the key is absent, so later calls keep counting from the first one.
    if (!defaults.contains(kFirstLaunchDate))
        defaults.setValue(kFirstLaunchDate, defaultsValue(date));
    const std::optional<QDateTime> firstLaunch = defaultsDate(defaults.value(kFirstLaunchDate));
    if (!firstLaunch)
        return {}; // another kind of value is there; it is never overwritten
    // Days are added in local time, so the hour stays the same across a clock change. With
    // days_to_ask 3, a first launch on Monday at 10:00 is due on Thursday at 10:00.
    const QDateTime due = firstLaunch->toLocalTime().addDays(config->days_to_ask);
    if (!due.isValid())
        return {};
    return askForReviewBasedOnInstallDate(due, config);
}

std::expected<void, ZoError> ZoReview::askForReviewBasedOnInstallDate(const QDateTime &date,
                                                                      const std::shared_ptr<ZoReviewConfig> &config)
{
    return onMainThread([&]() -> std::expected<void, ZoError> {
        // The date is the earliest moment to ask. Before it the call succeeds without asking, so a
        // missing app_store_id is reported only once the date has passed.
        if (QDateTime::currentDateTime() < date)
            return {};
        if (config->use_write_review_web) {
            if (!config->app_store_id)
                return std::unexpected(ZoGenericError::errorWithMessage(QStringLiteral("missing app_store_id in config")));
            openAppStoreForReview(*config->app_store_id);
            return {};
        }
        if (config->swuiftui_ask_block) {
            // A configured callback takes the place of the shared prompt. It is queued, so it runs
            // from the event loop and not inside this call.
            QMetaObject::invokeMethod(QCoreApplication::instance(), config->swuiftui_ask_block, Qt::QueuedConnection);
            return {};
        }
        ZoReviewPrompt::shared().requestReview();
        return {};
    });
}

std::expected<std::optional<QDateTime>, ZoError> ZoReview::getAppInstallDate()
{
    // The source is copied under the lock and called after its release; a source that itself calls
    // setInstallDateSource() would otherwise deadlock.
    InstallDateSource source;
    {
        QMutexLocker locker(&sourceHolder().lock);
        source = sourceHolder().source;
    }
    if (!source)
        return std::optional<QDateTime>();
    return source();
}

void ZoReview::setInstallDateSource(InstallDateSource source)
{
    QMutexLocker locker(&sourceHolder().lock);
    sourceHolder().source = std::move(source);
}

QString ZoReview::storeHost() { return QStringLiteral("apps.apple.com"); }

void ZoReview::openAppStoreForReview(const QString &appStoreID)
{
    onMainThread([&] {
        // Strict parsing makes the URL invalid when the id holds characters a URL does not allow,
        // and then nothing is opened.
        const QUrl url(QStringLiteral("itms-apps://%1/app/id%2?action=write-review").arg(storeHost(), appStoreID),
                       QUrl::StrictMode);
        if (url.isValid())
            QDesktopServices::openUrl(url);
        return 0;
    });
}

QWidget *zo_requestReviewIfNeeded(QWidget *view, const std::shared_ptr<ZoReviewConfig> &config)
{
    // The view owns the modifier as its parent object and deletes it. Each call adds another one,
    // so a view passed twice is checked twice per Show.
    new ZoReviewRequestModifier(view, config);
    return view;
}

ZoReviewRequestModifier::ZoReviewRequestModifier(QWidget *view, std::shared_ptr<ZoReviewConfig> config)
    : QObject(view), config_(std::move(config))
{
    view->installEventFilter(this);
}

bool ZoReviewRequestModifier::eventFilter(QObject *watched, QEvent *event)
{
    // Queued so that the view finishes handling Show first; the call is dropped if this object is
    // destroyed before it runs.
    if (watched == parent() && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, [this] { appeared(); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void ZoReviewRequestModifier::appeared()
{
    // This replaces any callback already in the config, and everyone sharing that config sees the
    // change.
    config_->swuiftui_ask_block = [] { ZoReviewPrompt::shared().requestReview(); };
    if (const auto asked = ZoReview::askForReviewIfNeeded(config_); !asked)
        ALog().generic_log(QStringLiteral("Error in asking for review: ") + zo_error_description(asked.error()), zolog_level::error);
}
