#include "QuelboAnalytics.h"

#include "libs/utilities/QuelboJson.h"
#include "QuelboAnalyticsLogging.h"
#include "QuelboSerialWorker.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QThread>

#include <cmath>

namespace {
const QString kAnalyticsKey = QStringLiteral("mivralite.analytics-enabled.v1");
const QString kAnalyticsLegacyKey = QStringLiteral("com.zorvan.mivralite.analytics-enabled.v1");
const QString kFirstLaunchKey = QStringLiteral("mivralite.first-launch.v1");
const QString kFirstLaunchLegacyKey = QStringLiteral("com.zorvan.mivralite.first-launch.v1");

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

std::optional<QUuid> parsed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QUuid uuid(*text);
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

// The application counts as in the foreground unless it is hidden; the state
// is followed through QGuiApplication's signal when there is one.
std::atomic<bool> gApplicationHidden{false};

}

std::expected<void, QuelboAnalyticsError> QuelboAnalyticsConfiguration::validate() const
{
    const bool endpointOk = endpoint.scheme().toLower() == QLatin1String("https") && !endpoint.host().isEmpty()
        && endpoint.userInfo().isEmpty() && !endpoint.hasQuery() && !endpoint.hasFragment()
        && (endpoint.path().isEmpty() || endpoint.path() == QLatin1String("/"));
    if (!endpointOk)
        return std::unexpected(QuelboAnalyticsError::invalidConfiguration(
            QStringLiteral("endpoint must be an HTTPS service root without userinfo, path, query, or fragment")));
    if (apiKey.trimmed().isEmpty())
        return std::unexpected(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("apiKey cannot be empty")));
    if (keychainService.trimmed().isEmpty())
        return std::unexpected(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("keychainService cannot be empty")));
    return {};
}

QuelboAnalytics::Collaborators QuelboAnalytics::systemCollaborators()
{
    Collaborators c;
    c.clock = std::make_shared<SystemAnalyticsClock>();
    c.transport = std::make_shared<NetworkAnalyticsTransport>();
    c.scheduler = std::make_shared<TimerAnalyticsRetryScheduler>();
    c.keyValueStore = std::make_shared<SettingsStoreAnalyticsStore>(QuelboSettingsStore::standard());
    c.uuid = [] { return QUuid::createUuid(); };
    c.metadataProvider = [] { return QuelboAnalyticsAppMetadata::current(sdkVersion()); };
    c.queueStorageFactory = [](const QString &bundle) -> QuelboAnalyticsResult<std::shared_ptr<QuelboAnalyticsQueueStorage>> {
        auto s = FileAnalyticsQueueStorage::make(bundle);
        if (!s)
            return std::unexpected(s.error());
        return std::shared_ptr<QuelboAnalyticsQueueStorage>(*s);
    };
    c.identityStorageFactory = [](const QString &bundle) -> QuelboAnalyticsResult<std::shared_ptr<QuelboAnalyticsIdentityStorage>> {
        auto s = FileAnalyticsIdentityStorage::make(bundle);
        if (!s)
            return std::unexpected(s.error());
        return std::shared_ptr<QuelboAnalyticsIdentityStorage>(*s);
    };
    c.identityVault = std::make_shared<SecretStoreAnalyticsIdentityVault>();
    c.isAppForeground = [] { return !gApplicationHidden.load(); };
    c.distributionChannelProvider = [] { return receiptDistributionChannel(); };
    return c;
}

QuelboAnalytics &QuelboAnalytics::shared()
{
    static QuelboAnalytics instance(systemCollaborators());
    return instance;
}

QuelboAnalytics::QuelboAnalytics(Collaborators collaborators)
    : c_(std::move(collaborators))
    , alive_(std::make_shared<std::atomic<bool>>(true))
{
}

QuelboAnalytics::~QuelboAnalytics()
{
    alive_->store(false);
    for (const auto &token : observerTokens_)
        QObject::disconnect(token);
    // A reply still out may hold the queue past this point; it must not start
    // another upload while the process is tearing down the thread pool.
    if (eventQueue_)
        eventQueue_->stopSending();
}

bool QuelboAnalytics::isConfigured() const
{
    QMutexLocker locker(&lock_);
    return configuration_.has_value();
}

QuelboAnalyticsResult<void> QuelboAnalytics::configure(const QuelboAnalyticsConfiguration &configuration, const std::optional<QUuid> &userID)
{
    return admit(configuration, userID, false);
}

