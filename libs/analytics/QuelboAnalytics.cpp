/*
 * Runs the analytics facade: it validates a configuration, resolves user and installation
 * identities asynchronously, then publishes the queue and feedback client that later calls use.
 * The path is admit(), finish() and setUp(); work asked for meanwhile waits in a list and runs
 * when the outcome is known. lock_ guards the published state, and longer work runs on copies
 * taken under it. Events go through record() into the serial upload queue, and sessions follow the
 * application's visibility. Switching user or erasing data replaces an id and the feedback client
 * while the configuration stays.
 */
#include "QuelboAnalytics.h"

#include "QuelboAnalyticsDelivery.h"
#include "QuelboAnalyticsFuture.h"
#include "QuelboAnalyticsLogging.h"
#include "QuelboSerialWorker.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboJson.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QThread>

#include <cmath>

namespace {
// Each setting has a current key and an older one; readFlag() tries them in that order and carries
// an old value over.
const QString kAnalyticsKey = QStringLiteral("mivralite.analytics-enabled.v1");
const QString kAnalyticsLegacyKey = QStringLiteral("com.zorvan.mivralite.analytics-enabled.v1");
const QString kFirstLaunchKey = QStringLiteral("mivralite.first-launch.v1");
const QString kFirstLaunchLegacyKey = QStringLiteral("com.zorvan.mivralite.first-launch.v1");

// Without an application object there is no main thread to compare with, so the answer is false
// and admit() refuses.
bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Wraps a failure in a future that is already finished, so callers handle early refusals and late
// errors in the same way.
template <typename T>
QFuture<QuelboAnalyticsResult<T>> refused(const QuelboAnalyticsFailure &failure)
{
    return QuelboAnalyticsFuture::ready(QuelboAnalyticsResult<T>(std::unexpected(failure)));
}

QFuture<QuelboAnalyticsResult<void>> done()
{
    return QuelboAnalyticsFuture::ready(QuelboAnalyticsResult<void>());
}

// QUuid turns malformed text into the null UUID, so unreadable text, the null UUID and a missing
// value all come back as nullopt.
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
    // An empty path and / pass, while /v1 or a query is refused. The scheme is compared without
    // regard to case.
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

// Supplies the production parts that the facade otherwise receives from its creator. The storage
// factories are run in finish(), once the bundle id is known.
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
    // Created on first use, and the language guarantees that concurrent first calls build it once.
    // The constructor moves its context to the application's thread only if the application object
    // exists by then, so that object should come first.
    static QuelboAnalytics instance(systemCollaborators());
    return instance;
}

// alive_ is shared with callbacks that may outlast the facade; they hold it weakly and test it
// before touching this. context_ is the object whose thread the continuations run on.
QuelboAnalytics::QuelboAnalytics(Collaborators collaborators)
    : c_(std::move(collaborators))
    , context_(std::make_unique<QObject>())
    , alive_(std::make_shared<std::atomic<bool>>(true))
{
    // Continuations of the facade's own state run on the main thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        context_->moveToThread(app->thread());
}

QuelboAnalytics::~QuelboAnalytics()
{
    // Cleared before anything else, so a callback that checks it from here on does nothing.
    alive_->store(false);
    for (const auto &token : observerTokens_)
        QObject::disconnect(token);
    // A reply still out may hold the queue past this point; it must not start
    // another upload while the process is ending.
    if (eventQueue_)
        eventQueue_->stopSending();
}

bool QuelboAnalytics::isConfigured() const
{
    QMutexLocker locker(&lock_);
    return configuration_.has_value();
}

QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::configure(const QuelboAnalyticsConfiguration &configuration,
                                                                const std::optional<QUuid> &userID)
{
    return admit(configuration, userID, false);
}

QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::configureAwaitingIdentity(const QuelboAnalyticsConfiguration &configuration,
                                                                                const std::optional<QUuid> &userID)
{
    // Like configure, on the main thread only: a worker is refused rather
    // than made to wait for the main thread.
    return admit(configuration, userID, true);
}

