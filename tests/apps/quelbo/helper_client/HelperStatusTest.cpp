/*
 * Checks what the client makes of the Helper's two status replies and of its version. The short
 * status either decodes or is absent, while the technical status reports why it failed and can be
 * tried a second time. The version gate builds on the short status, asking first whether the
 * Helper is connected and then whether its version is high enough, by the numeric order tested at
 * the end.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace {

// Holds every key the technical status needs, plus "extra", which decoding has to ignore.
const char *fullTechnicalStatus = R"({"ok":true,"version":"0.5.1","serviceIdentifier":"com.quelbo.macOS.helper",
    "transport":"unix-socket","processIdentifier":4242,"uptimeSeconds":12,"activeProcessCount":1,
    "queuedCancellationCount":0,"terminalSessionCount":2,"terminalSessionLimit":8,
    "gitCommandChannel":"pipe","outputLimitBytes":8388608,"extra":"ignored"})";

// A probe that goes wrong gives an empty status and no error, so callers see only whether there is
// one.
TEST_F(HelperClientTest, StatusProbeNeverFails)
{
    struct Case {
        qint64 status;
        const char *body;
        bool decodes;
        bool connected;
    };
    // Decoding and being connected are separate: "ok" must be present as a boolean for the reply
    // to decode, and both "ok" and "authenticated" must be true for a connection. Under 401 and
    // 500 a perfectly good body is thrown away.
    const Case cases[] = {
        {200, R"({"ok":true})", true, false}, // authenticated absent: not connected
        {200, R"({"ok":true,"authenticated":true,"version":"0.5.0","mcpEnabled":false,"other":1})", true, true},
        {200, R"({"ok":false,"authenticated":true})", true, false},
        {200, R"({"authenticated":true})", false, false}, // no "ok"
        {200, R"({"ok":"yes"})", false, false},
        {200, "not json", false, false},
        {401, R"({"ok":true,"authenticated":true})", false, false},
        {500, R"({"ok":true,"authenticated":true})", false, false},
    };
    for (const Case &c : cases) {
        fake.route("GET", "/v1/status", FakeHelper::Response{c.status, c.body});
        const auto status = client->status();
        EXPECT_EQ(status.has_value(), c.decodes) << c.body;
        if (status) {
            EXPECT_EQ(status->isConnected(), c.connected) << c.body;
        }
    }
    // Optional keys stay unset when absent, so a missing "authenticated" can be told from a false
    // one.
    const auto onlyOk = QuelboHelperClient::HelperStatus::fromJson(QJsonDocument::fromJson(R"({"ok":true})").object());
    ASSERT_TRUE(onlyOk.has_value());
    EXPECT_FALSE(onlyOk->version.has_value());
    EXPECT_FALSE(onlyOk->authenticated.has_value());

    const auto request = fake.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.body.isEmpty());

    fake.kill();
    EXPECT_FALSE(client->status().has_value());
}

TEST_F(HelperClientTest, TechnicalStatusNeedsEveryKey)
{
    fake.route("GET", "/v1/helper/technical-status", FakeHelper::Response{200, fullTechnicalStatus});
    auto status = client->maintenance().technicalStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->processIdentifier, 4242);
    EXPECT_EQ(status->outputLimitBytes, 8388608);
    EXPECT_EQ(status->transport, "unix-socket");

    const QJsonObject full = QJsonDocument::fromJson(fullTechnicalStatus).object();
    // Removes one key at a time from the full reply, so each required key is shown to be needed by
    // itself. "extra" is skipped because the reply decodes without it.
    for (const QString &key : full.keys()) {
        if (key == "extra")
            continue;
        QJsonObject partial = full;
        partial.remove(key);
        fake.route("GET", "/v1/helper/technical-status",
                   FakeHelper::Response{200, QJsonDocument(partial).toJson(QJsonDocument::Compact)});
        auto missing = client->maintenance().technicalStatus();
        ASSERT_FALSE(missing.has_value()) << qPrintable(key);
        EXPECT_EQ(missing.error().code, Code::decodingFailed) << qPrintable(key);
    }
}

// A 404 means the Helper is too old, which a repeat cannot change, so one request is made. 401 and
// 500 both become unavailable, which is transient, and lead to a second and last request.
TEST_F(HelperClientTest, TechnicalStatusMapsStatusesAndRetriesOnlyTransientFailures)
{
    struct Case {
        qint64 status;
        Code error;
        int attempts;
    };
    for (const Case c : {Case{404, Code::updateRequired, 1}, Case{401, Code::unavailable, 2}, Case{500, Code::unavailable, 2}}) {
        fake.clearRequests();
        fake.route("GET", "/v1/helper/technical-status", FakeHelper::Response{c.status, fullTechnicalStatus});
        EXPECT_EQ(client->maintenance().technicalStatus().error().code, c.error);
        // Forgets the single call above, so that the count below covers the retrying call alone.
        fake.clearRequests();
        QElapsedTimer clock;
        clock.start();
        auto retried = client->maintenance().technicalStatusWithRetry();
        ASSERT_FALSE(retried.has_value());
        EXPECT_EQ(retried.error().code, c.error);
        EXPECT_EQ(fake.requests().size(), c.attempts) << c.status;
        if (c.attempts == 2) {
            // Shows that there is a pause before the second attempt. Only a lower bound is
            // checked, so a slow machine cannot fail it.
            EXPECT_GE(clock.elapsed(), 240);
        }
    }

    // A first attempt that fails transiently is forgotten when the second succeeds.
    fake.clearRequests();
    std::atomic<int> calls{0};
    fake.route("GET", "/v1/helper/technical-status", [&](const FakeHelper::Request &) {
        // The first request loses its connection, which counts as transient, and the second gets
        // the full reply.
        return ++calls == 1 ? FakeHelper::Response{.dropConnection = true} : FakeHelper::Response{200, fullTechnicalStatus};
    });
    auto recovered = client->maintenance().technicalStatusWithRetry();
    ASSERT_TRUE(recovered.has_value()) << qPrintable(recovered.error().errorDescription());
    EXPECT_EQ(calls.load(), 2);
}

TEST_F(HelperClientTest, VersionGate)
{
    struct Case {
        const char *status;
        std::optional<Code> error;
    };
    // Connection is judged before version: "9.0.0" without a true "authenticated" is unavailable,
    // not accepted. For a connected Helper, a missing version or one below "0.5.0" asks for an
    // update. That includes "0.5", which orders before "0.5.0", while "0.10.0" passes because 10
    // is more than 5.
    const Case cases[] = {
        {R"({"ok":true,"authenticated":true,"version":"0.5.0"})", std::nullopt},
        {R"({"ok":true,"authenticated":true,"version":"0.10.0"})", std::nullopt},
        {R"({"ok":true,"authenticated":true,"version":"0.4.9"})", Code::updateRequired},
        {R"({"ok":true,"authenticated":true,"version":"0.5"})", Code::updateRequired},
        {R"({"ok":true,"authenticated":true})", Code::updateRequired},
        {R"({"ok":true,"authenticated":false,"version":"9.0.0"})", Code::unavailable},
        {R"({"ok":true,"version":"9.0.0"})", Code::unavailable},
        {R"({"ok":false,"authenticated":true,"version":"9.0.0"})", Code::unavailable},
    };
    for (const Case &c : cases) {
        fake.route("GET", "/v1/status", FakeHelper::Response{200, c.status});
        const auto gate = client->requireHelperVersion("0.5.0");
        EXPECT_EQ(gate.has_value(), !c.error.has_value()) << c.status;
        // Both are tested because the check above does not stop the test, and either may be empty
        // after a mismatch.
        if (!gate && c.error) {
            EXPECT_EQ(gate.error().code, *c.error) << c.status;
        }
    }
    fake.kill();
    EXPECT_EQ(client->requireHelperVersion("0.5.0").error().code, Code::unavailable);
}

TEST(HelperVersionOrder, ComparesRunsOfDigitsByValue)
{
    struct Case {
        const char *lhs;
        const char *rhs;
        int order;
    };
    // "0.10.0" follows "0.9.9" because 10 and 9 are compared as numbers, and "1.010" equals "1.10"
    // because leading zeros do not count. Other characters go by their own order, and a string
    // that ends first is the smaller, as with "0.5" and "0.5.0".
    const Case cases[] = {
        {"0.10.0", "0.9.9", 1}, {"0.5.0", "0.5.0", 0}, {"0.5", "0.5.0", -1}, {"0.5.1", "0.5.0", 1},
        {"1.010", "1.10", 0},   {"1.2b", "1.2a", 1},   {"", "0", -1},        {"10", "9", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(quelboCompareNumericStrings(c.lhs, c.rhs), c.order) << c.lhs << " vs " << c.rhs;
        // Swapping the sides has to flip the sign, and equal strings stay at 0.
        EXPECT_EQ(quelboCompareNumericStrings(c.rhs, c.lhs), -c.order) << c.rhs << " vs " << c.lhs;
    }
}

} // namespace
