/*
 * Serves release documents from a local HTTP server and checks which ones the maintenance client
 * accepts. A test alters a valid document, serves it at the feed path and waits for the
 * asynchronous fetch; any refusal shows up as an empty result, without a reason. The last test
 * needs no server and compares a release with an installed version.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "support/TestHttpServer.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Client = QuelboHelperClient;

const QString feedPath = "/quelbo-helper-releases/channels/stable.json";

QJsonObject validRelease()
{
    return QJsonObject{{"schemaVersion", 1},
                       {"channel", "stable"},
                       {"version", "0.5.1"},
                       {"publishedAt", "2026-12-01T10:00:00Z"},
                       {"downloadURL", "https://127.0.0.1/quelbo-helper-releases/releases/QuelboHelper-0.5.1.dmg"},
                       {"sha256", QString(64, 'a')},
                       {"size", 1048576},
                       {"minimumMacOSVersion", "13.0"}};
}

// Turns the asynchronous fetch into a plain call. Waiting with qWaitFor keeps the event loop
// running, which a blocking wait on the future would not; after 15 seconds it gives up with an
// empty result.
std::optional<QuelboHelperMaintenanceClient::HelperRelease> fetch(const QUrl &feed)
{
    auto future = QuelboHelperMaintenanceClient::latestRelease(feed);
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 15000))
        return std::nullopt;
    return future.result();
}

class HelperReleaseFeedTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // Sets the route anew on each call, so one test can serve several documents in turn.
    std::optional<QuelboHelperMaintenanceClient::HelperRelease> serve(const QByteArray &body, int status = 200)
    {
        server.route("GET", feedPath.toUtf8(), TestHttpServer::Response{status, {{"Content-Type", "application/json"}}, body});
        return fetch(server.url(feedPath));
    }
    std::optional<QuelboHelperMaintenanceClient::HelperRelease> serve(const QJsonObject &document)
    {
        return serve(QJsonDocument(document).toJson());
    }

    TestHttpServer server;
};

TEST_F(HelperReleaseFeedTest, AcceptsAPlausibleRelease)
{
    auto release = serve(validRelease());
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->version, "0.5.1");
    EXPECT_EQ(release->size, 1048576);
    EXPECT_FALSE(release->isMandatory()); // absent means not required
    EXPECT_EQ(release->downloadURL.path(), "/quelbo-helper-releases/releases/QuelboHelper-0.5.1.dmg");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");

    QJsonObject upper = validRelease();
    // 32 upper-case and 32 lower-case digits make the required 64, so both cases of hex letters
    // are accepted.
    upper["sha256"] = QString(32, 'A') + QString(32, 'f');
    upper["mandatory"] = true;
    auto accepted = serve(upper);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_TRUE(accepted->isMandatory());
}

TEST_F(HelperReleaseFeedTest, RefusesImplausibleDocuments)
{
    struct Case {
        const char *why;
        const char *key;
        QJsonValue value; // Undefined removes the key
    };
    // Each row spoils one key of a valid release, so a refusal can be traced to one rule. The "not
    // hex" value is 63 digits plus "g", which has the right length and fails only on its last
    // character. The climbing address begins with the release folder but resolves to /x/a.dmg, so
    // comparing the raw text would not be enough. The size as text holds the right number in the
    // wrong JSON type.
    const Case cases[] = {
        {"beta channel", "channel", "beta"},
        {"schema 2", "schemaVersion", 2},
        {"63 digits", "sha256", QString(63, 'a')},
        {"65 digits", "sha256", QString(65, 'a')},
        {"not hex", "sha256", QString(63, 'a') + "g"},
        {"empty file", "size", 0},
        {"plain http download", "downloadURL", "http://127.0.0.1/quelbo-helper-releases/releases/a.dmg"},
        {"another host", "downloadURL", "https://example.org/quelbo-helper-releases/releases/a.dmg"},
        {"outside the release folder", "downloadURL", "https://127.0.0.1/quelbo-helper-releases/channels/a.dmg"},
        {"climbs out of the folder", "downloadURL", "https://127.0.0.1/quelbo-helper-releases/releases/../../x/a.dmg"},
        {"no minimum system", "minimumMacOSVersion", QJsonValue::Undefined},
        {"no version", "version", QJsonValue::Undefined},
        {"size as text", "size", "1048576"},
    };
    for (const Case &c : cases) {
        QJsonObject document = validRelease();
        if (c.value.isUndefined())
            document.remove(c.key);
        else
            document[c.key] = c.value;
        EXPECT_FALSE(serve(document).has_value()) << c.why;
    }
    EXPECT_FALSE(serve("not json").has_value());
    // The document itself is valid, so only the status can cause the refusal, here and in the next
    // line.
    EXPECT_FALSE(serve(QJsonDocument(validRelease()).toJson(), 304).has_value());
    EXPECT_FALSE(serve(QJsonDocument(validRelease()).toJson(), 404).has_value());
}

TEST_F(HelperReleaseFeedTest, UnreachableOrInsecureFeedGivesNothing)
{
    server.route("GET", feedPath.toUtf8(), TestHttpServer::Response{.dropConnection = true});
    EXPECT_FALSE(fetch(server.url(feedPath)).has_value());

    // Plain http is only for this machine; nothing is even asked.
    QUrl remote("http://example.invalid" + feedPath);
    EXPECT_FALSE(fetch(remote).has_value());
    // The built-in address has to keep to the same https rule, and its path must match the one
    // served in these tests.
    EXPECT_EQ(QuelboHelperMaintenanceClient::stableReleaseFeedURL().scheme(), "https");
    EXPECT_EQ(QuelboHelperMaintenanceClient::stableReleaseFeedURL().path(), feedPath);
}

TEST(HelperRelease, NewerThanInstalled)
{
    // One release serves all rows, with only its version set.
    QuelboHelperMaintenanceClient::HelperRelease release;
    struct Case {
        const char *release;
        std::optional<QString> installed;
        bool newer;
    };
    // A missing or blank installed version counts as older than any release listed. "0.9.0" is not
    // newer than "0.10.0", since 9 is less than 10 as a number although it sorts later as text.
    const Case cases[] = {
        {"0.5.0", std::nullopt, true}, {"0.5.0", QString(" \n"), true}, {"0.5.1", QString("0.5.0"), true},
        {"0.5.0", QString("0.5.0"), false}, {"0.9.0", QString("0.10.0"), false},
    };
    for (const Case &c : cases) {
        release.version = c.release;
        EXPECT_EQ(release.isNewerThanInstalled(c.installed), c.newer) << c.release;
    }
}

} // namespace
