/*
 * Drives the QuelboAnalytics facade through its futures: configuration, sessions, the on/off
 * switch, user adoption, data erasure and identities read from the Secret Service. A call goes
 * from the facade to its event queue and on to a loopback HTTP server, so a test can look at
 * either end: the queue's snapshot, where a 503 reply keeps events pending, or the requests the
 * server received. Launch events are uploaded in the background once configure succeeds, so the
 * erasure tests filter requests by path before counting them. The facade has to be configured on
 * the main thread, and calls made before that are refused, or wait if configuration is already
 * under way.
 */
#include "AnalyticsTestSupport.h"

#include "libs/analytics/QuelboAnalyticsIdentity.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/analytics/QuelboAnalytics.h"
#include "libs/platform/QuelboSecretStore.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {
class QuelboAnalyticsTest : public TempHomeTest, public LoopbackAnalytics {
protected:
    // Reads the names from a queue snapshot, in queue order. Events already acknowledged by the
    // service are gone from it, so a caller needs a route that keeps uploads failing, such as a
    // 503.
    QStringList pendingNames(QuelboAnalytics &lite)
    {
        QStringList names;
        for (const auto &e : awaitFuture(lite.eventQueue()->snapshot()).events)
            names.append(e.eventName);
        return names;
    }
};
}

// Checks which faults validate() reports and, where a row has two, which one it reports first:
// endpoint, then apiKey, then keychainService.
TEST(QuelboAnalyticsConfigurationTest, ValidationOrder)
{
    struct Case { QString endpoint; QString key; QString service; QString error; };
    const QString endpointError = QStringLiteral("endpoint must be an HTTPS service root without userinfo, path, query, or fragment");
    // The order is proved by the rows with two faults. An http endpoint with a blank key yields
    // the endpoint error, and a blank key with a blank service yields the key error. Blank means
    // whitespace too, as " \n" shows, while an upper-case scheme and a lone trailing slash are
    // accepted.
    const QList<Case> cases{
        {QStringLiteral("https://a.example.com"), QStringLiteral("k"), QStringLiteral("s"), {}},
        {QStringLiteral("HTTPS://a.example.com/"), QStringLiteral("k"), QStringLiteral("s"), {}},
        {QStringLiteral("http://a.example.com"), QStringLiteral("k"), QStringLiteral("s"), endpointError},
        {QStringLiteral("https://a.example.com/v1"), QStringLiteral("k"), QStringLiteral("s"), endpointError},
        {QStringLiteral("https://u@a.example.com"), QStringLiteral("k"), QStringLiteral("s"), endpointError},
        {QStringLiteral("https://a.example.com?q=1"), QStringLiteral("k"), QStringLiteral("s"), endpointError},
        {QStringLiteral("https://a.example.com#f"), QStringLiteral("k"), QStringLiteral("s"), endpointError},
        {QStringLiteral("http://a.example.com"), QStringLiteral(" "), QStringLiteral("s"), endpointError},
        {QStringLiteral("https://a.example.com"), QStringLiteral(" \n"), QStringLiteral(" "), QStringLiteral("apiKey cannot be empty")},
        {QStringLiteral("https://a.example.com"), QStringLiteral("k"), QStringLiteral(" "), QStringLiteral("keychainService cannot be empty")},
    };
    for (const auto &c : cases) {
        QuelboAnalyticsConfiguration conf;
        conf.endpoint = QUrl(c.endpoint);
        conf.apiKey = c.key;
        conf.keychainService = c.service;
        auto r = conf.validate();
        // An empty error marks a configuration that must pass.
        if (c.error.isEmpty())
            EXPECT_TRUE(r) << c.endpoint.toStdString();
        else
            EXPECT_EQ(r.error(), QuelboAnalyticsError::invalidConfiguration(c.error)) << c.endpoint.toStdString();
    }
}

