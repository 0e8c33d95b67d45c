/*
 * Checks the rules for event names and event properties and how both are read from JSON. The
 * larger tests run tables of inputs, many sitting right at a limit and just past it, and compare
 * the exact error as well as the outcome. Custom names and catalog names are tested apart because
 * a name in the catalog is refused as a custom one.
 */
#include "libs/analytics/QuelboAnalyticsEvent.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(QuelboAnalyticsEventName, CustomNameRules)
{
    struct Case { QString name; bool ok; };
    // Lengths 64 and 65 mark the limit. The last two names are well formed and fail just because
    // they are reserved.
    const QList<Case> cases{
        {QStringLiteral("a"), true},
        {QString(64, QLatin1Char('a')), true},
        {QStringLiteral("export_done2"), true},
        {QStringLiteral("export\n"), true}, // one final line feed passes and stays
        {QStringLiteral("export\n\n"), false},
        {QString(), false},
        {QString(65, QLatin1Char('a')), false},
        {QStringLiteral("Export"), false},
        {QStringLiteral("1export"), false},
        {QStringLiteral("_export"), false},
        {QStringLiteral("ex-port"), false},
        {QStringLiteral("ex.port"), false},
        {QStringLiteral("ex port"), false},
        {QStringLiteral("expört"), false},
        {QStringLiteral("app_launch"), false},
        {QStringLiteral("custom_event"), false},
    };
    for (const auto &c : cases) {
        auto n = QuelboAnalyticsEventName::custom(c.name);
        EXPECT_EQ(n.has_value(), c.ok) << c.name.toStdString();
        // An accepted name must come back unchanged, so the trailing line feed is neither trimmed
        // nor escaped. A refused one is carried in the error.
        if (n)
            EXPECT_EQ(n->rawValue(), c.name);
        else
            EXPECT_EQ(n.error(), QuelboAnalyticsError::invalidEventName(c.name));
    }
    EXPECT_EQ(QuelboAnalyticsEventName::custom(QStringLiteral("app_launch")).error().errorDescription(),
              QStringLiteral("Invalid or reserved custom event name: app_launch"));
}

