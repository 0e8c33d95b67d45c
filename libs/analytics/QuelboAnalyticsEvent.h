/*
 * Defines the value types that analytics events are built from: scalar property values, event
 * names, two enumerations with their raw text, and the event that ties a name, an optional
 * environment and a property map together. Constructors that take data are private, so callers go
 * through static factories; those for an event and for a custom name return std::expected, and the
 * caller must look at the error branch. The JSON codec specialisation lets property values take
 * part in the field lists that QuelboJson reads and writes. Nothing here holds shared state.
 */
#pragma once

#include "QuelboAnalyticsErrors.h"

#include "libs/utilities/QuelboJson.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// One property value: text, finite number or truth value.
class QuelboAnalyticsPropertyValue {
public:
    // A default value is the boolean false, not empty text, although QString is the variant's
    // first alternative. Being default constructible lets QMap create a value for a missing key.
    QuelboAnalyticsPropertyValue() : value_(false) {}
    static QuelboAnalyticsPropertyValue string(const QString &s) { return QuelboAnalyticsPropertyValue(s); }
    static QuelboAnalyticsPropertyValue number(double d) { return QuelboAnalyticsPropertyValue(d); }
    static QuelboAnalyticsPropertyValue boolean(bool b) { return QuelboAnalyticsPropertyValue(b); }

    bool isString() const { return std::holds_alternative<QString>(value_); }
    bool isNumber() const { return std::holds_alternative<double>(value_); }
    bool isBoolean() const { return std::holds_alternative<bool>(value_); }
    // Asking for the wrong kind gives an empty string here, and 0 or false in the next two,
    // instead of throwing std::bad_variant_access. Test the kind first where a stored 0 must be
    // told apart from text.
    QString stringValue() const { return isString() ? std::get<QString>(value_) : QString(); }
    double numberValue() const { return isNumber() ? std::get<double>(value_) : 0; }
    bool booleanValue() const { return isBoolean() && std::get<bool>(value_); }

    // IEEE equality for numbers: a NaN equals nothing.
    bool operator==(const QuelboAnalyticsPropertyValue &other) const;

    // Conversion can fail in both directions. A caller that drops the error, as the codec's write
    // does, loses the reason.
    std::expected<QJsonValue, QuelboAnalyticsError> toJson() const;
    static std::expected<QuelboAnalyticsPropertyValue, QuelboAnalyticsError> fromJson(const QJsonValue &value);

private:
    // Kept private because overloads on QString, double and bool are easy to hit wrongly: a plain
    // string literal would convert to bool before it converts to QString. The named factories fix
    // the kind by their parameter type.
    explicit QuelboAnalyticsPropertyValue(QString s) : value_(std::move(s)) {}
    explicit QuelboAnalyticsPropertyValue(double d) : value_(d) {}
    explicit QuelboAnalyticsPropertyValue(bool b) : value_(b) {}
    std::variant<QString, double, bool> value_;
};

using QuelboAnalyticsProperties = QMap<QString, QuelboAnalyticsPropertyValue>;

// Property values in the records' field lists: a string, number or truth
// value; anything else does not read, and a number that is not finite is
// written as null (records check their properties before writing).
template <>
struct QuelboJson::Codec<QuelboAnalyticsPropertyValue> {
    // On failure out keeps its earlier value and why receives the error's description; out is
    // assigned after the conversion has succeeded.
    static bool read(const QJsonValue &v, QuelboAnalyticsPropertyValue &out, QString &why)
    {
        auto value = QuelboAnalyticsPropertyValue::fromJson(v);
        if (!value) {
            why = value.error().errorDescription();
            return false;
        }
        out = *value;
        return true;
    }
    static QJsonValue write(const QuelboAnalyticsPropertyValue &value) { return value.toJson().value_or(QJsonValue()); }
};

std::expected<void, QuelboAnalyticsError> validateProperties(const QuelboAnalyticsProperties &properties);
// The map is a QMap, so iterating it goes in key order, whatever order the properties were
// inserted in.
std::expected<QJsonValue, QuelboAnalyticsError> propertiesToJson(const QuelboAnalyticsProperties &properties);
std::expected<QuelboAnalyticsProperties, QuelboAnalyticsError> propertiesFromJson(const QJsonValue &value);

enum class QuelboAnalyticsEnvironment { production, sandbox, unknown };
// The payload's field list hands this function and the next to QuelboJson as a pair, so they must
// stay inverse: text that this one produces and the other does not recognise would not survive a
// round trip.
QString environmentRawValue(QuelboAnalyticsEnvironment e);
std::optional<QuelboAnalyticsEnvironment> environmentFromRawValue(const QString &raw);