TEST_F(QuelboAnalyticsTest, FirstConfigurationRecordsSessionFirstLaunchAndLaunch)
{
    auto lite = make();
    // Before any configure call has begun, track() fails at once instead of holding the event for
    // later; compare the test below where configuration is still running.
    EXPECT_EQ(awaitFuture(lite->track(*QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::screenView()))).error(), QuelboAnalyticsFailure(QuelboAnalyticsError::notConfigured()));
    ASSERT_TRUE(awaitFuture(lite->configure(configuration())));
    EXPECT_EQ(awaitFuture(lite->configure(configuration())).error(), QuelboAnalyticsFailure(QuelboAnalyticsError::alreadyConfigured()));
    // The launch batch goes out at once; wait until the service has it.
    ASSERT_TRUE(eventually([&] { return !server.requests().isEmpty(); }));
    // The first request has to hold all three launch events in one batch. If they were uploaded
    // one by one, the name comparison below would fail.
    const QJsonArray events = QJsonDocument::fromJson(server.requests().first().body).object().value(QStringLiteral("events")).toArray();
    QStringList names;
    for (const auto &e : events)
        names.append(e.toObject().value(QStringLiteral("event_name")).toString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("session_start"), QStringLiteral("first_launch"), QStringLiteral("app_launch")}));
    // The session ID is compared with the one in the uploaded event, so session_start must already
    // carry the session it opens.
    const QString session = uuidText(*lite->currentSessionID());
    EXPECT_EQ(events[0].toObject().value(QStringLiteral("session_id")).toString(), session);
    EXPECT_EQ(events[0].toObject().value(QStringLiteral("platform")).toString(), QStringLiteral("linux"));
    EXPECT_EQ(events[0].toObject().value(QStringLiteral("distribution_channel")).toString(), QStringLiteral("developer_id"));
    // The stored flag is what keeps first_launch from being recorded again on a later run.
    EXPECT_EQ(store->boolValue(QStringLiteral("mivralite.first-launch.v1")), true);
    EXPECT_TRUE(isVersion4UUID(uuidText(*lite->installationID())));
    // No line carries the key.
    EXPECT_TRUE(eventually([&] { return logger->lines().contains(QStringLiteral("info: SDK configured; analytics=enabled")); }));
    // Waiting for the configured line first ensures that the scan covers a log with real content;
    // an empty log would pass without proving anything.
    for (const auto &line : logger->lines())
        EXPECT_FALSE(line.contains(QStringLiteral("key-123")));
}

TEST_F(QuelboAnalyticsTest, AWorkerIsRefusedWithoutWaitingForTheMainThread)
{
    // The main thread does not turn its event loop while the worker asks: a
    // call that hopped to the main thread and waited would never return.
    const QuelboAnalyticsFailure refused(
        QuelboAnalyticsError::invalidConfiguration(QStringLiteral("configure must be called on the main thread")));
    // Both entry points must refuse alike, including the one that waits for the identity.
    for (const bool awaiting : {false, true}) {
        auto lite = make();
        auto future = QtConcurrent::run([&] {
            // result() blocks the worker until the refusal arrives, so the refusal has to be
            // produced without help from the main thread's event loop.
            return (awaiting ? lite->configureAwaitingIdentity(configuration()) : lite->configure(configuration())).result();
        });
        // Sleeping in a loop, rather than waiting with a Qt helper that processes events, keeps
        // the main event loop still. The ten-second deadline turns a call that never returns into
        // a failed assertion.
        QDeadlineTimer guard(10000);
        while (!future.isFinished() && !guard.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(future.isFinished()) << "awaiting=" << awaiting;
        const auto result = future.result();
        ASSERT_FALSE(result) << "awaiting=" << awaiting;
        EXPECT_EQ(result.error(), refused) << "awaiting=" << awaiting;
        EXPECT_FALSE(lite->isConfigured());
    }
}

// Follows one session from launch to background and checks that repeated foreground and background
// notices add no events.
TEST_F(QuelboAnalyticsTest, SessionsEndWithBackgroundAndDuration)
{
    store->setBool(true, QStringLiteral("com.zorvan.mivralite.first-launch.v1")); // legacy flag suppresses first_launch
    scheduler->runImmediately = false;
    // With every upload refused by 503 the events stay in the queue, so the snapshot further down
    // shows the whole sequence. Turning off immediate scheduling keeps retries from running during
    // the test.
    server.route("POST", "/v1/events", TestHttpServer::Response{503});
    auto lite = make();
    ASSERT_TRUE(awaitFuture(lite->configure(configuration())));
    const QString session = uuidText(*lite->currentSessionID());
    ASSERT_TRUE(awaitFuture(lite->notifyAppEnteredForeground())); // one session only
    // The step is 2 + 1/2048 seconds, which a double holds exactly. Times 1000 it gives
    // 2000.48828125 ms, so the property can be compared for equality, and the fraction shows that
    // the event keeps it while the log line prints 2000.
    clock->advance(2.00048828125);
    ASSERT_TRUE(awaitFuture(lite->notifyAppEnteredBackground()));
    ASSERT_TRUE(awaitFuture(lite->notifyAppEnteredBackground())); // nothing more
    // Going to the background closes the session, so there is no current ID until another one
    // starts.
    EXPECT_FALSE(lite->currentSessionID());
    const auto events = awaitFuture(lite->eventQueue()->snapshot()).events;
    QStringList names;
    for (const auto &e : events)
        names.append(e.eventName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("session_start"), QStringLiteral("app_launch"),
                                  QStringLiteral("app_background"), QStringLiteral("session_end")}));
    EXPECT_EQ(events.last().sessionId, session);
    EXPECT_EQ(events.last().properties->value(QStringLiteral("duration_ms")), QuelboAnalyticsPropertyValue::number(2000.48828125));
    EXPECT_TRUE(eventually([&] { return logger->lines().contains(QStringLiteral("debug: Session ended; duration_ms=2000")); }));
}

