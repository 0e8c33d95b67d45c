#include "libs/analytics/QuelboAnalyticsEvent.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MivraEventName, CustomNameRules)
{
    struct Case { QString name; bool ok; };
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
        auto n = MivraEventName::custom(c.name);
        EXPECT_EQ(n.has_value(), c.ok) << c.name.toStdString();
        if (n)
            EXPECT_EQ(n->rawValue(), c.name);
        else
            EXPECT_EQ(n.error(), MivraError::invalidEventName(c.name));
    }
    EXPECT_EQ(MivraEventName::custom(QStringLiteral("app_launch")).error().errorDescription(),
              QStringLiteral("Invalid or reserved custom event name: app_launch"));
}

TEST(MivraEventName, CatalogAndDecoding)
{
    ASSERT_EQ(MivraEventName::standardCatalog().size(), 21);
    EXPECT_EQ(MivraEventName::standardCatalog().first().rawValue(), QStringLiteral("first_launch"));
    EXPECT_EQ(MivraEventName::standardCatalog().last().rawValue(), QStringLiteral("push_opened"));
    auto decoded = MivraEventName::fromJson(QStringLiteral("app_launch"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, MivraEventName::appLaunch());
    EXPECT_EQ(MivraEventName::fromJson(QStringLiteral("AppLaunch")).error(),
              MivraError::invalidEventName(QStringLiteral("AppLaunch")));
}

TEST(MivraProperties, ValidationTable)
{
    auto many = [](int n) {
        MivraProperties p;
        for (int i = 0; i < n; ++i)
            p.insert(QStringLiteral("k%1").arg(i), MivraPropertyValue::boolean(true));
        return p;
    };
    const QString astral = QString::fromUcs4(U"\U0001F600");
    struct Case { MivraProperties props; QString error; };
    const QList<Case> cases{
        {many(20), {}},
        {many(21), QStringLiteral("At most 20 properties are allowed")},
        {{{QString(64, QLatin1Char('k')), MivraPropertyValue::number(1)}}, {}},
        {{{QString(65, QLatin1Char('k')), MivraPropertyValue::number(1)}}, QStringLiteral("Property keys must contain 1...64 UTF-16 code units")},
        {{{QString(), MivraPropertyValue::number(1)}}, QStringLiteral("Property keys must contain 1...64 UTF-16 code units")},
        {{{astral.repeated(32), MivraPropertyValue::number(1)}}, {}},
        {{{QStringLiteral("v"), MivraPropertyValue::string(QString(200, QLatin1Char('x')))}}, {}},
        {{{QStringLiteral("v"), MivraPropertyValue::string(QString(201, QLatin1Char('x')))}}, QStringLiteral("String property values cannot exceed 200 UTF-16 code units")},
        {{{QStringLiteral("v"), MivraPropertyValue::string(QString())}}, {}},
        {{{QStringLiteral("v"), MivraPropertyValue::number(std::numeric_limits<double>::infinity())}}, QStringLiteral("Numbers must be finite")},
        {{{QStringLiteral("v"), MivraPropertyValue::number(std::nan(""))}}, QStringLiteral("Numbers must be finite")},
    };
    for (const auto &c : cases) {
        auto r = validateProperties(c.props);
        if (c.error.isEmpty())
            EXPECT_TRUE(r) << c.props.firstKey().toStdString();
        else
            EXPECT_EQ(r.error(), MivraError::invalidProperty(c.error));
    }
    // The name is checked before the properties.
    EXPECT_EQ(MivraEvent::custom(QStringLiteral("Bad"), many(21)).error().kind, MivraError::Kind::invalidEventName);
}

TEST(MivraProperties, JsonCoding)
{
    EXPECT_EQ(*MivraPropertyValue::fromJson(QJsonValue(1)), MivraPropertyValue::number(1.0));
    EXPECT_EQ(*MivraPropertyValue::fromJson(QJsonValue(true)), MivraPropertyValue::boolean(true));
    EXPECT_EQ(*MivraPropertyValue::fromJson(QJsonValue(QStringLiteral("12"))), MivraPropertyValue::string(QStringLiteral("12")));
    for (const QJsonValue &bad : {QJsonValue(QJsonValue::Null), QJsonValue(QJsonArray()), QJsonValue(QJsonObject())})
        EXPECT_EQ(MivraPropertyValue::fromJson(bad).error(),
                  MivraError::invalidProperty(QStringLiteral("Properties support only strings, numbers, and booleans")));
    EXPECT_FALSE(MivraPropertyValue::number(std::nan("")).toJson());
    EXPECT_FALSE(MivraPropertyValue::number(std::nan("")) == MivraPropertyValue::number(std::nan("")));
    EXPECT_EQ(mivraDistributionChannelFromRawValue(QStringLiteral("tf")), MivraDistributionChannel::testFlight);
    EXPECT_EQ(mivraDistributionChannelFromRawValue(QStringLiteral("TF")), std::nullopt);
    EXPECT_EQ(mivraEnvironmentFromRawValue(QStringLiteral("staging")), std::nullopt);
}
