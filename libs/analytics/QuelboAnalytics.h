#pragma once

#include "QuelboAnalyticsUploadQueue.h"
#include "QuelboFeedbackClient.h"
#include "QuelboAnalyticsIdentity.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>

class MivraLog;
class MALog;

struct MivraConfiguration {
    QUrl endpoint;
    QString apiKey; // never logged
    MivraEnvironment environment = MivraEnvironment::production;
    std::optional<MivraDistributionChannel> distributionChannel;
    QString keychainService;
    std::shared_ptr<MALog> logger;
    MivraDiagnosticLogProvider diagnosticLogProvider;

    std::expected<void, MivraError> validate() const;
};

struct MivraDataErasureReceipt {
    bool deleted = true;
    bool operator==(const MivraDataErasureReceipt &) const = default;
};

// The library's single entry point: configured once on the main thread, then
// usable from any thread. Operations that talk to the service block; call
// them off the main thread.
class ZoMivraLite {
public:
    struct Collaborators {
        std::shared_ptr<MivraClock> clock;
        std::shared_ptr<MivraTransport> transport;
        std::shared_ptr<MivraRetryScheduler> scheduler;
        std::shared_ptr<MivraKeyValueStore> keyValueStore;
        std::function<QUuid()> uuid;
        std::function<MivraResult<MivraAppMetadata>()> metadataProvider;
        std::function<MivraResult<std::shared_ptr<MivraQueueStorage>>(const QString &)> queueStorageFactory;
        std::function<MivraResult<std::shared_ptr<MivraIdentityStorage>>(const QString &)> identityStorageFactory;
        std::shared_ptr<MivraIdentityVault> identityVault;
        QList<double> feedbackRetryDelays{1, 2, 4};
        std::function<bool()> isAppForeground;
        std::function<MivraDistributionChannel()> distributionChannelProvider;
    };

    static ZoMivraLite &shared();
    static QString sdkVersion() { return QStringLiteral("1.5.2"); }
    static Collaborators systemCollaborators();

    explicit ZoMivraLite(Collaborators collaborators);
    ~ZoMivraLite();
    ZoMivraLite(const ZoMivraLite &) = delete;
    ZoMivraLite &operator=(const ZoMivraLite &) = delete;

    MivraResult<void> configure(const MivraConfiguration &configuration, const std::optional<QUuid> &userID = std::nullopt);
    MivraResult<void> configureAwaitingIdentity(const MivraConfiguration &configuration,
                                                const std::optional<QUuid> &userID = std::nullopt);

    bool analyticsEnabled();
    MivraResult<void> setAnalyticsEnabled(bool enabled);
    std::optional<QUuid> installationID() const;
    std::optional<QUuid> currentUserID() const;
    std::optional<QUuid> currentSessionID() const;
    MivraResult<bool> adoptUserID(const QUuid &userID);

    MivraResult<void> track(const MivraEvent &event);
    MivraResult<void> track(const MivraEventName &name, const MivraProperties &properties);
    void flush();
    MivraResult<void> notifyAppEnteredForeground();
    MivraResult<void> notifyAppEnteredBackground();

    MivraResult<MivraDataErasureReceipt> removeMyData();

    bool isConfigured() const;
    bool hasDiagnosticLogProvider() const;
    MivraResult<MivraFeedbackSubmission> makeFeedbackSubmission(const QString &text,
                                                                const QList<MivraFeedbackAttachment> &attachments,
                                                                bool includeDiagnosticLogs,
                                                                const std::optional<MivraFeedbackContext> &context);
    MivraResult<MivraFeedbackReceipt> sendFeedback(const MivraFeedbackSubmission &submission);
    MivraResult<MivraFeedbackReceipt> sendFeedback(const QString &text, const QList<MivraFeedbackAttachment> &attachments,
                                                   bool includeDiagnosticLogs,
                                                   const std::optional<MivraFeedbackContext> &context);

    // The queue of this configuration (tests wait on it).
    std::shared_ptr<MivraEventQueue> eventQueue() const;

private:
    MivraResult<void> admit(const MivraConfiguration &configuration, const std::optional<QUuid> &userID, bool awaiting);
    MivraResult<void> finish(const MivraConfiguration &configuration, const QString &userID, std::shared_ptr<MivraLog> log);
    MivraResult<void> record(const MivraEvent &event, const std::optional<QString> &sessionID = std::nullopt);
    MivraResult<void> startSessionIfNeeded();
    std::shared_ptr<MivraFeedbackClient> makeClient(const MivraConfiguration &configuration, const MivraAppMetadata &metadata,
                                                    const QString &userID, const QString &installationID,
                                                    std::shared_ptr<MivraLog> log);
    std::shared_ptr<MivraFeedbackClient> currentClient() const;
    void installObservers();
    std::optional<bool> readFlag(const QString &key, const QString &legacyKey);

    Collaborators c_;
    mutable QMutex lock_;
    std::optional<MivraConfiguration> configuration_;
    bool configurationInProgress_ = false;
    std::shared_ptr<MivraLog> logValue_;
    std::optional<MivraAppMetadata> metadata_;
    std::optional<QString> userIDValue_;
    std::optional<QString> installationIDValue_;
    std::shared_ptr<MivraInstallationIdentity> installationIdentity_;
    std::optional<QString> sessionIDValue_;
    std::optional<double> sessionStartedAt_;
    std::shared_ptr<MivraEventQueue> eventQueue_;
    std::shared_ptr<MivraFeedbackClient> feedbackClient_;
    QList<QMetaObject::Connection> observerTokens_;
    std::shared_ptr<std::atomic<bool>> alive_;
};