// Checks the configuration and the thread before claiming the in-progress flag, so an early
// refusal leaves the flag alone. From the claim on, runWorkAwaitingConfiguration() is what
// releases it, after success and failure alike. A failed attempt leaves configuration_ empty, so
// configure can be called again.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::admit(const QuelboAnalyticsConfiguration &configuration,
                                                            const std::optional<QUuid> &userID, bool awaiting)
{
    if (auto valid = configuration.validate(); !valid) {
        analyticsLogError(QStringLiteral("Configuration rejected: invalid endpoint or key"));
        return refused<void>(valid.error());
    }
    if (!onMainThread()) {
        analyticsLogError(QStringLiteral("Configuration rejected: main thread required"));
        return refused<void>(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("configure must be called on the main thread")));
    }
    {
        QMutexLocker locker(&lock_);
        if (configuration_ || configurationInProgress_) {
            locker.unlock();
            analyticsLogError(QStringLiteral("Configuration rejected: already configured or in progress"));
            return refused<void>(QuelboAnalyticsError::alreadyConfigured());
        }
        configurationInProgress_ = true;
    }
    // The service name has to be in place before the identity classes below use the vault.
    if (auto vault = std::dynamic_pointer_cast<SecretStoreAnalyticsIdentityVault>(c_.identityVault))
        vault->setSecretService(configuration.keychainService);
    auto identity = std::make_shared<QuelboAnalyticsUserIdentity>(*c_.keyValueStore, *c_.identityVault, c_.uuid);
    QObject *context = context_.get();
    auto user = awaiting ? identity->resolveAwaitingCloud(userID, context) : identity->resolve(userID, context);
    // The closure holds identity so that it outlives the asynchronous resolve; finish() runs only
    // with a resolved user id.
    auto finished = QuelboAnalyticsFuture::chain(user, context, [this, identity, configuration](const QuelboAnalyticsResult<QString> &id) {
        if (!id)
            return refused<void>(id.error());
        return finish(configuration, *id);
    });
    // The waiting work runs on both outcomes. After a failure configuration_ is still empty, so a
    // waiting event is refused by record() as not configured instead of being left pending.
    return QuelboFuture::then(finished, context, [this, awaiting](const QuelboAnalyticsResult<void> &outcome) {
        if (!outcome)
            analyticsLogError(awaiting ? QStringLiteral("Configuration failed: identity or local initialization unavailable")
                                       : QStringLiteral("Configuration failed: local initialization unavailable"));
        runWorkAwaitingConfiguration();
        return outcome;
    });
}

// Drains the list in rounds. The flag drops under the same lock that finds the list empty, so
// afterConfiguration() cannot append a step after the last round, where it would never run.
void QuelboAnalytics::runWorkAwaitingConfiguration()
{
    // Work asked for meanwhile may ask for more; it joins the end of the line.
    for (;;) {
        QList<std::function<void()>> work;
        {
            QMutexLocker locker(&lock_);
            if (awaitingConfiguration_.isEmpty()) {
                configurationInProgress_ = false;
                return;
            }
            work.swap(awaitingConfiguration_);
        }
        // Run outside the lock, because the steps take lock_ themselves and new requests must be
        // able to append.
        for (const auto &step : work)
            step();
    }
}

// Runs the operation at once on the calling thread unless a configuration is in progress; then it
// returns a future that is completed when the queued step has run the operation. With no
// configuration ever started, the operation also runs at once and must cope with missing state.
template <typename R>
QFuture<R> QuelboAnalytics::afterConfiguration(std::function<QFuture<R>()> operation)
{
    {
        QMutexLocker locker(&lock_);
        if (configurationInProgress_) {
            auto promise = std::make_shared<QPromise<R>>();
            promise->start();
            QFuture<R> future = promise->future();
            awaitingConfiguration_.append([this, promise, operation] {
                QuelboAnalyticsFuture::forwardOutcome(operation(), context_.get(), promise);
            });
            return future;
        }
    }
    return operation();
}

// A value under the legacy key is copied to the current key on first read, so later reads stop at
// the first lookup. nullopt means neither key holds a value, which leaves the default to the
// caller.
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

// On unless the stored flag says otherwise. The store is read on each call, so a change counts at
// the next check.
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
    // The session is looked up each time the client asks, not fixed when the client is made. The
    // client is shared and may outlive the facade, hence the weak flag tested before this is used.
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