QuelboAnalyticsResult<void> QuelboAnalytics::configureAwaitingIdentity(const QuelboAnalyticsConfiguration &configuration,
                                                         const std::optional<QUuid> &userID)
{
    // Like configure, on the main thread only: a worker is refused rather
    // than made to wait for the main thread.
    return admit(configuration, userID, true);
}

QuelboAnalyticsResult<void> QuelboAnalytics::admit(const QuelboAnalyticsConfiguration &configuration, const std::optional<QUuid> &userID,
                                     bool awaiting)
{
    if (auto valid = configuration.validate(); !valid) {
        analyticsLogError(QStringLiteral("Configuration rejected: invalid endpoint or key"));
        return std::unexpected(valid.error());
    }
    if (!onMainThread()) {
        analyticsLogError(QStringLiteral("Configuration rejected: main thread required"));
        return std::unexpected(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("configure must be called on the main thread")));
    }
    {
        QMutexLocker locker(&lock_);
        if (configuration_ || configurationInProgress_) {
            locker.unlock();
            analyticsLogError(QStringLiteral("Configuration rejected: already configured or in progress"));
            return std::unexpected(QuelboAnalyticsError::alreadyConfigured());
        }
        configurationInProgress_ = true;
    }
    if (auto vault = std::dynamic_pointer_cast<SecretStoreAnalyticsIdentityVault>(c_.identityVault))
        vault->setSecretService(configuration.keychainService);
    QuelboAnalyticsUserIdentity identity(*c_.keyValueStore, *c_.identityVault, c_.uuid);
    auto user = awaiting ? identity.resolveAwaitingCloud(userID) : identity.resolve(userID);
    QuelboAnalyticsResult<void> finished = user ? finish(configuration, *user) : QuelboAnalyticsResult<void>(std::unexpected(user.error()));
    if (!finished) {
        {
            QMutexLocker locker(&lock_);
            configurationInProgress_ = false;
        }
        analyticsLogError(awaiting ? QStringLiteral("Configuration failed: identity or local initialization unavailable")
                            : QStringLiteral("Configuration failed: local initialization unavailable"));
        return finished;
    }
    return {};
}

std::optional<bool> QuelboAnalytics::readFlag(const QString &key, const QString &legacyKey)
{
    if (auto v = c_.keyValueStore->boolValue(key))
        return v;
    if (auto legacy = c_.keyValueStore->boolValue(legacyKey)) {
        c_.keyValueStore->setBool(*legacy, key);
        return legacy;
    }
    return std::nullopt;
}

bool QuelboAnalytics::analyticsEnabled()
{
    return readFlag(kAnalyticsKey, kAnalyticsLegacyKey).value_or(true);
}

std::shared_ptr<QuelboFeedbackClient> QuelboAnalytics::makeClient(const QuelboAnalyticsConfiguration &configuration,
                                                             const QuelboAnalyticsAppMetadata &metadata, const QString &userID,
                                                             const QString &installationID)
{
    QuelboFeedbackClient::Settings s;
    s.endpoint = configuration.endpoint;
    s.apiKey = configuration.apiKey;
    s.identity = {metadata, userID, installationID, configuration.distributionChannel};
    s.transport = c_.transport;
    s.uuid = c_.uuid;
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    s.sessionID = [this, alive]() -> std::optional<QUuid> {
        auto a = alive.lock();
        if (!a || !a->load())
            return std::nullopt;
        return currentSessionID();
    };
    s.diagnosticLogProvider = configuration.diagnosticLogProvider;
    s.retryDelays = c_.feedbackRetryDelays;
    return std::make_shared<QuelboFeedbackClient>(std::move(s));
}

