#pragma once

#include <QJsonValue>
#include <QString>

#include <concepts>
#include <expected>

enum class JsonableError { invalidValue };

QString jsonableErrorMessage(JsonableError error);

namespace JsonableDetail {
// Pretty JSON text of any JSON value, scalars included; fails on values JSON
// cannot carry (non-finite numbers, undefined).
std::expected<QString, JsonableError> prettyText(const QJsonValue &value);
} // namespace JsonableDetail

// A model value that gives its JSON form; its description is that JSON text.
template <typename T>
concept Jsonable = requires(const T &value) {
    { value.toJson() } -> std::convertible_to<QJsonValue>;
};

template <Jsonable T>
std::expected<QString, JsonableError> to_json_pretty(const T &value)
{
    return JsonableDetail::prettyText(QJsonValue(value.toJson()));
}

template <Jsonable T>
QString description(const T &value)
{
    auto text = to_json_pretty(value);
    return text ? *text : QStringLiteral("not convertible");
}