// Opens the storages for the bundle and resolves the installation id. Nothing is published until
// setUp(), so a failure at any step here leaves the facade unconfigured.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::finish(const QuelboAnalyticsConfiguration &given, const QString &userID)
{
    QuelboAnalyticsConfiguration configuration = given;
    // A channel given by the caller wins; the provider is asked only when there is none.
    if (!configuration.distributionChannel)
        configuration.distributionChannel = c_.distributionChannelProvider();
    auto metadata = c_.metadataProvider();
    if (!metadata)
        return refused<void>(metadata.error());
    auto queueStorage = c_.queueStorageFactory(metadata->bundleID);
    if (!queueStorage)
        return refused<void>(queueStorage.error());
    auto identityStorage = c_.identityStorageFactory(metadata->bundleID);
    if (!identityStorage)
        return refused<void>(identityStorage.error());
    auto installation = std::make_shared<QuelboAnalyticsInstallationIdentity>(*c_.keyValueStore, *identityStorage,
                                                                    *c_.identityVault, c_.uuid);
    return QuelboFuture::then(installation->resolve(context_.get()), context_.get(),
                              [this, configuration, metadata = *metadata, queueStorage = *queueStorage, installation,
                               userID](const QuelboAnalyticsResult<QString> &installationID) -> QuelboAnalyticsResult<void> {
        if (!installationID)
            return std::unexpected(installationID.error());
        analyticsLogDebug(QStringLiteral("Installation identity ready"));
        return setUp(configuration, metadata, queueStorage, installation, userID, *installationID);
    });
}

// Builds the queue and client, publishes them together and records the launch events.
// configurationInProgress_ is still set here, so this calls record() directly: track() would park
// the events behind the work already waiting. Launch events therefore precede those tracked during
// configuration.
QuelboAnalyticsResult<void> QuelboAnalytics::setUp(const QuelboAnalyticsConfiguration &configuration,
                                                   const QuelboAnalyticsAppMetadata &metadata,
                                                   const std::shared_ptr<QuelboAnalyticsQueueStorage> &queueStorage,
                                                   const std::shared_ptr<QuelboAnalyticsInstallationIdentity> &installation,
                                                   const QString &userID, const QString &installationID)
{
    const bool enabled = analyticsEnabled();
    QuelboAnalyticsUploadQueue::Settings qs;
    qs.endpoint = configuration.endpoint;
    qs.apiKey = configuration.apiKey;
    qs.storage = queueStorage;
    qs.transport = c_.transport;
    qs.clock = c_.clock;
    qs.scheduler = c_.scheduler;
    qs.enabled = enabled;
    qs.acceptedUserID = userID;
    auto queue = QuelboAnalyticsUploadQueue::make(std::move(qs));
    // Called before the queue is reachable through eventQueue_, so it comes ahead of the events
    // recorded below.
    queue->restore();
    auto client = makeClient(configuration, metadata, userID, installationID);
    {
        QMutexLocker locker(&lock_);
        configuration_ = configuration;
        metadata_ = metadata;
        userIDValue_ = userID;
        installationIDValue_ = installationID;
        installationIdentity_ = installation;
        eventQueue_ = queue;
        feedbackClient_ = client;
    }
    installObservers();
    analyticsLogInfo(QStringLiteral("SDK configured; analytics=") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    if (enabled) {
        // Each event is handed to the queue here and now, in this order.
        if (c_.isAppForeground())
            (void)startSessionIfNeeded();
        // The first-launch flag is written only after its event succeeded, so a refused event is
        // tried again at the next setup with analytics on.
        if (!readFlag(kFirstLaunchKey, kFirstLaunchLegacyKey).value_or(false)) {
            if (auto event = QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::firstLaunch())) {
                // The queue is serial: this runs once the event has been
                // queued (or refused), before the launch batch goes out.
                queue->state().async([store = c_.keyValueStore, recorded = record(*event)] {
                    // record() has already run when the lambda was built, so its enqueue comes
                    // first. isFinished() is tested before result(), which would otherwise block
                    // the queue's own worker.
                    if (recorded.isFinished() && recorded.resultCount() > 0 && recorded.result())
                        store->setBool(true, kFirstLaunchKey);
                });
            }
        }
        if (auto event = QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::appLaunch()))
            (void)record(*event);
        queue->flush();
    } else {
        queue->state().async([queue] { (void)queue->setEnabled(false); });
    }
    return {};
}