QuelboAnalyticsResult<void> QuelboAnalytics::finish(const QuelboAnalyticsConfiguration &given, const QString &userID)
{
    QuelboAnalyticsConfiguration configuration = given;
    if (!configuration.distributionChannel)
        configuration.distributionChannel = c_.distributionChannelProvider();
    auto metadata = c_.metadataProvider();
    if (!metadata)
        return std::unexpected(metadata.error());
    auto queueStorage = c_.queueStorageFactory(metadata->bundleID);
    if (!queueStorage)
        return std::unexpected(queueStorage.error());
    auto identityStorage = c_.identityStorageFactory(metadata->bundleID);
    if (!identityStorage)
        return std::unexpected(identityStorage.error());
    const bool enabled = analyticsEnabled();
    auto installation = std::make_shared<QuelboAnalyticsInstallationIdentity>(*c_.keyValueStore, *identityStorage,
                                                                    *c_.identityVault, c_.uuid);
    auto installationID = installation->resolve();
    if (!installationID)
        return std::unexpected(installationID.error());
    analyticsLogDebug(QStringLiteral("Installation identity ready"));

    QuelboAnalyticsUploadQueue::Settings qs;
    qs.endpoint = configuration.endpoint;
    qs.apiKey = configuration.apiKey;
    qs.storage = *queueStorage;
    qs.transport = c_.transport;
    qs.clock = c_.clock;
    qs.scheduler = c_.scheduler;
    qs.enabled = enabled;
    qs.acceptedUserID = userID;
    auto queue = QuelboAnalyticsUploadQueue::make(std::move(qs));
    queue->restore();
    auto client = makeClient(configuration, *metadata, userID, *installationID);
    {
        QMutexLocker locker(&lock_);
        configuration_ = configuration;
        metadata_ = *metadata;
        userIDValue_ = userID;
        installationIDValue_ = *installationID;
        installationIdentity_ = installation;
        eventQueue_ = queue;
        feedbackClient_ = client;
        configurationInProgress_ = false;
    }
    installObservers();
    analyticsLogInfo(QStringLiteral("SDK configured; analytics=") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    if (enabled) {
        if (c_.isAppForeground())
            (void)startSessionIfNeeded();
        if (!readFlag(kFirstLaunchKey, kFirstLaunchLegacyKey).value_or(false)) {
            if (auto event = QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::firstLaunch()); event && record(*event))
                c_.keyValueStore->setBool(true, kFirstLaunchKey);
        }
        if (auto event = QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::appLaunch()))
            (void)record(*event);
        queue->flush();
    } else {
        queue->state().sync([&] { (void)queue->setEnabled(false); });
    }
    return {};
}

void QuelboAnalytics::installObservers()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    auto guarded = [this, alive](std::function<void(QuelboAnalytics *)> fn) {
        return [this, alive, fn] {
            auto a = alive.lock();
            if (a && a->load())
                fn(this);
        };
    };
    auto background = guarded([](QuelboAnalytics *self) { (void)self->notifyAppEnteredBackground(); });
    auto foreground = guarded([](QuelboAnalytics *self) { (void)self->notifyAppEnteredForeground(); });
    auto resigned = guarded([](QuelboAnalytics *self) {
        std::shared_ptr<QuelboAnalyticsUploadQueue> queue = self->eventQueue();
        if (self->analyticsEnabled() && queue)
            queue->sendSoon();
    });
    // Hidden, shown again and no longer active come from the application's
    // state; quitting from aboutToQuit.
    if (auto *gui = qobject_cast<QGuiApplication *>(app)) {
        auto previous = std::make_shared<Qt::ApplicationState>(QGuiApplication::applicationState());
        observerTokens_.append(QObject::connect(gui, &QGuiApplication::applicationStateChanged, gui,
            [=](Qt::ApplicationState state) {
                const Qt::ApplicationState before = std::exchange(*previous, state);
                const bool hidden = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
                const bool wasHidden = before == Qt::ApplicationHidden || before == Qt::ApplicationSuspended;
                gApplicationHidden = hidden;
                if (hidden && !wasHidden)
                    background();
                else if (!hidden && wasHidden)
                    foreground();
                else if (state == Qt::ApplicationInactive)
                    resigned();
            }));
    }
    observerTokens_.append(QObject::connect(app, &QCoreApplication::aboutToQuit, app, background));
}