// Walks one facade through off, on and a change of user, checking after each step which events the
// queue still holds.
TEST_F(QuelboAnalyticsTest, SwitchOffAndAdoptDropPendingEvents)
{
    // The launch events must still be pending when analytics is switched off, otherwise there
    // would be nothing to drop.
    server.route("POST", "/v1/events", TestHttpServer::Response{503});
    auto lite = make();
    ASSERT_TRUE(awaitFuture(lite->configure(configuration())));
    ASSERT_TRUE(awaitFuture(lite->setAnalyticsEnabled(false)));
    EXPECT_TRUE(awaitFuture(lite->eventQueue()->snapshot()).events.isEmpty());
    EXPECT_FALSE(lite->currentSessionID());
    // While analytics is off, a valid event is accepted but not queued: after switching on again
    // below, screen_view is missing from the pending names.
    EXPECT_TRUE(awaitFuture(lite->track(*QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::screenView()))));
    // Validation still runs while analytics is off. The loop inserts keys "0" to "20", which is 21
    // properties, one over the limit.
    EXPECT_EQ(awaitFuture(lite->track(QuelboAnalyticsEventName::screenView(), [] {
        QuelboAnalyticsProperties p;
        for (int i = 0; i < 21; ++i)
            p.insert(QString::number(i), QuelboAnalyticsPropertyValue::boolean(true));
        return p;
    }())).error(), QuelboAnalyticsFailure(QuelboAnalyticsError::invalidProperty(QStringLiteral("At most 20 properties are allowed"))));
    // Switching on opens a new session but is not a launch, so neither app_launch nor first_launch
    // is recorded again.
    ASSERT_TRUE(awaitFuture(lite->setAnalyticsEnabled(true)));
    EXPECT_EQ(pendingNames(*lite), QStringList{QStringLiteral("session_start")});

    const QUuid user = QUuid(QStringLiteral("A3BB189E-8BF9-4888-9912-ACE4E6543002"));
    // The third group, 11d1, starts with the version digit 1, so this is a valid UUID of the wrong
    // version. It must be refused before it can replace the current user.
    EXPECT_EQ(awaitFuture(lite->adoptUserID(QUuid(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8")))).error(),
              QuelboAnalyticsFailure(QuelboAnalyticsError::invalidConfiguration(QStringLiteral("userID must be a UUID v4"))));
    // The value tells whether the user changed: true for a new ID, false when the same one is
    // adopted again.
    ASSERT_EQ(awaitFuture(lite->adoptUserID(user)), true);
    ASSERT_EQ(awaitFuture(lite->adoptUserID(user)), false);
    // Adoption drops the earlier session_start, which belonged to the previous user, and records a
    // new one. The second, unchanged adoption adds nothing, so a single event is left.
    const auto events = awaitFuture(lite->eventQueue()->snapshot()).events;
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].eventName, QStringLiteral("session_start"));
    // The ID was given in upper case; events and the store both hold the lower-case form.
    EXPECT_EQ(events[0].userId, QStringLiteral("a3bb189e-8bf9-4888-9912-ace4e6543002"));
    EXPECT_EQ(store->stringValue(QStringLiteral("c.m.a.u.i")), QStringLiteral("a3bb189e-8bf9-4888-9912-ace4e6543002"));
}