// Connects application state and quitting to the session methods. Without a QGuiApplication only
// the quit hook is installed and gApplicationHidden keeps its initial false, so the application
// counts as in the foreground.
void QuelboAnalytics::installObservers()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    // Wraps a callback so that it does nothing once the destructor has cleared the flag.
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
                // Updated before the callbacks, so isAppForeground answers for the new state while
                // they run.
                gApplicationHidden = hidden;
                // Only a change of visibility starts or ends a session here. Active to Inactive
                // calls resigned(), Inactive to Hidden calls background(), Hidden to Inactive
                // calls foreground() and not resigned(), and Hidden to Suspended calls nothing.
                if (hidden && !wasHidden)
                    background();
                else if (!hidden && wasHidden)
                    foreground();
                else if (state == Qt::ApplicationInactive)
                    resigned();
            }));
    }
    // If the application was hidden before it quits, the session has already ended and
    // enterBackground() returns without a second end event.
    observerTokens_.append(QObject::connect(app, &QCoreApplication::aboutToQuit, app, background));
}

// Stores the choice and brings session and queue into line with it. It also works before
// configuration: the flag is stored and setUp() reads it later.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::setAnalyticsEnabled(bool enabled)
{
    std::shared_ptr<QuelboAnalyticsUploadQueue> queue;
    bool configured = false;
    {
        QMutexLocker locker(&lock_);
        // The session is dropped here without recording its end.
        if (!enabled) {
            sessionIDValue_.reset();
            sessionStartedAt_.reset();
        }
        queue = eventQueue_;
        configured = configuration_.has_value();
    }
    auto logged = [enabled](const QuelboAnalyticsResult<void> &outcome) {
        if (outcome)
            analyticsLogInfo(QStringLiteral("Analytics ") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
        return outcome;
    };
    if (!enabled) {
        // Stored before the queue is switched, so new calls to track() already stop while the
        // queue is still busy.
        c_.keyValueStore->setBool(false, kAnalyticsKey);
        if (!queue)
            return QuelboAnalyticsFuture::ready(logged({}));
        // Pending events go with the switch, on the queue.
        return QuelboFuture::then(queue->state().run([queue] { return queue->setEnabled(false); }), logged);
    }
    // Switching on cannot fail on the queue; it is switched before anything
    // below reaches it.
    if (queue)
        queue->state().async([queue] { (void)queue->setEnabled(true); });
    c_.keyValueStore->setBool(true, kAnalyticsKey);
    if (!configured)
        return QuelboAnalyticsFuture::ready(logged({}));
    QFuture<QuelboAnalyticsResult<void>> started = done();
    if (c_.isAppForeground())
        started = startSessionIfNeeded();
    if (queue)
        queue->flush();
    return QuelboFuture::then(started, logged);
}

// nullopt until setUp() has published the id; afterwards removeMyData() can replace it.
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

// Returns a counted reference, so the queue stays alive for the caller even if adopt() takes it
// out of eventQueue_ meanwhile.
std::shared_ptr<QuelboAnalyticsUploadQueue> QuelboAnalytics::eventQueue() const
{
    QMutexLocker locker(&lock_);
    return eventQueue_;
}

// Yields true when the id changed and false when it was already in use. Other UUID versions are
// refused before any state is touched.
QFuture<QuelboAnalyticsResult<bool>> QuelboAnalytics::adoptUserID(const QUuid &uuid)
{
    const QString newID = uuidText(uuid);
    if (!isVersion4UUID(newID))
        return refused<bool>(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("userID must be a UUID v4")));
    return afterConfiguration<QuelboAnalyticsResult<bool>>([this, newID] { return adopt(newID); });
}

