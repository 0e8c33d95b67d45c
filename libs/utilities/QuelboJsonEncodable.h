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
QByteArray jsonBytes(const QJsonValue &value, bool pretty);

// Gives a value its JSON text, data, dictionary and file forms. A type
// implements encodeJson(); jsonText, prettyJsonText, jsonData, writeJson
// and jsonObject may be replaced, and the forms built on another call it
// through this interface, so a replacement changes them too.
class QuelboJsonEncodable {
public:
    virtual ~QuelboJsonEncodable() = default;

    // The value as JSON (the encoder's key order, nothing sorted on purpose).
    virtual std::expected<QJsonValue, QuelboError> encodeJson() const = 0;

    // The UTF-8 text of jsonData().
    virtual std::expected<QString, QuelboError> jsonText() const;
    // Indented text.
    virtual std::expected<QString, QuelboError> prettyJsonText() const;
    // Compact bytes.
    virtual std::expected<QByteArray, QuelboError> jsonData() const;
    // Writes jsonData() to the file atomically.
    virtual std::expected<void, QuelboError> writeJson(const std::optional<QUrl> &url) const;
    // The JSON object of jsonData(); jsonSerialize when it is no object.
    virtual std::expected<QJsonObject, QuelboError> jsonObject() const;
    // Writes prettyJsonText() to the file atomically.
    std::expected<void, QuelboError> writePrettyJson(const std::optional<QUrl> &url) const;
    // prettyJsonText(), or "not convertible" when it fails.
    virtual QString description() const;
};
