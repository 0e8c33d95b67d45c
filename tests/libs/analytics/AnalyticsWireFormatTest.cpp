/*
 * Pins the JSON form of analytics events. The tests start from one payload holding just the
 * required fields, encode it alone in a batch or with the optional fields added, and compare the
 * bytes exactly. They then read JSON back, both unchanged and with single members altered, to fix
 * what the reader accepts and what it refuses.
 */
#include "libs/analytics/QuelboAnalyticsEventPayload.h"
#include "libs/utilities/QuelboJson.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
// Sets seven fields and leaves the rest at their defaults. The tests compare whole encodings
// against these literals, so changing one here means changing the expected bytes too.
QuelboAnalyticsEventPayload minimalPayload()
{
    QuelboAnalyticsEventPayload p;
    p.eventId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    p.eventAt = QStringLiteral("2024-05-01T12:34:56.789Z");
    p.bundleId = QStringLiteral("com.quelbo.macOS");
    p.eventName = QStringLiteral("app_launch");
    p.userId = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    p.installationId = QStringLiteral("16fd2706-8baf-433b-82eb-8c7fada847da");
    p.platform = QStringLiteral("linux");
    return p;
}
}

TEST(QuelboAnalyticsWireFormat, MinimalPayloadHasNineSortedMembers)
{
    // Dereferencing takes it for granted that encoding succeeds, which a payload with valid fields
    // and no properties should do.
    const QByteArray encoded = *QuelboAnalyticsEventBatch{{minimalPayload()}}.encoded();
    // Nine members come out of seven assignments: environment and schema_version are filled from
    // defaults, and unset optional fields are left out rather than written as null.
    EXPECT_EQ(encoded,
              QByteArray(R"({"events":[{"bundle_id":"com.quelbo.macOS","environment":"production","event_at":"2024-05-01T12:34:56.789Z",)"
                         R"("event_id":"0f8fad5b-d9cb-469f-a165-70867728950e","event_name":"app_launch",)"
                         R"("installation_id":"16fd2706-8baf-433b-82eb-8c7fada847da","platform":"linux","schema_version":1,)"
                         R"("user_id":"7c9e6679-7425-40de-944b-e07fc1f90ae7"}]})"));
}

TEST(QuelboAnalyticsWireFormat, FullPayloadGoldenAndRoundTrip)
{
    QuelboAnalyticsEventPayload p = minimalPayload();
    p.identifierForVendor = QStringLiteral("v/1");
    p.sessionId = QStringLiteral("a3bb189e-8bf9-4888-9912-ace4e6543002");
    p.environment = QuelboAnalyticsEnvironment::sandbox;
    p.distributionChannel = QuelboAnalyticsDistributionChannel::testFlight;
    p.appVersion = QStringLiteral("1.0.0");
    p.buildNumber = QStringLiteral("7");
    p.sdkVersion = QStringLiteral("1.5.2");
    p.deviceFamily = QStringLiteral("other");
    p.osVersion = QStringLiteral("12.0.0");
    // The capital in Zeta_Key sorts before lower case, so it shows ordering by code unit.
    // 2000.48828125 is 2000 + 125/256, which a double holds exactly, so it survives the trip
    // through text unchanged.
    p.properties = QuelboAnalyticsProperties{{QStringLiteral("Zeta_Key"), QuelboAnalyticsPropertyValue::boolean(false)},
                                   {QStringLiteral("count"), QuelboAnalyticsPropertyValue::number(2000.48828125)},
                                   {QStringLiteral("path"), QuelboAnalyticsPropertyValue::string(QStringLiteral("a/b"))}};
    // Slashes are written as \/ here, so "v/1" becomes "v\/1". JSON parsers read both forms alike,
    // which lets the round trip below compare equal.
    const QByteArray encoded = QuelboJson::encodeEscapingSolidus(*p.toJson());
    EXPECT_EQ(encoded,
              QByteArray(R"({"app_version":"1.0.0","build_number":"7","bundle_id":"com.quelbo.macOS","device_family":"other",)"
                         R"("distribution_channel":"tf","environment":"sandbox","event_at":"2024-05-01T12:34:56.789Z",)"
                         R"("event_id":"0f8fad5b-d9cb-469f-a165-70867728950e","event_name":"app_launch","identifier_for_vendor":"v\/1",)"
                         R"("installation_id":"16fd2706-8baf-433b-82eb-8c7fada847da","os_version":"12.0.0","platform":"linux",)"
                         R"("properties":{"Zeta_Key":false,"count":2000.48828125,"path":"a\/b"},"schema_version":1,"sdk_version":"1.5.2",)"
                         R"("session_id":"a3bb189e-8bf9-4888-9912-ace4e6543002","user_id":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})"));
    auto back = QuelboAnalyticsEventPayload::fromJson(QJsonDocument::fromJson(encoded).object());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
}

TEST(QuelboAnalyticsWireFormat, ReadingRules)
{
    // This object is the valid base for the failing cases below. A null optional member reads as
    // unset, and an unknown member is ignored.
    QJsonObject o = *minimalPayload().toJson();
    o.insert(QStringLiteral("session_id"), QJsonValue::Null);
    o.insert(QStringLiteral("extra"), 1);
    auto read = QuelboAnalyticsEventPayload::fromJson(o);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->sessionId);

    // Camel-case members read as well (the reading key rule).
    QJsonObject camel = *minimalPayload().toJson();
    // take() removes the snake-case member as it hands over the value, so the reader has just the
    // camel-case key to find.
    camel.insert(QStringLiteral("eventId"), camel.take(QStringLiteral("event_id")));
    EXPECT_EQ(QuelboAnalyticsEventPayload::fromJson(camel), minimalPayload());

    // Each case below copies the accepted object and changes one member, so a failure can come
    // from that change alone.
    QJsonObject missing = o;
    missing.remove(QStringLiteral("event_id"));
    EXPECT_FALSE(QuelboAnalyticsEventPayload::fromJson(missing));
    QJsonObject badEnvironment = o;
    badEnvironment.insert(QStringLiteral("environment"), QStringLiteral("staging"));
    EXPECT_FALSE(QuelboAnalyticsEventPayload::fromJson(badEnvironment));
    QJsonObject nullProperty = o;
    nullProperty.insert(QStringLiteral("properties"), QJsonObject{{QStringLiteral("a"), QJsonValue::Null}});
    // Null is tolerated for session_id but not for a property value, and the exact error is part
    // of the contract.
    EXPECT_EQ(QuelboAnalyticsEventPayload::fromJson(nullProperty).error(),
              QuelboAnalyticsError::invalidProperty(QStringLiteral("Properties support only strings, numbers, and booleans")));
}