QuelboAnalyticsResult<void> QuelboAnalytics::setAnalyticsEnabled(bool enabled)
{
    std::shared_ptr<QuelboAnalyticsUploadQueue> queue;
    bool configured = false;
    {
        QMutexLocker locker(&lock_);
        if (!enabled) {
            sessionIDValue_.reset();
            sessionStartedAt_.reset();
        }
        queue = eventQueue_;
        configured = configuration_.has_value();
    }
    if (enabled) {
        if (queue) {
            QuelboAnalyticsResult<void> switched;
            queue->state().sync([&] { switched = queue->setEnabled(true); });
            if (!switched)
                return switched;
        }
        c_.keyValueStore->setBool(true, kAnalyticsKey);
        if (configured) {
            if (c_.isAppForeground())
                if (auto started = startSessionIfNeeded(); !started)
                    return started;
            if (queue)
                queue->flush();
        }
    } else {
        c_.keyValueStore->setBool(false, kAnalyticsKey);
        if (queue) {
            QuelboAnalyticsResult<void> switched;
            queue->state().sync([&] { switched = queue->setEnabled(false); });
            if (!switched)
                return switched;
        }
    }
    analyticsLogInfo(QStringLiteral("Analytics ") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    return {};
}

std::optional<QUuid> QuelboAnalytics::installationID() const
{
    QMutexLocker locker(&lock_);
    return parsed(installationIDValue_);
}

std::optional<QUuid> QuelboAnalytics::currentUserID() const
{
    QMutexLocker locker(&lock_);
    return parsed(userIDValue_);
}

std::optional<QUuid> QuelboAnalytics::currentSessionID() const
{
    QMutexLocker locker(&lock_);
    return parsed(sessionIDValue_);
}

std::shared_ptr<QuelboAnalyticsUploadQueue> QuelboAnalytics::eventQueue() const
{
    QMutexLocker locker(&lock_);
    return eventQueue_;
}

QuelboAnalyticsResult<bool> QuelboAnalytics::adoptUserID(const QUuid &uuid)
{
    const QString newID = uuidText(uuid);
    if (!isVersion4UUID(newID))
        return std::unexpected(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("userID must be a UUID v4")));
    std::optional<QuelboAnalyticsConfiguration> configuration;
    std::optional<QuelboAnalyticsAppMetadata> metadata;
    std::optional<QString> installationID, userID, sessionID;
    std::optional<double> sessionStart;
    std::shared_ptr<QuelboAnalyticsUploadQueue> queue;
    std::shared_ptr<QuelboFeedbackClient> client;
    {
        QMutexLocker locker(&lock_);
        configuration = configuration_;
        metadata = metadata_;
        installationID = installationIDValue_;
        queue = eventQueue_;
        client = feedbackClient_;
        userID = userIDValue_;
        sessionID = sessionIDValue_;
        sessionStart = sessionStartedAt_;
        if (configuration_ && userIDValue_ != newID) {
            eventQueue_.reset();
            feedbackClient_.reset();
            sessionIDValue_.reset();
            sessionStartedAt_.reset();
        }
    }
    if (userID == newID)
        return false;
    QuelboAnalyticsUserIdentity identity(*c_.keyValueStore, *c_.identityVault, c_.uuid);
    if (!configuration || !metadata || !installationID || !queue) {
        identity.persist(newID);
        return true;
    }
    QuelboAnalyticsResult<void> adopted;
    queue->state().sync([&] { adopted = queue->adoptUser(newID); });
    if (!adopted) {
        QMutexLocker locker(&lock_);
        eventQueue_ = queue;
        feedbackClient_ = client;
        sessionIDValue_ = sessionID;
        sessionStartedAt_ = sessionStart;
        return std::unexpected(adopted.error());
    }
    identity.persist(newID);
    {
        QMutexLocker locker(&lock_);
    }
    auto newClient = makeClient(*configuration, *metadata, newID, *installationID);
    {
        QMutexLocker locker(&lock_);
        userIDValue_ = newID;
        sessionIDValue_.reset();
        sessionStartedAt_.reset();
        eventQueue_ = queue;
        feedbackClient_ = newClient;
    }
    if (analyticsEnabled() && c_.isAppForeground()) {
        if (auto started = startSessionIfNeeded(); !started)
            return std::unexpected(started.error());
        queue->flush();
    }
    analyticsLogInfo(QStringLiteral("Authoritative user identity adopted"));
    return true;
}

