/*
 * Holds the rules for what an analytics event may contain and how its parts are written to JSON
 * and read back. Property values pass through toJson and fromJson one at a time, and the map
 * functions stop at the first value that fails. Event names come either from a fixed catalogue or
 * from custom(), which refuses names of that catalogue. The make and custom functions of the event
 * join these checks, so a broken rule comes back as an error and no event is built.
 */
#include "QuelboAnalyticsEvent.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {
const QString kOnlyScalars = QStringLiteral("Properties support only strings, numbers, and booleans");
const QString kFinite = QStringLiteral("Numbers must be finite");
}

bool QuelboAnalyticsPropertyValue::operator==(const QuelboAnalyticsPropertyValue &other) const
{
    // Values holding different alternatives are unequal whatever their content, so the text "1"
    // never equals the number 1.
    if (value_.index() != other.value_.index())
        return false;
    if (isNumber())
        return numberValue() == other.numberValue();
    return value_ == other.value_;
}

std::expected<QJsonValue, QuelboAnalyticsError> QuelboAnalyticsPropertyValue::toJson() const
{
    if (isString())
        return QJsonValue(stringValue());
    if (isBoolean())
        return QJsonValue(booleanValue());
    // What is neither string nor boolean is taken as a number from here on. JSON has no form for
    // NaN or infinity, so they are refused; this is the only way the conversion can fail.
    if (!std::isfinite(numberValue()))
        return std::unexpected(QuelboAnalyticsError::invalidProperty(kFinite));
    return QJsonValue(numberValue());
}

std::expected<QuelboAnalyticsPropertyValue, QuelboAnalyticsError> QuelboAnalyticsPropertyValue::fromJson(const QJsonValue &value)
{
    if (value.isBool())
        return boolean(value.toBool());
    if (value.isDouble()) {
        if (!std::isfinite(value.toDouble()))
            return std::unexpected(QuelboAnalyticsError::invalidProperty(kFinite));
        // JSON integers arrive here too and become doubles, so they are exact only up to 2^53:
        // 9007199254740993 is read as 9007199254740992.
        return number(value.toDouble());
    }
    if (value.isString())
        return string(value.toString());
    // Reached by null, arrays, objects and undefined, the last being what a lookup of a missing
    // key gives.
    return std::unexpected(QuelboAnalyticsError::invalidProperty(kOnlyScalars));
}

// Stops at the first broken rule, so one error is reported even when several properties are wrong.
// An empty map passes.
std::expected<void, QuelboAnalyticsError> validateProperties(const QuelboAnalyticsProperties &properties)
{
    // 20 properties pass and 21 are refused, before any single one is looked at.
    if (properties.size() > 20)
        return std::unexpected(QuelboAnalyticsError::invalidProperty(QStringLiteral("At most 20 properties are allowed")));
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // size() counts UTF-16 code units, not visible characters: an emoji outside the basic
        // plane takes two, so 32 of them fill a key and 33 are too many.
        if (it.key().isEmpty() || it.key().size() > 64)
            return std::unexpected(QuelboAnalyticsError::invalidProperty(QStringLiteral("Property keys must contain 1...64 UTF-16 code units")));
        const QuelboAnalyticsPropertyValue &v = it.value();
        if (v.isNumber() && !std::isfinite(v.numberValue()))
            return std::unexpected(QuelboAnalyticsError::invalidProperty(kFinite));
        // The same count applies here: 200 units pass, 201 do not. Unlike a key, a value may be
        // empty.
        if (v.isString() && v.stringValue().size() > 200)
            return std::unexpected(QuelboAnalyticsError::invalidProperty(QStringLiteral("String property values cannot exceed 200 UTF-16 code units")));
    }
    return {};
}

// All or nothing: one value that cannot be written discards the whole object. Count and length
// limits are not looked at here; validateProperties covers those.
std::expected<QJsonValue, QuelboAnalyticsError> propertiesToJson(const QuelboAnalyticsProperties &properties)
{
    QJsonObject object;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        auto v = it.value().toJson();
        if (!v)
            return std::unexpected(v.error());
        object.insert(it.key(), *v);
    }
    return object;
}