TEST(QuelboAnalyticsEventName, CatalogAndDecoding)
{
    // The size and both ends are pinned, so adding, removing or reordering entries there shows up
    // here.
    ASSERT_EQ(QuelboAnalyticsEventName::standardCatalog().size(), 21);
    EXPECT_EQ(QuelboAnalyticsEventName::standardCatalog().first().rawValue(), QStringLiteral("first_launch"));
    EXPECT_EQ(QuelboAnalyticsEventName::standardCatalog().last().rawValue(), QStringLiteral("push_opened"));
    auto decoded = QuelboAnalyticsEventName::fromJson(QStringLiteral("app_launch"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, QuelboAnalyticsEventName::appLaunch());
    // Decoding matches the stored spelling exactly, and the error carries the text that was
    // refused.
    EXPECT_EQ(QuelboAnalyticsEventName::fromJson(QStringLiteral("AppLaunch")).error(),
              QuelboAnalyticsError::invalidEventName(QStringLiteral("AppLaunch")));
}

TEST(QuelboAnalyticsProperties, ValidationTable)
{
    // Makes n distinct keys, k0 to k(n-1), each with a valid value, so that just the count can be
    // at fault.
    auto many = [](int n) {
        QuelboAnalyticsProperties p;
        for (int i = 0; i < n; ++i)
            p.insert(QStringLiteral("k%1").arg(i), QuelboAnalyticsPropertyValue::boolean(true));
        return p;
    };
    // One character outside the basic plane, which takes two UTF-16 code units.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    // An empty error means that the properties must pass.
    struct Case { QuelboAnalyticsProperties props; QString error; };
    // Limits count UTF-16 units, not characters: 32 astral characters make 64 units and just fit
    // as a key. Keys may not be empty, though string values may.
    const QList<Case> cases{
        {many(20), {}},
        {many(21), QStringLiteral("At most 20 properties are allowed")},
        {{{QString(64, QLatin1Char('k')), QuelboAnalyticsPropertyValue::number(1)}}, {}},
        {{{QString(65, QLatin1Char('k')), QuelboAnalyticsPropertyValue::number(1)}}, QStringLiteral("Property keys must contain 1...64 UTF-16 code units")},
        {{{QString(), QuelboAnalyticsPropertyValue::number(1)}}, QStringLiteral("Property keys must contain 1...64 UTF-16 code units")},
        {{{astral.repeated(32), QuelboAnalyticsPropertyValue::number(1)}}, {}},
        {{{QStringLiteral("v"), QuelboAnalyticsPropertyValue::string(QString(200, QLatin1Char('x')))}}, {}},
        {{{QStringLiteral("v"), QuelboAnalyticsPropertyValue::string(QString(201, QLatin1Char('x')))}}, QStringLiteral("String property values cannot exceed 200 UTF-16 code units")},
        {{{QStringLiteral("v"), QuelboAnalyticsPropertyValue::string(QString())}}, {}},
        {{{QStringLiteral("v"), QuelboAnalyticsPropertyValue::number(std::numeric_limits<double>::infinity())}}, QStringLiteral("Numbers must be finite")},
        {{{QStringLiteral("v"), QuelboAnalyticsPropertyValue::number(std::nan(""))}}, QStringLiteral("Numbers must be finite")},
    };
    for (const auto &c : cases) {
        auto r = validateProperties(c.props);
        // On success the first key labels the failure message, so a passing case needs at least
        // one property.
        if (c.error.isEmpty())
            EXPECT_TRUE(r) << c.props.firstKey().toStdString();
        else
            EXPECT_EQ(r.error(), QuelboAnalyticsError::invalidProperty(c.error));
    }
    // The name is checked before the properties.
    EXPECT_EQ(QuelboAnalyticsEvent::custom(QStringLiteral("Bad"), many(21)).error().kind, QuelboAnalyticsError::Kind::invalidEventName);
}

TEST(QuelboAnalyticsProperties, JsonCoding)
{
    // JSON has one number type, so the integer 1 reads as 1.0. The text "12" stays a string and is
    // not converted.
    EXPECT_EQ(*QuelboAnalyticsPropertyValue::fromJson(QJsonValue(1)), QuelboAnalyticsPropertyValue::number(1.0));
    EXPECT_EQ(*QuelboAnalyticsPropertyValue::fromJson(QJsonValue(true)), QuelboAnalyticsPropertyValue::boolean(true));
    EXPECT_EQ(*QuelboAnalyticsPropertyValue::fromJson(QJsonValue(QStringLiteral("12"))), QuelboAnalyticsPropertyValue::string(QStringLiteral("12")));
    for (const QJsonValue &bad : {QJsonValue(QJsonValue::Null), QJsonValue(QJsonArray()), QJsonValue(QJsonObject())})
        EXPECT_EQ(QuelboAnalyticsPropertyValue::fromJson(bad).error(),
                  QuelboAnalyticsError::invalidProperty(QStringLiteral("Properties support only strings, numbers, and booleans")));
    // JSON has no way to write NaN, so encoding fails instead of producing null.
    EXPECT_FALSE(QuelboAnalyticsPropertyValue::number(std::nan("")).toJson());
    // Equality follows floating-point rules, where NaN differs even from itself. Comparing
    // properties that hold one would never report them equal.
    EXPECT_FALSE(QuelboAnalyticsPropertyValue::number(std::nan("")) == QuelboAnalyticsPropertyValue::number(std::nan("")));
    EXPECT_EQ(distributionChannelFromRawValue(QStringLiteral("tf")), QuelboAnalyticsDistributionChannel::testFlight);
    // Raw values are case-sensitive, and an unknown one gives nullopt rather than a default.
    EXPECT_EQ(distributionChannelFromRawValue(QStringLiteral("TF")), std::nullopt);
    EXPECT_EQ(environmentFromRawValue(QStringLiteral("staging")), std::nullopt);
}
