#pragma once

#include "libs/utilities/QuelboSystemError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// JSON bytes of any value, scalars at the top level included.
QByteArray zo_json_bytes(const QJsonValue &value, bool pretty);

// Gives a value its JSON text, data, dictionary and file forms. A type
// implements zo_encode(); to_json, to_json_pretty, to_json_data, to_json_url
// and to_json_dict may be replaced, and the forms built on another call it
// through this interface, so a replacement changes them too.
class ZoJsonable {
public:
    virtual ~ZoJsonable() = default;

    // The value as JSON (the encoder's key order, nothing sorted on purpose).
    virtual std::expected<QJsonValue, ZoError> zo_encode() const = 0;

    // The UTF-8 text of to_json_data().
    virtual std::expected<QString, ZoError> to_json() const;
    // Indented text.
    virtual std::expected<QString, ZoError> to_json_pretty() const;
    // Compact bytes.
    virtual std::expected<QByteArray, ZoError> to_json_data() const;
    // Writes to_json_data() to the file (not atomically).
    virtual std::expected<void, ZoError> to_json_url(const std::optional<QUrl> &url) const;
    // The JSON object of to_json_data(); json_serialize when it is no object.
    virtual std::expected<QJsonObject, ZoError> to_json_dict() const;
    // Writes to_json_pretty() to the file (not atomically).
    std::expected<void, ZoError> to_json_url_pretty(const std::optional<QUrl> &url) const;
    // to_json_pretty(), or "not convertible" when it fails.
    virtual QString description() const;
};
