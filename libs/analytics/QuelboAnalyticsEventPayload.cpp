/*
 * Converts event payloads and upload batches to and from JSON. One field list drives both
 * directions for a payload, and properties are checked separately so that their specific errors
 * reach the caller. A batch goes through the payload conversion event by event and stops at the
 * first failure, so no partial batch is returned.
 */
#include "QuelboAnalyticsEventPayload.h"

#include "libs/utilities/QuelboJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Generic in both parameters: the mapper m decides whether p is read or written. A field added
// here therefore takes part in both directions under the same member name.
const auto payloadFields = [](auto &m, auto &p) {
    const auto environment = QuelboJson::enumeration(&environmentRawValue, &environmentFromRawValue);
    const auto channel = QuelboJson::enumeration(&distributionChannelRawValue, &distributionChannelFromRawValue);
    m.required("schema_version", p.schemaVersion);
    m.required("event_id", p.eventId);
    m.required("event_at", p.eventAt);
    m.required("bundle_id", p.bundleId);
    m.required("event_name", p.eventName);
    m.required("user_id", p.userId);
    m.required("installation_id", p.installationId);
    m.optional("identifier_for_vendor", p.identifierForVendor);
    m.optional("session_id", p.sessionId);
    m.required("environment", p.environment, environment);
    m.optional("distribution_channel", p.distributionChannel, channel);
    m.required("platform", p.platform);
    m.optional("app_version", p.appVersion);
    m.optional("build_number", p.buildNumber);
    m.optional("sdk_version", p.sdkVersion);
    m.optional("device_family", p.deviceFamily);
    m.optional("os_version", p.osVersion);
    m.optional("properties", p.properties);
};
} // namespace

std::expected<QJsonObject, QuelboAnalyticsError> QuelboAnalyticsEventPayload::toJson() const
{
    // Must come before the write: the property codec turns a number it cannot convert into null,
    // so an infinite value would otherwise be lost silently instead of failing the payload.
    if (properties)
        if (auto valid = propertiesToJson(*properties); !valid)
            return std::unexpected(valid.error());
    return QuelboJson::write(*this, payloadFields);
}

std::expected<QuelboAnalyticsEventPayload, QuelboAnalyticsError> QuelboAnalyticsEventPayload::fromJson(const QJsonObject &raw)
{
    // The property check and the record read both look members up in this object, not in raw.
    const QJsonObject object = QuelboJson::withRecordKeys(raw);
    // A property that is not a scalar keeps its own error.
    const QJsonValue props = object.value(QStringLiteral("properties"));
    // Absent and null both count as no properties. The decoded map is used just for its error
    // here; the read below decodes the properties again.
    if (!props.isUndefined() && !props.isNull())
        if (auto decoded = propertiesFromJson(props); !decoded)
            return std::unexpected(decoded.error());
    auto payload = QuelboJson::read<QuelboAnalyticsEventPayload>(object, payloadFields);
    // The reader's own reason is replaced by this general error.
    if (!payload)
        return std::unexpected(QuelboAnalyticsError::invalidField(QStringLiteral("The event payload could not be read")));
    return *payload;
}

std::expected<QByteArray, QuelboAnalyticsError> QuelboAnalyticsEventBatch::encoded() const
{
    QJsonArray array;
    for (const auto &e : events) {
        auto o = e.toJson();
        if (!o)
            return std::unexpected(o.error());
        array.append(*o);
    }
    // An empty batch still carries an events member, holding an empty array.
    return QuelboJson::encodeEscapingSolidus(QJsonObject{{QStringLiteral("events"), array}});
}

std::expected<QuelboAnalyticsEventBatch, QuelboAnalyticsError> QuelboAnalyticsEventBatch::decode(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Looking up before the check is harmless: a document that failed to parse or holds an array
    // gives an empty object, and the lookup then gives an undefined value that isArray refuses.
    const QJsonValue events = doc.object().value(QStringLiteral("events"));
    if (!doc.isObject() || !events.isArray())
        return std::unexpected(QuelboAnalyticsError::invalidField(QStringLiteral("The event batch could not be read")));
    QuelboAnalyticsEventBatch batch;
    for (const auto &v : events.toArray()) {
        // An element that is not an object becomes an empty one here, which lacks the required
        // members.
        auto p = QuelboAnalyticsEventPayload::fromJson(v.toObject());
        if (!p)
            return std::unexpected(p.error());
        batch.events.append(*p);
    }
    return batch;
}