QuelboAnalyticsResult<void> QuelboAnalytics::record(const QuelboAnalyticsEvent &event, const std::optional<QString> &overridingSession)
{
    std::optional<QuelboAnalyticsConfiguration> configuration;
    std::optional<QuelboAnalyticsAppMetadata> metadata;
    std::optional<QString> userID, installationID, sessionID;
    std::shared_ptr<QuelboAnalyticsUploadQueue> queue;
    {
        QMutexLocker locker(&lock_);
        configuration = configuration_;
        metadata = metadata_;
        userID = userIDValue_;
        installationID = installationIDValue_;
        queue = eventQueue_;
        sessionID = overridingSession ? overridingSession : sessionIDValue_;
    }
    if (!configuration || !metadata || !userID || !installationID || !queue)
        return std::unexpected(QuelboAnalyticsError::notConfigured());
    QuelboAnalyticsEventPayload p;
    p.schemaVersion = 1;
    p.eventId = uuidText(c_.uuid());
    p.eventAt = quelboIsoDateTextWithMilliseconds(c_.clock->now());
    p.bundleId = metadata->bundleID;
    p.eventName = event.name().rawValue();
    p.userId = *userID;
    p.installationId = *installationID;
    p.identifierForVendor = metadata->identifierForVendor;
    p.sessionId = sessionID;
    p.environment = event.environment().value_or(configuration->environment);
    p.distributionChannel = configuration->distributionChannel;
    p.platform = metadata->platform;
    p.appVersion = metadata->appVersion;
    p.buildNumber = metadata->buildNumber;
    p.sdkVersion = metadata->sdkVersion;
    p.deviceFamily = metadata->deviceFamily;
    p.osVersion = metadata->osVersion;
    if (!event.properties().isEmpty())
        p.properties = event.properties();
    return queue->enqueue(p);
}

QuelboAnalyticsResult<void> QuelboAnalytics::track(const QuelboAnalyticsEvent &event)
{
    if (!analyticsEnabled())
        return {};
    return record(event);
}

QuelboAnalyticsResult<void> QuelboAnalytics::track(const QuelboAnalyticsEventName &name, const QuelboAnalyticsProperties &properties)
{
    auto event = QuelboAnalyticsEvent::make(name, std::nullopt, properties);
    if (!event)
        return std::unexpected(event.error());
    return track(*event);
}

void QuelboAnalytics::flush()
{
    if (!analyticsEnabled())
        return;
    if (auto queue = eventQueue())
        queue->flush();
}

QuelboAnalyticsResult<void> QuelboAnalytics::startSessionIfNeeded()
{
    QString session;
    {
        QMutexLocker locker(&lock_);
        if (sessionIDValue_)
            return {};
        session = uuidText(c_.uuid());
        sessionIDValue_ = session;
        sessionStartedAt_ = c_.clock->uptime();
    }
    auto event = QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::sessionStart());
    auto recorded = record(*event, session);
    if (recorded) {
        analyticsLogDebug(QStringLiteral("Session started"));
        return {};
    }
    QMutexLocker locker(&lock_);
    if (sessionIDValue_ == session) {
        sessionIDValue_.reset();
        sessionStartedAt_.reset();
    }
    return recorded;
}

QuelboAnalyticsResult<void> QuelboAnalytics::notifyAppEnteredForeground()
{
    if (!analyticsEnabled())
        return {};
    if (auto started = startSessionIfNeeded(); !started)
        return started;
    if (analyticsEnabled())
        if (auto queue = eventQueue())
            queue->flush();
    return {};
}

QuelboAnalyticsResult<void> QuelboAnalytics::notifyAppEnteredBackground()
{
    if (!analyticsEnabled())
        return {};
    QString session;
    double duration = 0;
    {
        QMutexLocker locker(&lock_);
        if (!sessionIDValue_ || !sessionStartedAt_)
            return {};
        session = *sessionIDValue_;
        duration = std::max(0.0, c_.clock->uptime() - *sessionStartedAt_);
        sessionIDValue_.reset();
        sessionStartedAt_.reset();
    }
    analyticsLogDebug(QStringLiteral("Session ended; duration_ms=%1").arg(qint64(duration * 1000)));
    if (auto r = record(*QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::appBackground()), session); !r)
        return r;
    auto end = QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::sessionEnd(), std::nullopt,
                                {{QStringLiteral("duration_ms"), QuelboAnalyticsPropertyValue::number(duration * 1000)}});
    if (!end)
        return std::unexpected(end.error());
    if (auto r = record(*end, session); !r)
        return r;
    if (analyticsEnabled())
        if (auto queue = eventQueue())
            queue->flush();
    return {};
}