std::expected<QuelboAnalyticsProperties, QuelboAnalyticsError> propertiesFromJson(const QJsonValue &value)
{
    // An empty object is valid and gives an empty map, whereas a missing or null value is an
    // error.
    if (!value.isObject())
        return std::unexpected(QuelboAnalyticsError::invalidProperty(kOnlyScalars));
    QuelboAnalyticsProperties out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto v = QuelboAnalyticsPropertyValue::fromJson(it.value());
        if (!v)
            return std::unexpected(v.error());
        out.insert(it.key(), *v);
    }
    return out;
}

// These texts are also what environmentFromRawValue compares with, so changing one means that text
// written earlier is no longer recognised.
QString environmentRawValue(QuelboAnalyticsEnvironment e)
{
    switch (e) {
    case QuelboAnalyticsEnvironment::production: return QStringLiteral("production");
    case QuelboAnalyticsEnvironment::sandbox: return QStringLiteral("sandbox");
    case QuelboAnalyticsEnvironment::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<QuelboAnalyticsEnvironment> environmentFromRawValue(const QString &raw)
{
    // Searches by way of the writing function, so the spelling lives in one place. A new
    // enumerator must be added to this list as well, or its text can be written but not read. The
    // match is exact: "Production" gives nullopt, while "unknown" gives a real value.
    for (auto e : {QuelboAnalyticsEnvironment::production, QuelboAnalyticsEnvironment::sandbox, QuelboAnalyticsEnvironment::unknown})
        if (environmentRawValue(e) == raw)
            return e;
    return std::nullopt;
}

QString distributionChannelRawValue(QuelboAnalyticsDistributionChannel c)
{
    switch (c) {
    // The raw text need not resemble the enumerator, so convert through these functions and do not
    // derive one from the other.
    case QuelboAnalyticsDistributionChannel::testFlight: return QStringLiteral("tf");
    case QuelboAnalyticsDistributionChannel::appStore: return QStringLiteral("app_store");
    case QuelboAnalyticsDistributionChannel::development: return QStringLiteral("development");
    case QuelboAnalyticsDistributionChannel::developerID: return QStringLiteral("developer_id");
    case QuelboAnalyticsDistributionChannel::adHoc: return QStringLiteral("ad_hoc");
    case QuelboAnalyticsDistributionChannel::enterprise: return QStringLiteral("enterprise");
    case QuelboAnalyticsDistributionChannel::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<QuelboAnalyticsDistributionChannel> distributionChannelFromRawValue(const QString &raw)
{
    using C = QuelboAnalyticsDistributionChannel;
    // As with the environments, a channel left out of this list could be written but not read
    // back.
    for (auto c : {C::testFlight, C::appStore, C::development, C::developerID, C::adHoc, C::enterprise, C::unknown})
        if (distributionChannelRawValue(c) == raw)
            return c;
    return std::nullopt;
}

// A macro because QStringLiteral needs a literal at the place of use. The functions build the name
// directly, without custom(), which would refuse each name in the catalogue.
#define MIVRA_NAME(member, raw) \
    QuelboAnalyticsEventName QuelboAnalyticsEventName::member() { return QuelboAnalyticsEventName(QStringLiteral(raw)); }
MIVRA_NAME(firstLaunch, "first_launch")
MIVRA_NAME(appLaunch, "app_launch")
MIVRA_NAME(appBackground, "app_background")
MIVRA_NAME(sessionStart, "session_start")
MIVRA_NAME(sessionEnd, "session_end")
MIVRA_NAME(deepLinkOpened, "deep_link_opened")
MIVRA_NAME(onboardingStarted, "onboarding_started")
MIVRA_NAME(onboardingStep, "onboarding_step")
MIVRA_NAME(onboardingCompleted, "onboarding_completed")
MIVRA_NAME(onboardingSkipped, "onboarding_skipped")
MIVRA_NAME(screenView, "screen_view")
MIVRA_NAME(buttonTapped, "button_tapped")
MIVRA_NAME(featureUsed, "feature_used")
MIVRA_NAME(searchQuery, "search_query")
MIVRA_NAME(settingsChanged, "settings_changed")
MIVRA_NAME(errorOccurred, "error_occurred")
MIVRA_NAME(customEvent, "custom_event")
MIVRA_NAME(pushPermissionGranted, "push_permission_granted")
MIVRA_NAME(pushPermissionDenied, "push_permission_denied")
MIVRA_NAME(pushDelivered, "push_delivered")
MIVRA_NAME(pushOpened, "push_opened")
#undef MIVRA_NAME

const QList<QuelboAnalyticsEventName> &QuelboAnalyticsEventName::standardCatalog()
{
    // Kept by hand beside the definitions above. A name defined there but left out here would not
    // be reserved, and custom() would accept it.
    static const QList<QuelboAnalyticsEventName> catalog{
        firstLaunch(), appLaunch(), appBackground(), sessionStart(), sessionEnd(), deepLinkOpened(),
        onboardingStarted(), onboardingStep(), onboardingCompleted(), onboardingSkipped(), screenView(),
        buttonTapped(), featureUsed(), searchQuery(), settingsChanged(), errorOccurred(), customEvent(),
        pushPermissionGranted(), pushPermissionDenied(), pushDelivered(), pushOpened()};
    return catalog;
}

bool QuelboAnalyticsEventName::isStandard(const QString &raw)
{
    // Built once, thread-safely, then only read.
    static const QSet<QString> reserved = [] {
        QSet<QString> s;
        for (const auto &n : standardCatalog())
            s.insert(n.rawValue());
        return s;
    }();
    return reserved.contains(raw);
}

namespace {
// ICU's "$" also matches before one final line terminator; QRegularExpression
// (PCRE2) has the same default, so "name\n" passes and keeps its line feed.
bool matchesNamePattern(const QString &text)
{
    // One lower-case letter, then up to 63 letters, digits or underscores, which makes 64 in all.
    // "a" and "step_2" pass; "2nd_step", "Step" and the empty string fail.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]{0,63}$"));
    return pattern.match(text).hasMatch();
}
}

std::expected<QuelboAnalyticsEventName, QuelboAnalyticsError> validatedCustomEventName(const QString &name)
{
    return QuelboAnalyticsEventName::custom(name);
}

// Both tests are needed: "screen_view" has a valid form but is reserved, while "Screen View" is
// not reserved but has a wrong form. Either way the error carries the name as given.
std::expected<QuelboAnalyticsEventName, QuelboAnalyticsError> QuelboAnalyticsEventName::custom(const QString &name)
{
    if (!matchesNamePattern(name) || isStandard(name))
        return std::unexpected(QuelboAnalyticsError::invalidEventName(name));
    return QuelboAnalyticsEventName(name);
}

// Checks only the form and lets reserved names through, so that a standard event can be read back:
// "app_launch" is accepted here and refused by custom().
std::expected<QuelboAnalyticsEventName, QuelboAnalyticsError> QuelboAnalyticsEventName::fromJson(const QJsonValue &value)
{
    // Gives an empty string for anything but a string, so for the number 5 the error carries an
    // empty name.
    const QString text = value.toString();
    if (!value.isString() || !matchesNamePattern(text))
        return std::unexpected(QuelboAnalyticsError::invalidEventName(text));
    return QuelboAnalyticsEventName(text);
}

// Checks the properties only; the name's rules are applied where the name is created. The
// environment is passed on as given, including none.
std::expected<QuelboAnalyticsEvent, QuelboAnalyticsError> QuelboAnalyticsEvent::make(const QuelboAnalyticsEventName &name, std::optional<QuelboAnalyticsEnvironment> environment,
                                                       const QuelboAnalyticsProperties &properties)
{
    if (auto ok = validateProperties(properties); !ok)
        return std::unexpected(ok.error());
    return QuelboAnalyticsEvent(name, environment, properties);
}

// The name is checked first, so a bad name together with 21 properties is reported as a bad name.
// The event is made without an environment.
std::expected<QuelboAnalyticsEvent, QuelboAnalyticsError> QuelboAnalyticsEvent::custom(const QString &name, const QuelboAnalyticsProperties &properties)
{
    auto n = QuelboAnalyticsEventName::custom(name);
    if (!n)
        return std::unexpected(n.error());
    return make(*n, std::nullopt, properties);
}
