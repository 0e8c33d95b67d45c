#pragma once

#include <QJsonValue>
#include <QString>

#include <concepts>
#include <expected>

enum class QuelboJsonTextError { invalidValue };

QString jsonTextErrorMessage(QuelboJsonTextError error);

namespace QuelboJsonTextDetail {
// Pretty JSON text of any JSON value, scalars included; fails on values JSON
// cannot carry (non-finite numbers, undefined).
std::expected<QString, QuelboJsonTextError> prettyText(const QJsonValue &value);
} // namespace QuelboJsonTextDetail

// A model value that gives its JSON form; its description is that JSON text.
template <typename T>
concept QuelboJsonText = requires(const T &value) {
    { value.toJson() } -> std::convertible_to<QJsonValue>;
};

template <QuelboJsonText T>
std::expected<QString, QuelboJsonTextError> prettyJsonText(const T &value)
{
    return QuelboJsonTextDetail::prettyText(QJsonValue(value.toJson()));
}

template <QuelboJsonText T>
QString description(const T &value)
{
    auto text = prettyJsonText(value);
    return text ? *text : QStringLiteral("not convertible");
}