QuelboAnalyticsResult<QuelboAnalyticsDataErasureReceipt> QuelboAnalytics::removeMyData()
{
    std::optional<QuelboAnalyticsConfiguration> configuration;
    std::optional<QuelboAnalyticsAppMetadata> metadata;
    std::optional<QString> userID, installationID;
    std::shared_ptr<QuelboAnalyticsInstallationIdentity> installation;
    {
        QMutexLocker locker(&lock_);
        configuration = configuration_;
        metadata = metadata_;
        userID = userIDValue_;
        installationID = installationIDValue_;
        installation = installationIdentity_;
    }
    if (!configuration || !metadata || !userID || !installationID || !installation)
        return std::unexpected(QuelboAnalyticsError::notConfigured());
    if (auto off = setAnalyticsEnabled(false); !off)
        return std::unexpected(off.error());

    QuelboJson::Writer body;
    body.set("identifier_for_vendor", metadata->identifierForVendor).set("installation_id", *installationID).set("user_id", *userID);
    const QuelboAnalyticsHttpRequest request = serviceRequest(configuration->endpoint, QStringLiteral("v1/data-erasure"),
                                                         configuration->apiKey, QuelboJson::encodeEscapingSolidus(body.object()), 60);

    const QList<double> delays = c_.feedbackRetryDelays;
    for (int attempt = 0;; ++attempt) {
        auto response = c_.transport->send(request);
        bool retryable = !response;
        if (response) {
            const int status = response->statusCode;
            if (status == 200) {
                const auto reply = QuelboJson::parseObject(response->body);
                QString statusText;
                if (reply) {
                    const QJsonObject members = QuelboJson::withRecordKeys(*reply);
                    QuelboJson::Reader reader(members);
                    reader.required("status", statusText);
                    if (!reader.ok())
                        statusText.clear();
                }
                if (statusText != QLatin1String("deleted"))
                    return std::unexpected(QuelboAnalyticsDataErasureError::make(QuelboAnalyticsDataErasureError::Kind::invalidReceipt));
                auto rotated = installation->rotate();
                if (rotated) {
                    auto client = makeClient(*configuration, *metadata, *userID, *rotated);
                    QMutexLocker locker(&lock_);
                    installationIDValue_ = *rotated;
                    feedbackClient_ = client;
                    return QuelboAnalyticsDataErasureReceipt{true};
                }
                if (std::holds_alternative<QuelboAnalyticsError>(rotated.error()))
                    return std::unexpected(rotated.error());
                retryable = true;
            } else if (status == 429 || (status >= 500 && status <= 599)) {
                retryable = true;
            } else {
                return std::unexpected(QuelboAnalyticsDataErasureError::rejected(status));
            }
        }
        Q_ASSERT(retryable);
        if (attempt < delays.size() && delays[attempt] > 0)
            QThread::usleep(qulonglong(delays[attempt] * 1e6));
        if (attempt == delays.size())
            return std::unexpected(QuelboAnalyticsDataErasureError::make(QuelboAnalyticsDataErasureError::Kind::retryExhausted));
    }
}

std::shared_ptr<QuelboFeedbackClient> QuelboAnalytics::currentClient() const
{
    QMutexLocker locker(&lock_);
    return feedbackClient_;
}

bool QuelboAnalytics::hasDiagnosticLogProvider() const
{
    QMutexLocker locker(&lock_);
    return configuration_ && configuration_->diagnosticLogProvider != nullptr;
}

QuelboAnalyticsResult<QuelboFeedbackSubmission> QuelboAnalytics::makeFeedbackSubmission(const QString &text,
                                                                         const QList<QuelboFeedbackAttachment> &attachments,
                                                                         bool includeDiagnosticLogs,
                                                                         const std::optional<QuelboFeedbackContext> &context)
{
    auto client = currentClient();
    if (!client)
        return std::unexpected(QuelboAnalyticsError::notConfigured());
    return client->makeSubmission(text, attachments, includeDiagnosticLogs, context);
}

QuelboAnalyticsResult<QuelboFeedbackReceipt> QuelboAnalytics::sendFeedback(const QuelboFeedbackSubmission &submission)
{
    auto client = currentClient();
    if (!client)
        return std::unexpected(QuelboAnalyticsError::notConfigured());
    return client->send(submission);
}

QuelboAnalyticsResult<QuelboFeedbackReceipt> QuelboAnalytics::sendFeedback(const QString &text,
                                                            const QList<QuelboFeedbackAttachment> &attachments,
                                                            bool includeDiagnosticLogs,
                                                            const std::optional<QuelboFeedbackContext> &context)
{
    auto submission = makeFeedbackSubmission(text, attachments, includeDiagnosticLogs, context);
    if (!submission)
        return std::unexpected(submission.error());
    return sendFeedback(*submission);
}