// One removeMyData() call must get past a temporary failure by itself and then give the
// installation a new identity.
TEST_F(QuelboAnalyticsTest, DataErasureRetriesThenRotatesInstallation)
{
    QList<int> statuses{503, 200};
    QMutex lock;
    // Answers are taken from the list one per request, 503 first and then 200, so the list covers
    // exactly the two requests expected. The lock guards it because the handler is called by the
    // server, outside the test's own flow.
    server.route("POST", "/v1/data-erasure", [&](const TestHttpServer::Request &) {
        QMutexLocker l(&lock);
        const int status = statuses.takeFirst();
        // The extra "n" member shows that a receipt may hold fields besides status and still be
        // accepted.
        return TestHttpServer::Response{status, {}, status == 200 ? QByteArray(R"({"status":"deleted","n":1})") : QByteArray()};
    });
    auto lite = make();
    EXPECT_EQ(awaitFuture(lite->removeMyData()).error(), QuelboAnalyticsFailure(QuelboAnalyticsError::notConfigured()));
    ASSERT_TRUE(awaitFuture(lite->configure(configuration())));
    // Both IDs are read before the erasure, since the installation ID changes with it and the
    // request body has to be checked against the old one.
    const auto before = lite->installationID();
    const auto user = lite->currentUserID();
    auto receipt = awaitFuture(lite->removeMyData());
    ASSERT_TRUE(receipt) << describeAnalyticsFailure(receipt.error()).toStdString();
    EXPECT_TRUE(receipt->deleted);
    // Success replaces the installation ID, keeps the user ID and leaves analytics switched off.
    EXPECT_NE(lite->installationID(), before);
    EXPECT_EQ(lite->currentUserID(), user);
    EXPECT_FALSE(lite->analyticsEnabled());
    QList<TestHttpServer::Request> erasures;
    for (const auto &r : server.requests())
        if (r.path == "/v1/data-erasure")
            erasures.append(r);
    ASSERT_EQ(erasures.size(), 2);
    // The body is compared byte for byte, which fixes the member order as well as the values.
    EXPECT_EQ(erasures[0].body, QStringLiteral(R"({"installation_id":"%1","user_id":"%2"})")
                                    .arg(uuidText(*before), uuidText(*user)).toUtf8());
    EXPECT_EQ(erasures[0].headers.value("x-api-key"), QByteArray("key-123"));
}

// Runs several replies through one configured facade, so a failed erasure must also leave it able
// to start another.
TEST_F(QuelboAnalyticsTest, DataErasureRepliesThatEndAtOnce)
{
    struct Case { int status; QByteArray body; QuelboAnalyticsFailure error; };
    // A 200 alone is not enough: the receipt must say "deleted" in lower case, so "Deleted", an
    // empty body and null are all invalid. Among the error statuses, 404 and 302 are final, while
    // 503 is retried until the attempts run out.
    const QList<Case> cases{
        {200, R"({"status":"Deleted"})", QuelboAnalyticsDataErasureError::make(QuelboAnalyticsDataErasureError::Kind::invalidReceipt)},
        {200, "", QuelboAnalyticsDataErasureError::make(QuelboAnalyticsDataErasureError::Kind::invalidReceipt)},
        {200, R"({"status":null})", QuelboAnalyticsDataErasureError::make(QuelboAnalyticsDataErasureError::Kind::invalidReceipt)},
        {404, "", QuelboAnalyticsDataErasureError::rejected(404)},
        {302, "", QuelboAnalyticsDataErasureError::rejected(302)},
        {503, "", QuelboAnalyticsDataErasureError::make(QuelboAnalyticsDataErasureError::Kind::retryExhausted)},
    };
    auto lite = make();
    ASSERT_TRUE(awaitFuture(lite->configure(configuration())));
    for (const auto &c : cases) {
        server.clearRequests();
        server.route("POST", "/v1/data-erasure", TestHttpServer::Response{c.status, {}, c.body});
        auto r = awaitFuture(lite->removeMyData());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error) << c.status;
        // Only erasure requests count: the launch events may be uploaded meanwhile.
        int erasures = 0;
        for (const auto &request : server.requests())
            erasures += request.path == "/v1/data-erasure" ? 1 : 0;
        // For 503 that means the first attempt plus three retries, 4 requests; the other replies
        // end the call after 1.
        EXPECT_EQ(erasures, c.status == 503 ? 4 : 1) << c.status;
    }
    EXPECT_EQ(describeAnalyticsFailure(QuelboAnalyticsDataErasureError::rejected(404)),
              QStringLiteral("The server rejected data erasure (HTTP 404)."));
}

