#pragma once

#include "QuelboAnalyticsUploadQueue.h"
#include "QuelboFeedbackClient.h"
#include "QuelboAnalyticsIdentity.h"

#include <QFuture>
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

// The library's single entry point: configured once on the main thread;
// events may be tracked from any thread. Nothing waits: what needs the
// secret store, the event queue or the service answers through a future.
// Configuration resolves the identities from the secret store first; work
// asked for meanwhile waits its turn and runs, in order, once configuration
// has ended. Feedback and data erasure talk to the service from the main
// thread's event loop: call them there.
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

    // Both on the main thread only; a call from elsewhere is refused. The
    // future is finished at once when the configuration is refused, and
    // otherwise once the identities are known and the library is set up.
    QFuture<QuelboAnalyticsResult<void>> configure(const QuelboAnalyticsConfiguration &configuration,
                                                   const std::optional<QUuid> &userID = std::nullopt);
    QFuture<QuelboAnalyticsResult<void>> configureAwaitingIdentity(const QuelboAnalyticsConfiguration &configuration,
                                                                   const std::optional<QUuid> &userID = std::nullopt);

    bool analyticsEnabled();
    QFuture<QuelboAnalyticsResult<void>> setAnalyticsEnabled(bool enabled);
    std::optional<QUuid> installationID() const;
    std::optional<QUuid> currentUserID() const;
    std::optional<QUuid> currentSessionID() const;
    QFuture<QuelboAnalyticsResult<bool>> adoptUserID(const QUuid &userID);

    // Finished once the event is in the queue (and its file).
    QFuture<QuelboAnalyticsResult<void>> track(const QuelboAnalyticsEvent &event);
    QFuture<QuelboAnalyticsResult<void>> track(const QuelboAnalyticsEventName &name, const QuelboAnalyticsProperties &properties);
    void flush();
    QFuture<QuelboAnalyticsResult<void>> notifyAppEnteredForeground();
    QFuture<QuelboAnalyticsResult<void>> notifyAppEnteredBackground();

    QFuture<QuelboAnalyticsResult<QuelboAnalyticsDataErasureReceipt>> removeMyData();

    bool isConfigured() const;
    bool hasDiagnosticLogProvider() const;
    QuelboAnalyticsResult<QuelboFeedbackSubmission> makeFeedbackSubmission(const QString &text,
                                                                const QList<QuelboFeedbackAttachment> &attachments,
                                                                bool includeDiagnosticLogs,
                                                                const std::optional<QuelboFeedbackContext> &context);
    QFuture<QuelboAnalyticsResult<QuelboFeedbackReceipt>> sendFeedback(const QuelboFeedbackSubmission &submission);
    QFuture<QuelboAnalyticsResult<QuelboFeedbackReceipt>> sendFeedback(const QString &text,
                                                                       const QList<QuelboFeedbackAttachment> &attachments,
                                                                       bool includeDiagnosticLogs,
                                                                       const std::optional<QuelboFeedbackContext> &context);

    // The queue of this configuration (tests wait on it).
    std::shared_ptr<QuelboAnalyticsUploadQueue> eventQueue() const;

private:
    QFuture<QuelboAnalyticsResult<void>> admit(const QuelboAnalyticsConfiguration &configuration, const std::optional<QUuid> &userID,
                                               bool awaiting);
    QFuture<QuelboAnalyticsResult<void>> finish(const QuelboAnalyticsConfiguration &configuration, const QString &userID);
    QuelboAnalyticsResult<void> setUp(const QuelboAnalyticsConfiguration &configuration, const QuelboAnalyticsAppMetadata &metadata,
                                      const std::shared_ptr<QuelboAnalyticsQueueStorage> &queueStorage,
                                      const std::shared_ptr<QuelboAnalyticsInstallationIdentity> &installation,
                                      const QString &userID, const QString &installationID);
    // Runs `operation` now, or, while configuration is under way, once it
    // has ended, after what was asked before it.
    template <typename R>
    QFuture<R> afterConfiguration(std::function<QFuture<R>()> operation);
    void runWorkAwaitingConfiguration();
    QFuture<QuelboAnalyticsResult<void>> record(const QuelboAnalyticsEvent &event, const std::optional<QString> &sessionID = std::nullopt);
    QFuture<QuelboAnalyticsResult<void>> startSessionIfNeeded();
    QFuture<QuelboAnalyticsResult<void>> enterForeground();
    QFuture<QuelboAnalyticsResult<void>> enterBackground();
    QFuture<QuelboAnalyticsResult<bool>> adopt(const QString &userID);
    std::shared_ptr<QuelboFeedbackClient> makeClient(const QuelboAnalyticsConfiguration &configuration, const QuelboAnalyticsAppMetadata &metadata,
                                                    const QString &userID, const QString &installationID);
    std::shared_ptr<QuelboFeedbackClient> currentClient() const;
    void installObservers();
    std::optional<bool> readFlag(const QString &key, const QString &legacyKey);

    Collaborators c_;
    // Lives on the main thread; continuations run on it and end with it.
    std::unique_ptr<QObject> context_;
    mutable QMutex lock_;
    std::optional<QuelboAnalyticsConfiguration> configuration_;
    bool configurationInProgress_ = false;
    QList<std::function<void()>> awaitingConfiguration_;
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