// Switches a configured facade to another user. The queue and client are taken out of service
// first, so events recorded during the switch are refused rather than stamped with the wrong user.
// Success publishes the queue again with the new id and a new client; failure restores what was
// there, session included.
QFuture<QuelboAnalyticsResult<bool>> QuelboAnalytics::adopt(const QString &newID)
{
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
        return QuelboAnalyticsFuture::ready(QuelboAnalyticsResult<bool>(false));
    QObject *context = context_.get();
    auto identity = std::make_shared<QuelboAnalyticsUserIdentity>(*c_.keyValueStore, *c_.identityVault, c_.uuid);
    // Before configuration there is no queue to switch; the id is only stored.
    if (!configuration || !metadata || !installationID || !queue)
        return QuelboFuture::then(identity->persist(newID, context), context, [identity] { return QuelboAnalyticsResult<bool>(true); });
    auto adopted = queue->state().run([queue, newID] { return queue->adoptUser(newID); });
    return QuelboAnalyticsFuture::chain(adopted, context, [=, this](const QuelboAnalyticsResult<void> &switched) {
        if (!switched) {
            QMutexLocker locker(&lock_);
            eventQueue_ = queue;
            feedbackClient_ = client;
            sessionIDValue_ = sessionID;
            sessionStartedAt_ = sessionStart;
            return refused<bool>(switched.error());
        }
        // The write starts only after the queue has accepted the new user, so a failed switch
        // leaves the stored id as it was.
        QFuture<void> persisted = identity->persist(newID, context);
        auto newClient = makeClient(*configuration, *metadata, newID, *installationID);
        {
            QMutexLocker locker(&lock_);
            userIDValue_ = newID;
            sessionIDValue_.reset();
            sessionStartedAt_.reset();
            eventQueue_ = queue;
            feedbackClient_ = newClient;
        }
        QFuture<QuelboAnalyticsResult<void>> started = done();
        if (analyticsEnabled() && c_.isAppForeground()) {
            started = startSessionIfNeeded();
            queue->flush();
        }
        // The result waits for both the stored id and the session start; a failed start is
        // reported although the new user is already in place.
        return QuelboAnalyticsFuture::chain(persisted, context, [identity, started, context] {
            return QuelboFuture::then(started, context, [](const QuelboAnalyticsResult<void> &begun) -> QuelboAnalyticsResult<bool> {
                if (!begun)
                    return std::unexpected(begun.error());
                analyticsLogInfo(QStringLiteral("Authoritative user identity adopted"));
                return true;
            });
        });
    });
}

// Stamps an event with the current ids and hands it to the queue. State is copied under one lock,
// so user, session and queue belong together. It does not read the enabled flag; callers such as
// track() do that first.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::record(const QuelboAnalyticsEvent &event,
                                                             const std::optional<QString> &overridingSession)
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
        // Session events pass their id explicitly, because enterBackground() has cleared the
        // current one by the time it records.
        sessionID = overridingSession ? overridingSession : sessionIDValue_;
    }
    if (!configuration || !metadata || !userID || !installationID || !queue)
        return refused<void>(QuelboAnalyticsError::notConfigured());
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
    // An environment set on the event wins over the configured one.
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

// With analytics off the event is dropped and the call still succeeds. The flag is read now, not
// when a waiting event is finally recorded.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::track(const QuelboAnalyticsEvent &event)
{
    if (!analyticsEnabled())
        return done();
    // An event tracked while the identities are being read is recorded with
    // them once they are known.
    return afterConfiguration<QuelboAnalyticsResult<void>>([this, event] { return record(event); });
}

// The event is built first, so a failure to build it is reported even while analytics is off.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::track(const QuelboAnalyticsEventName &name, const QuelboAnalyticsProperties &properties)
{
    auto event = QuelboAnalyticsEvent::make(name, std::nullopt, properties);
    if (!event)
        return refused<void>(event.error());
    return track(*event);
}

// A flush asked for during configuration waits its turn behind the events tracked before it.
void QuelboAnalytics::flush()
{
    if (!analyticsEnabled())
        return;
    (void)afterConfiguration<void>([this] {
        if (auto queue = eventQueue())
            queue->flush();
        return QtFuture::makeReadyFuture();
    });
}

