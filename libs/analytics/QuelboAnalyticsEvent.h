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
class MivraPropertyValue {
public:
    MivraPropertyValue() : value_(false) {}
    static MivraPropertyValue string(const QString &s) { return MivraPropertyValue(s); }
    static MivraPropertyValue number(double d) { return MivraPropertyValue(d); }
    static MivraPropertyValue boolean(bool b) { return MivraPropertyValue(b); }

    bool isString() const { return std::holds_alternative<QString>(value_); }
    bool isNumber() const { return std::holds_alternative<double>(value_); }
    bool isBoolean() const { return std::holds_alternative<bool>(value_); }
    QString stringValue() const { return isString() ? std::get<QString>(value_) : QString(); }
    double numberValue() const { return isNumber() ? std::get<double>(value_) : 0; }
    bool booleanValue() const { return isBoolean() && std::get<bool>(value_); }

    // IEEE equality for numbers: a NaN equals nothing.
    bool operator==(const MivraPropertyValue &other) const;

    std::expected<QJsonValue, MivraError> toJson() const;
    static std::expected<MivraPropertyValue, MivraError> fromJson(const QJsonValue &value);

private:
    explicit MivraPropertyValue(QString s) : value_(std::move(s)) {}
    explicit MivraPropertyValue(double d) : value_(d) {}
    explicit MivraPropertyValue(bool b) : value_(b) {}
    std::variant<QString, double, bool> value_;
};

using MivraProperties = QMap<QString, MivraPropertyValue>;

// Property values in the records' field lists: a string, number or truth
// value; anything else does not read, and a number that is not finite is
// written as null (records check their properties before writing).
template <>
struct QuelboJson::Codec<MivraPropertyValue> {
    static bool read(const QJsonValue &v, MivraPropertyValue &out, QString &why)
    {
        auto value = MivraPropertyValue::fromJson(v);
        if (!value) {
            why = value.error().errorDescription();
            return false;
        }
        out = *value;
        return true;
    }
    static QJsonValue write(const MivraPropertyValue &value) { return value.toJson().value_or(QJsonValue()); }
};

std::expected<void, MivraError> validateProperties(const MivraProperties &properties);
std::expected<QJsonValue, MivraError> propertiesToJson(const MivraProperties &properties);
std::expected<MivraProperties, MivraError> propertiesFromJson(const QJsonValue &value);

enum class MivraEnvironment { production, sandbox, unknown };
QString mivraEnvironmentRawValue(MivraEnvironment e);
std::optional<MivraEnvironment> mivraEnvironmentFromRawValue(const QString &raw);

enum class MivraDistributionChannel { testFlight, appStore, development, developerID, adHoc, enterprise, unknown };
QString mivraDistributionChannelRawValue(MivraDistributionChannel c);
std::optional<MivraDistributionChannel> mivraDistributionChannelFromRawValue(const QString &raw);

class MivraEventName {
public:
    static MivraEventName firstLaunch();
    static MivraEventName appLaunch();
    static MivraEventName appBackground();
    static MivraEventName sessionStart();
    static MivraEventName sessionEnd();
    static MivraEventName deepLinkOpened();
    static MivraEventName onboardingStarted();
    static MivraEventName onboardingStep();
    static MivraEventName onboardingCompleted();
    static MivraEventName onboardingSkipped();
    static MivraEventName screenView();
    static MivraEventName buttonTapped();
    static MivraEventName featureUsed();
    static MivraEventName searchQuery();
    static MivraEventName settingsChanged();
    static MivraEventName errorOccurred();
    static MivraEventName customEvent();
    static MivraEventName pushPermissionGranted();
    static MivraEventName pushPermissionDenied();
    static MivraEventName pushDelivered();
    static MivraEventName pushOpened();

    static const QList<MivraEventName> &standardCatalog();
    static bool isStandard(const QString &raw);
    static std::expected<MivraEventName, MivraError> custom(const QString &name);
    // Decoding applies only the pattern: standard names decode like custom ones.
    static std::expected<MivraEventName, MivraError> fromJson(const QJsonValue &value);

    const QString &rawValue() const { return raw_; }
    QJsonValue toJson() const { return raw_; }
    bool operator==(const MivraEventName &other) const { return raw_ == other.raw_; }

private:
    explicit MivraEventName(QString raw) : raw_(std::move(raw)) {}
    QString raw_;
};

inline size_t qHash(const MivraEventName &n, size_t seed = 0) { return qHash(n.rawValue(), seed); }

std::expected<MivraEventName, MivraError> validatedCustomEventName(const QString &name);

class MivraEvent {
public:
    static std::expected<MivraEvent, MivraError> make(const MivraEventName &name,
                                                      std::optional<MivraEnvironment> environment = std::nullopt,
                                                      const MivraProperties &properties = {});
    static std::expected<MivraEvent, MivraError> custom(const QString &name, const MivraProperties &properties = {});

    const MivraEventName &name() const { return name_; }
    std::optional<MivraEnvironment> environment() const { return environment_; }
    const MivraProperties &properties() const { return properties_; }
    bool operator==(const MivraEvent &) const = default;

private:
    MivraEvent(MivraEventName name, std::optional<MivraEnvironment> env, MivraProperties props)
        : name_(std::move(name)), environment_(env), properties_(std::move(props)) {}
    MivraEventName name_;
    std::optional<MivraEnvironment> environment_;
    MivraProperties properties_;
};
