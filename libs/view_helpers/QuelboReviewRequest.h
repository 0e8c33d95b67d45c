#pragma once

#include "libs/utilities/QuelboSystemError.h"

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// How and when to ask for a review. Shared between the caller and the view
// that attaches the request, so fields written later are seen by both.
class QuelboReviewRequestConfig {
public:
    explicit QuelboReviewRequestConfig(int daysToAsk = 7, bool useInstallDateForLaunchDate = true, bool useWriteReviewWeb = false,
                            std::optional<QString> appStoreId = std::nullopt, QObject *scene = nullptr);
    virtual ~QuelboReviewRequestConfig() = default;

    int daysToAsk;                   // days after the first launch before asking
    bool useInstallDateForLaunchDate; // take the launch date from the store's purchase record
    bool useWriteReviewWeb;         // open the store's write-a-review page instead of the prompt
    std::optional<QString> appStoreId;
    QPointer<QObject> scene;                 // kept for the host; not consulted here
    std::function<void()> askHandler; // a host's own way to show the prompt
};

// Decides when to ask the user for a review, and asks. The operations may be
// called from any thread; the steps that look at the time, the configuration
// and the desktop run on the main thread (a caller off it waits for them).
class QuelboReviewRequest {
public:
    using InstallDateSource = std::function<std::expected<std::optional<QDateTime>, QuelboError>()>;

    // The entry point: decides and, when due, asks.
    static std::expected<void, QuelboError> askForReviewIfNeeded(const std::shared_ptr<QuelboReviewRequestConfig> &config);
    // Asks once "FirstLaunchDate" (stored as `date` on the first run) plus
    // daysToAsk days has come.
    static std::expected<void, QuelboError> askForReviewClassic(const QDateTime &date, const std::shared_ptr<QuelboReviewRequestConfig> &config);
    // Asks when `date` has been reached.
    static std::expected<void, QuelboError> askForReviewBasedOnInstallDate(const QDateTime &date,
                                                                       const std::shared_ptr<QuelboReviewRequestConfig> &config);
    // The store's date of the first purchase: there is no store here, so no
    // date unless a source was set.
    static std::expected<std::optional<QDateTime>, QuelboError> getAppInstallDate();
    // Opens itms-apps://<store host>/app/id<id>?action=write-review when it forms a valid link.
    static void openAppStoreForReview(const QString &appStoreID);

    // Replaces where the purchase date comes from (a host with a store; tests).
    static void setInstallDateSource(InstallDateSource source);
    static QString storeHost();

    // "FirstLaunchDate" and other dates in the user defaults: {"$date": ISO-8601}.
    static QJsonValue defaultsValue(const QDateTime &date);
    static std::optional<QDateTime> defaultsDate(const QJsonValue &value);
};

// Attaches the review request to `view`: each time it is shown, the request
// runs (with the prompt request as the configuration's ask block); a failure
// is logged. Returns `view`.
QWidget *requestReviewIfNeeded(QWidget *view, const std::shared_ptr<QuelboReviewRequestConfig> &config);

// The attachment made by requestReviewIfNeeded.
class QuelboReviewRequestTrigger : public QObject {
    Q_OBJECT
public:
    QuelboReviewRequestTrigger(QWidget *view, std::shared_ptr<QuelboReviewRequestConfig> config);
    const std::shared_ptr<QuelboReviewRequestConfig> &config() const { return config_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appeared();
    std::shared_ptr<QuelboReviewRequestConfig> config_;
};