// Starts a session unless one is running. The id is stored under the lock before the event is
// recorded, so overlapping calls yield one session start. A failed recording takes the id back,
// which lets a later call try again.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::startSessionIfNeeded()
{
    QString session;
    {
        QMutexLocker locker(&lock_);
        if (sessionIDValue_)
            return done();
        session = uuidText(c_.uuid());
        sessionIDValue_ = session;
        sessionStartedAt_ = c_.clock->uptime();
    }
    auto event = QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::sessionStart());
    return QuelboFuture::then(record(*event, session), context_.get(), [this, session](const QuelboAnalyticsResult<void> &recorded) {
        if (recorded) {
            analyticsLogDebug(QStringLiteral("Session started"));
            return recorded;
        }
        QMutexLocker locker(&lock_);
        // If this session was replaced in the meantime, the newer one is left alone.
        if (sessionIDValue_ == session) {
            sessionIDValue_.reset();
            sessionStartedAt_.reset();
        }
        return recorded;
    });
}

QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::notifyAppEnteredForeground()
{
    if (!analyticsEnabled())
        return done();
    return afterConfiguration<QuelboAnalyticsResult<void>>([this] { return enterForeground(); });
}

QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::enterForeground()
{
    auto started = startSessionIfNeeded();
    // The queue takes the flush after the session's start.
    if (analyticsEnabled())
        if (auto queue = eventQueue())
            queue->flush();
    return started;
}

QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::notifyAppEnteredBackground()
{
    if (!analyticsEnabled())
        return done();
    return afterConfiguration<QuelboAnalyticsResult<void>>([this] { return enterBackground(); });
}

// Ends the session and records app background, then session end. Taking the id and start time out
// under the lock means that of two overlapping calls, such as hiding and quitting, one finds
// nothing and returns.
QFuture<QuelboAnalyticsResult<void>> QuelboAnalytics::enterBackground()
{
    QString session;
    double duration = 0;
    {
        QMutexLocker locker(&lock_);
        if (!sessionIDValue_ || !sessionStartedAt_)
            return done();
        session = *sessionIDValue_;
        // Uptime 100.0 at the start and 112.5 now give 12.5 seconds, sent as duration_ms 12500. A
        // negative difference is raised to 0.
        duration = std::max(0.0, c_.clock->uptime() - *sessionStartedAt_);
        sessionIDValue_.reset();
        sessionStartedAt_.reset();
    }
    analyticsLogDebug(QStringLiteral("Session ended; duration_ms=%1").arg(qint64(duration * 1000)));
    auto end = QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::sessionEnd(), std::nullopt,
                                {{QStringLiteral("duration_ms"), QuelboAnalyticsPropertyValue::number(duration * 1000)}});
    if (!end)
        return refused<void>(end.error());
    // Both events reach the queue now, so they are kept even when the
    // application is quitting and its event loop turns no more.
    auto background = record(*QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::appBackground()), session);
    auto ended = record(*end, session);
    if (analyticsEnabled())
        if (auto queue = eventQueue())
            queue->flush();
    // The first failure wins: a refused background event is returned, otherwise the outcome of the
    // session end.
    return QuelboAnalyticsFuture::chain(background, context_.get(), [ended](const QuelboAnalyticsResult<void> &recorded) {
        return recorded ? ended : QuelboAnalyticsFuture::ready(recorded);
    });
}