namespace {
// The events the service received, over every upload.
QList<QJsonObject> uploadedEvents(const TestHttpServer &server)
{
    // Events are kept in order of arrival and repeats are not merged, so a caller comparing the
    // list would notice an event sent twice.
    QList<QJsonObject> events;
    for (const auto &r : server.requests()) {
        if (r.path != "/v1/events")
            continue;
        for (const auto &e : QJsonDocument::fromJson(r.body).object().value(QStringLiteral("events")).toArray())
            events.append(e.toObject());
    }
    return events;
}

// A Secret Service name of the test's own (tests share one keyring), with
// the identities it held removed afterwards.
struct OwnSecretService {
    const QString name = QStringLiteral("com.mivra.analytics.test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Waits for each removal to finish, so nothing is left in the shared keyring. A test declares
    // this object before its facade, which therefore is destroyed first.
    ~OwnSecretService()
    {
        for (const auto &account : {QuelboAnalyticsUserIdentity::key, QuelboAnalyticsInstallationIdentity::key})
            awaitFuture(QuelboSecretStore::remove(name, account));
    }
};
} // namespace

// Calls to track() made while configuration is still waiting for the identity must be held, then
// queued in order under that identity.
TEST_F(QuelboAnalyticsTest, AnEventTrackedWhileTheSecretStoreIsReadIsSentOnceWithItsIdentity)
{
    OwnSecretService secrets;
    const QString user = QStringLiteral("0b5c2f7e-3d1a-4e8b-9c6d-2a7f1e4b8c90");
    // Stores a known user first, so the identity found on the uploaded events can be traced to the
    // secret store rather than to a newly generated ID.
    ASSERT_TRUE(awaitFuture(QuelboSecretStore::write(secrets.name, QuelboAnalyticsUserIdentity::key, user.toUtf8())))
        << "needs a Secret Service: run under make test (D-Bus session with gnome-keyring)";
    QuelboAnalyticsConfiguration conf = configuration();
    conf.keychainService = secrets.name;
    auto lite = make(std::make_shared<SecretStoreAnalyticsIdentityVault>());

    auto configuring = lite->configure(conf);
    // The secret store answers through the event loop, which has not turned.
    EXPECT_FALSE(configuring.isFinished());
    EXPECT_FALSE(lite->isConfigured());
    // Nothing between configure() and these checks may process events; otherwise the secret store
    // could answer early and the waiting state would go untested.
    auto tracked = lite->track(*QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::screenView()));
    auto trackedNext = lite->track(*QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::featureUsed()));
    EXPECT_FALSE(tracked.isFinished());

    ASSERT_TRUE(awaitFuture(configuring));
    ASSERT_TRUE(awaitFuture(tracked));
    ASSERT_TRUE(awaitFuture(trackedNext));
    EXPECT_EQ(uuidText(*lite->currentUserID()), user);
    // The event may land just after configuration's own upload went out;
    // asking again sends it instead of waiting for the next periodic upload.
    ASSERT_TRUE(eventually([&] {
        lite->flush();
        const auto s = awaitFuture(lite->eventQueue()->snapshot());
        return s.events.isEmpty() && s.inFlight == 0;
    }));
    QStringList names;
    // The user ID is checked on every uploaded event, including the two tracked before the
    // identity was known.
    for (const auto &e : uploadedEvents(server)) {
        names.append(e.value(QStringLiteral("event_name")).toString());
        EXPECT_EQ(e.value(QStringLiteral("user_id")).toString(), user);
    }
    // Once each, in the order tracked, after what configuration itself records.
    EXPECT_EQ(names, (QStringList{QStringLiteral("session_start"), QStringLiteral("first_launch"), QStringLiteral("app_launch"),
                                  QStringLiteral("screen_view"), QStringLiteral("feature_used")}));
}

// Destroying the facade while configuration waits must finish the futures it handed out, without
// sending anything.
TEST_F(QuelboAnalyticsTest, AFacadeGoneBeforeTheSecretStoreAnswersLeavesNothingOpen)
{
    OwnSecretService secrets;
    QuelboAnalyticsConfiguration conf = configuration();
    conf.keychainService = secrets.name;
    auto lite = make(std::make_shared<SecretStoreAnalyticsIdentityVault>());
    auto configuring = lite->configure(conf);
    auto tracked = lite->track(*QuelboAnalyticsEvent::make(QuelboAnalyticsEventName::screenView()));
    lite.reset();
    // Both end, cancelled, once the answer comes to nobody.
    EXPECT_TRUE(QTest::qWaitFor([&] { return configuring.isFinished() && tracked.isFinished(); }, 30000));
    EXPECT_TRUE(configuring.isCanceled());
    EXPECT_TRUE(tracked.isCanceled());
    // Gives a stray upload time to reach the server before the request list is checked for being
    // empty.
    QTest::qWait(200);
    EXPECT_TRUE(server.requests().isEmpty());
}
