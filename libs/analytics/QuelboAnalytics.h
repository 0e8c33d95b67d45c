#pragma once

#include "QuelboAnalyticsUploadQueue.h"
#include "QuelboFeedbackClient.h"
#include "QuelboAnalyticsIdentity.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>


struct QuelboAnalyticsConfiguration {
    QUrl endpoint;
    QString apiKey; // never logged
    QuelboAnalyticsEnvironment environment = QuelboAnalyticsEnvironment::production;
    std::optional<QuelboAnalyticsDistributionChannel> distributionChannel;
    QString keychainService;
    QuelboAnalyticsDiagnosticLogProvider diagnosticLogProvider;

    std::expected<void, QuelboAnalyticsError> validate() const;
};

struct QuelboAnalyticsDataErasureReceipt {
    bool deleted = true;
    bool operator==(const QuelboAnalyticsDataErasureReceipt &) const = default;
};

// The library's single entry point: configured once on the main thread, then
// usable from any thread. Operations that talk to the service block; call
// them off the main thread.
class QuelboAnalytics {
public:
    struct Collaborators {
        std::shared_ptr<QuelboAnalyticsClock> clock;
        std::shared_ptr<QuelboAnalyticsTransport> transport;
        std::shared_ptr<QuelboAnalyticsRetryScheduler> scheduler;
        std::shared_ptr<QuelboAnalyticsKeyValueStore> keyValueStore;
        std::function<QUuid()> uuid;
        std::function<QuelboAnalyticsResult<QuelboAnalyticsAppMetadata>()> metadataProvider;
        std::function<QuelboAnalyticsResult<std::shared_ptr<QuelboAnalyticsQueueStorage>>(const QString &)> queueStorageFactory;
        std::function<QuelboAnalyticsResult<std::shared_ptr<QuelboAnalyticsIdentityStorage>>(const QString &)> identityStorageFactory;
        std::shared_ptr<QuelboAnalyticsIdentityVault> identityVault;
        QList<double> feedbackRetryDelays{1, 2, 4};
        std::function<bool()> isAppForeground;
        std::function<QuelboAnalyticsDistributionChannel()> distributionChannelProvider;
    };

    static QuelboAnalytics &shared();
    static QString sdkVersion() { return QStringLiteral("1.5.2"); }
    static Collaborators systemCollaborators();

    explicit QuelboAnalytics(Collaborators collaborators);
    ~QuelboAnalytics();
    QuelboAnalytics(const QuelboAnalytics &) = delete;
    QuelboAnalytics &operator=(const QuelboAnalytics &) = delete;

    QuelboAnalyticsResult<void> configure(const QuelboAnalyticsConfiguration &configuration, const std::optional<QUuid> &userID = std::nullopt);
    QuelboAnalyticsResult<void> configureAwaitingIdentity(const QuelboAnalyticsConfiguration &configuration,
                                                const std::optional<QUuid> &userID = std::nullopt);

    bool analyticsEnabled();
    QuelboAnalyticsResult<void> setAnalyticsEnabled(bool enabled);
    std::optional<QUuid> installationID() const;
    std::optional<QUuid> currentUserID() const;
    std::optional<QUuid> currentSessionID() const;
    QuelboAnalyticsResult<bool> adoptUserID(const QUuid &userID);

    QuelboAnalyticsResult<void> track(const QuelboAnalyticsEvent &event);
    QuelboAnalyticsResult<void> track(const QuelboAnalyticsEventName &name, const QuelboAnalyticsProperties &properties);
    void flush();
    QuelboAnalyticsResult<void> notifyAppEnteredForeground();
    QuelboAnalyticsResult<void> notifyAppEnteredBackground();

    QuelboAnalyticsResult<QuelboAnalyticsDataErasureReceipt> removeMyData();

    bool isConfigured() const;
    bool hasDiagnosticLogProvider() const;
    QuelboAnalyticsResult<QuelboFeedbackSubmission> makeFeedbackSubmission(const QString &text,
                                                                const QList<QuelboFeedbackAttachment> &attachments,
                                                                bool includeDiagnosticLogs,
                                                                const std::optional<QuelboFeedbackContext> &context);
    QuelboAnalyticsResult<QuelboFeedbackReceipt> sendFeedback(const QuelboFeedbackSubmission &submission);
    QuelboAnalyticsResult<QuelboFeedbackReceipt> sendFeedback(const QString &text, const QList<QuelboFeedbackAttachment> &attachments,
                                                   bool includeDiagnosticLogs,
                                                   const std::optional<QuelboFeedbackContext> &context);

    // The queue of this configuration (tests wait on it).
    std::shared_ptr<QuelboAnalyticsUploadQueue> eventQueue() const;

private:
    QuelboAnalyticsResult<void> admit(const QuelboAnalyticsConfiguration &configuration, const std::optional<QUuid> &userID, bool awaiting);
    QuelboAnalyticsResult<void> finish(const QuelboAnalyticsConfiguration &configuration, const QString &userID);
    QuelboAnalyticsResult<void> record(const QuelboAnalyticsEvent &event, const std::optional<QString> &sessionID = std::nullopt);
    QuelboAnalyticsResult<void> startSessionIfNeeded();
    std::shared_ptr<QuelboFeedbackClient> makeClient(const QuelboAnalyticsConfiguration &configuration, const QuelboAnalyticsAppMetadata &metadata,
                                                    const QString &userID, const QString &installationID);
    std::shared_ptr<QuelboFeedbackClient> currentClient() const;
    void installObservers();
    std::optional<bool> readFlag(const QString &key, const QString &legacyKey);

    Collaborators c_;
    mutable QMutex lock_;
    std::optional<QuelboAnalyticsConfiguration> configuration_;
    bool configurationInProgress_ = false;
    std::optional<QuelboAnalyticsAppMetadata> metadata_;
    std::optional<QString> userIDValue_;
    std::optional<QString> installationIDValue_;
    std::shared_ptr<QuelboAnalyticsInstallationIdentity> installationIdentity_;
    std::optional<QString> sessionIDValue_;
    std::optional<double> sessionStartedAt_;
    std::shared_ptr<QuelboAnalyticsUploadQueue> eventQueue_;
    std::shared_ptr<QuelboFeedbackClient> feedbackClient_;
    QList<QMetaObject::Connection> observerTokens_;
    std::shared_ptr<std::atomic<bool>> alive_;
};