// Asks the service to erase the data and then moves to a new installation id. Each reply goes to
// the judge, whose empty verdict means try again and whose filled verdict ends the delivery.
// Analytics stays off afterwards, and the user id is unchanged.
QFuture<QuelboAnalyticsResult<QuelboAnalyticsDataErasureReceipt>> QuelboAnalytics::removeMyData()
{
    using Result = QuelboAnalyticsResult<QuelboAnalyticsDataErasureReceipt>;
    using Verdict = std::optional<Result>;
    using Kind = QuelboAnalyticsDataErasureError::Kind;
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
        return refused<QuelboAnalyticsDataErasureReceipt>(QuelboAnalyticsError::notConfigured());

    QuelboJson::Writer body;
    // Built from the ids read above, so a retry after a failed rotation still names the same
    // installation.
    body.set("identifier_for_vendor", metadata->identifierForVendor).set("installation_id", *installationID).set("user_id", *userID);
    QuelboAnalyticsDelivery<Result> delivery;
    delivery.transport = c_.transport;
    delivery.request = serviceRequest(configuration->endpoint, QStringLiteral("v1/data-erasure"), configuration->apiKey,
                                      QuelboJson::encodeEscapingSolidus(body.object()), 60);
    delivery.delays = c_.feedbackRetryDelays;
    QObject *context = context_.get();
    delivery.owner = context;
    delivery.judge = [this, context, configuration, metadata, userID, installation](const QuelboAnalyticsHttpResult &response,
                                                                                     bool last) -> QFuture<Verdict> {
        // On the last attempt a retry becomes retryExhausted, since no further attempt would
        // follow.
        const auto retry = [last] {
            return last ? Verdict(Result(std::unexpected(QuelboAnalyticsDataErasureError::make(Kind::retryExhausted)))) : Verdict();
        };
        if (!response)
            return QuelboAnalyticsFuture::ready(retry());
        const int status = response->statusCode;
        if (status == 429 || (status >= 500 && status <= 599)) // the HTTP client's retries are over
            return QuelboAnalyticsFuture::ready(Verdict(Result(std::unexpected(QuelboAnalyticsDataErasureError::make(Kind::retryExhausted)))));
        if (status != 200)
            return QuelboAnalyticsFuture::ready(Verdict(Result(std::unexpected(QuelboAnalyticsDataErasureError::rejected(status)))));
        const auto reply = QuelboJson::parseObject(response->body);
        QString statusText;
        if (reply) {
            const QJsonObject members = QuelboJson::withRecordKeys(*reply);
            QuelboJson::Reader reader(members);
            reader.required("status", statusText);
            if (!reader.ok())
                statusText.clear();
        }
        // A reply that is no JSON object, lacks status or has another type there leaves the text
        // empty and ends as invalidReceipt, like any word other than deleted.
        if (statusText != QLatin1String("deleted"))
            return QuelboAnalyticsFuture::ready(Verdict(Result(std::unexpected(QuelboAnalyticsDataErasureError::make(Kind::invalidReceipt)))));
        // The id changes only after the service confirmed the deletion, so a refused request keeps
        // the old one.
        return QuelboFuture::then(installation->rotate(context), context,
                                  [this, configuration, metadata, userID, retry](const QuelboAnalyticsResult<QString> &rotated) -> Verdict {
            if (rotated) {
                // Feedback clients carry the installation id in their settings, so a new id needs
                // a new client.
                auto client = makeClient(*configuration, *metadata, *userID, *rotated);
                QMutexLocker locker(&lock_);
                installationIDValue_ = *rotated;
                feedbackClient_ = client;
                return Result(QuelboAnalyticsDataErasureReceipt{true});
            }
            // Errors of this type are final; other rotation failures go back for another attempt,
            // which sends the request again.
            if (std::holds_alternative<QuelboAnalyticsError>(rotated.error()))
                return Result(std::unexpected(rotated.error()));
            return retry();
        });
    };
    // Analytics is switched off first; the request goes once that is done.
    return QuelboAnalyticsFuture::chain(setAnalyticsEnabled(false), context, [delivery](const QuelboAnalyticsResult<void> &off) {
        if (!off)
            return refused<QuelboAnalyticsDataErasureReceipt>(off.error());
        return delivery.start();
    });
}

// Null before configuration and while adopt() is switching users; callers turn that into not
// configured.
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

// Does not wait for a configuration in progress: without a client it fails at once, unlike
// track().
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

// Uses the client current at sending, which after adopt() or removeMyData() is not the one that
// made the submission.
QFuture<QuelboAnalyticsResult<QuelboFeedbackReceipt>> QuelboAnalytics::sendFeedback(const QuelboFeedbackSubmission &submission)
{
    auto client = currentClient();
    if (!client)
        return refused<QuelboFeedbackReceipt>(QuelboAnalyticsError::notConfigured());
    return client->send(submission);
}

QFuture<QuelboAnalyticsResult<QuelboFeedbackReceipt>> QuelboAnalytics::sendFeedback(const QString &text,
                                                                                    const QList<QuelboFeedbackAttachment> &attachments,
                                                                                    bool includeDiagnosticLogs,
                                                                                    const std::optional<QuelboFeedbackContext> &context)
{
    auto submission = makeFeedbackSubmission(text, attachments, includeDiagnosticLogs, context);
    if (!submission)
        return refused<QuelboFeedbackReceipt>(submission.error());
    return sendFeedback(*submission);
}
