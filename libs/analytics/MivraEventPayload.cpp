/*
 * Turns analytics events into JSON and back, one at a time or as a batch under an events key.
 * Writing uses snake_case keys, while reading first converts the keys to camelCase, so the two
 * directions spell the same field differently. A batch leaves each element to the payload and
 * stops at the first failure, so callers get either the whole result or one error.
 */
#include "MivraEventPayload.h"

#include "MivraJSON.h"

#include <QJsonArray>
#include <QJsonDocument>

std::expected<QJsonObject, MivraError> MivraEventPayload::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("schema_version"), schemaVersion);
    o.insert(QStringLiteral("event_id"), eventId);
    o.insert(QStringLiteral("event_at"), eventAt);
    o.insert(QStringLiteral("bundle_id"), bundleId);
    o.insert(QStringLiteral("event_name"), eventName);
    o.insert(QStringLiteral("user_id"), userId);
    o.insert(QStringLiteral("installation_id"), installationId);
    // Leaves the key out when the value is unset instead of writing null; fromJson() takes a
    // missing key and a null alike.
    auto optional = [&o](const char *key, const std::optional<QString> &v) {
        if (v)
            o.insert(QLatin1String(key), *v);
    };
    optional("identifier_for_vendor", identifierForVendor);
    optional("session_id", sessionId);
    o.insert(QStringLiteral("environment"), mivraEnvironmentRawValue(environment));
    if (distributionChannel)
        o.insert(QStringLiteral("distribution_channel"), mivraDistributionChannelRawValue(*distributionChannel));
    o.insert(QStringLiteral("platform"), platform);
    optional("app_version", appVersion);
    optional("build_number", buildNumber);
    optional("sdk_version", sdkVersion);
    optional("device_family", deviceFamily);
    optional("os_version", osVersion);
    // Unset properties leave no key behind, and properties that fail to convert fail the whole
    // event.
    if (properties) {
        auto props = propertiesToJson(*properties);
        if (!props)
            return std::unexpected(props.error());
        o.insert(QStringLiteral("properties"), *props);
    }
    return o;
}

std::expected<MivraEventPayload, MivraError> MivraEventPayload::fromJson(const QJsonObject &raw)
{
    const QJsonObject o = mivraKeysFromSnakeCase(raw);
    const auto corrupt = std::unexpected(MivraError::invalidField(QStringLiteral("The event payload could not be read")));
    MivraEventPayload p;
    // Fails on a missing key, null or a non-string, but lets an empty string through.
    auto required = [&o](const char *key, QString &out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    };
    // Returns false only for a value of the wrong type: a missing key or null leaves out unset and
    // still counts as success.
    auto optional = [&o](const char *key, std::optional<QString> &out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    };
    // Accepts whole numbers only. toInteger() gives 0 for a fraction, so 1.5 is compared with 0
    // and refused, while 1 and 1.0 pass.
    const QJsonValue version = o.value(QStringLiteral("schemaVersion"));
    if (!version.isDouble() || version.toDouble() != double(version.toInteger()))
        return corrupt;
    p.schemaVersion = int(version.toInteger());
    QString environment;
    if (!required("eventId", p.eventId) || !required("eventAt", p.eventAt) || !required("bundleId", p.bundleId)
        || !required("eventName", p.eventName) || !required("userId", p.userId)
        || !required("installationId", p.installationId) || !required("environment", environment)
        || !required("platform", p.platform))
        return corrupt;
    auto env = mivraEnvironmentFromRawValue(environment);
    if (!env)
        return corrupt;
    p.environment = *env;
    std::optional<QString> channel;
    if (!optional("identifierForVendor", p.identifierForVendor) || !optional("sessionId", p.sessionId)
        || !optional("distributionChannel", channel) || !optional("appVersion", p.appVersion)
        || !optional("buildNumber", p.buildNumber) || !optional("sdkVersion", p.sdkVersion)
        || !optional("deviceFamily", p.deviceFamily) || !optional("osVersion", p.osVersion))
        return corrupt;
    // A channel that is present but unknown makes the payload corrupt; it is not read as absent.
    if (channel) {
        p.distributionChannel = mivraDistributionChannelFromRawValue(*channel);
        if (!p.distributionChannel)
            return corrupt;
    }
    const QJsonValue props = o.value(QStringLiteral("properties"));
    if (!props.isUndefined() && !props.isNull()) {
        auto decoded = propertiesFromJson(props);
        if (!decoded)
            return std::unexpected(decoded.error());
        p.properties = *decoded;
    }
    return p;
}

std::expected<QByteArray, MivraError> MivraEventBatch::encoded() const
{
    QJsonArray array;
    for (const auto &e : events) {
        auto o = e.toJson();
        if (!o)
            return std::unexpected(o.error());
        array.append(*o);
    }
    return mivraEncode(QJsonObject{{QStringLiteral("events"), array}});
}

std::expected<MivraEventBatch, MivraError> MivraEventBatch::decode(const QByteArray &bytes)
{
    // Malformed bytes give a null document whose object() is empty, so the lookup on the next line
    // finds nothing and the check after it reports the error.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonValue events = doc.object().value(QStringLiteral("events"));
    if (!doc.isObject() || !events.isArray())
        return std::unexpected(MivraError::invalidField(QStringLiteral("The event batch could not be read")));
    MivraEventBatch batch;
    // An element that is not an object becomes an empty one here and fails in fromJson() for want
    // of schemaVersion, which ends the decode with no partial batch.
    for (const auto &v : events.toArray()) {
        auto p = MivraEventPayload::fromJson(v.toObject());
        if (!p)
            return std::unexpected(p.error());
        batch.events.append(*p);
    }
    return batch;
}