// A new enumerator needs its text in both functions below, since one serves writing and the other
// reading.
enum class QuelboAnalyticsDistributionChannel { testFlight, appStore, development, developerID, adHoc, enterprise, unknown };
QString distributionChannelRawValue(QuelboAnalyticsDistributionChannel c);
std::optional<QuelboAnalyticsDistributionChannel> distributionChannelFromRawValue(const QString &raw);

// Wraps the raw text of an event name. The constructor is private, so a name comes from a fixed
// factory, from custom or from decoding, and a plain QString cannot be passed where a name is
// expected.
class QuelboAnalyticsEventName {
public:
    static QuelboAnalyticsEventName firstLaunch();
    static QuelboAnalyticsEventName appLaunch();
    static QuelboAnalyticsEventName appBackground();
    static QuelboAnalyticsEventName sessionStart();
    static QuelboAnalyticsEventName sessionEnd();
    static QuelboAnalyticsEventName deepLinkOpened();
    static QuelboAnalyticsEventName onboardingStarted();
    static QuelboAnalyticsEventName onboardingStep();
    static QuelboAnalyticsEventName onboardingCompleted();
    static QuelboAnalyticsEventName onboardingSkipped();
    static QuelboAnalyticsEventName screenView();
    static QuelboAnalyticsEventName buttonTapped();
    static QuelboAnalyticsEventName featureUsed();
    static QuelboAnalyticsEventName searchQuery();
    static QuelboAnalyticsEventName settingsChanged();
    static QuelboAnalyticsEventName errorOccurred();
    static QuelboAnalyticsEventName customEvent();
    static QuelboAnalyticsEventName pushPermissionGranted();
    static QuelboAnalyticsEventName pushPermissionDenied();
    static QuelboAnalyticsEventName pushDelivered();
    static QuelboAnalyticsEventName pushOpened();

    static const QList<QuelboAnalyticsEventName> &standardCatalog();
    static bool isStandard(const QString &raw);
    static std::expected<QuelboAnalyticsEventName, QuelboAnalyticsError> custom(const QString &name);
    // Decoding applies only the pattern: standard names decode like custom ones.
    static std::expected<QuelboAnalyticsEventName, QuelboAnalyticsError> fromJson(const QJsonValue &value);

    // The reference points into this object, so copy the string if the name itself is a temporary.
    const QString &rawValue() const { return raw_; }
    QJsonValue toJson() const { return raw_; }
    // Equality looks at the raw text alone and is case-sensitive; how the name was obtained plays
    // no part.
    bool operator==(const QuelboAnalyticsEventName &other) const { return raw_ == other.raw_; }

private:
    explicit QuelboAnalyticsEventName(QString raw) : raw_(std::move(raw)) {}
    QString raw_;
};

// Hashes the same text that operator== compares, which QHash and QSet need: equal names must give
// equal hashes.
inline size_t qHash(const QuelboAnalyticsEventName &n, size_t seed = 0) { return qHash(n.rawValue(), seed); }

std::expected<QuelboAnalyticsEventName, QuelboAnalyticsError> validatedCustomEventName(const QString &name);

class QuelboAnalyticsEvent {
public:
    // The constructor is private, so outside code obtains an event through make or custom and has
    // to deal with a refusal before it holds one.
    static std::expected<QuelboAnalyticsEvent, QuelboAnalyticsError> make(const QuelboAnalyticsEventName &name,
                                                      std::optional<QuelboAnalyticsEnvironment> environment = std::nullopt,
                                                      const QuelboAnalyticsProperties &properties = {});
    static std::expected<QuelboAnalyticsEvent, QuelboAnalyticsError> custom(const QString &name, const QuelboAnalyticsProperties &properties = {});

    const QuelboAnalyticsEventName &name() const { return name_; }
    std::optional<QuelboAnalyticsEnvironment> environment() const { return environment_; }
    const QuelboAnalyticsProperties &properties() const { return properties_; }
    // Compares name, environment and properties; an event with no environment differs from one
    // whose environment is unknown.
    bool operator==(const QuelboAnalyticsEvent &) const = default;

private:
    QuelboAnalyticsEvent(QuelboAnalyticsEventName name, std::optional<QuelboAnalyticsEnvironment> env, QuelboAnalyticsProperties props)
        : name_(std::move(name)), environment_(env), properties_(std::move(props)) {}
    QuelboAnalyticsEventName name_;
    // Empty means that no environment was given, which is distinct from the enumerator unknown.
    std::optional<QuelboAnalyticsEnvironment> environment_;
    QuelboAnalyticsProperties properties_;
};
