#pragma once

#include "libs/utilities/QuelboSystemError.h"
#include "libs/utilities/QuelboJsonEncodable.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

#include <concepts>
#include <expected>
#include <optional>
#include <type_traits>

// What the JSON helpers need of a type: a JSON form and a way back.
// Encoding: encodeJson() of a QuelboJsonEncodable, or a toJson() member. Decoding: a
// static fromJson() taking a QJsonValue or QJsonObject and giving the value,
// an optional or an expected.
namespace QuelboJsonCodingDetail {

template <typename T>
std::expected<QJsonValue, QuelboError> encode(const T &value)
{
    if constexpr (std::is_base_of_v<QuelboJsonEncodable, T>)
        return value.encodeJson();
    else
        return QJsonValue(value.toJson());
}

template <typename R>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};
template <typename R>
struct IsExpected : std::false_type {};
template <typename U, typename E>
struct IsExpected<std::expected<U, E>> : std::true_type {};

inline QuelboPlatformError decodingError()
{
    return QuelboPlatformError{QStringLiteral("QuelboJsonDecoding"), 4864,
                           QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.")};
}

template <typename T>
std::expected<T, QuelboError> decode(const QJsonValue &json)
{
    auto call = [&] {
        if constexpr (requires { T::fromJson(json); })
            return T::fromJson(json);
        else
            return T::fromJson(json.toObject());
    };
    if constexpr (!requires { T::fromJson(json); }) {
        if (!json.isObject())
            return std::unexpected(decodingError());
    }
    using R = decltype(call());
    if constexpr (IsOptional<R>::value) {
        R result = call();
        if (!result)
            return std::unexpected(decodingError());
        return std::move(*result);
    } else if constexpr (IsExpected<R>::value) {
        R result = call();
        if (!result)
            return std::unexpected(decodingError());
        return std::move(*result);
    } else {
        return call();
    }
}

// Parses any JSON text, a scalar at the top level included.
inline std::expected<QJsonValue, QuelboError> parse(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + data + "]", &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return std::unexpected(QuelboPlatformError{QStringLiteral("QJsonParseError"), int(error.error),
                                               error.error == QJsonParseError::NoError ? QStringLiteral("more than one value")
                                                                                       : error.errorString()});
    return wrapped.array().first();
}

} // namespace QuelboJsonCodingDetail

// Reads a value from a JSON file.
class QuelboJsonCoding {
public:
    template <typename T>
    static std::expected<T, QuelboError> readJson(const std::optional<QUrl> &url)
    {
        if (!url || url->isEmpty() || !QFileInfo::exists(url->toLocalFile()))
            return std::unexpected(QuelboJsonCodingError::urlMissing);
        QFile file(url->toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(QuelboPlatformError{QStringLiteral("QFileDevice"), int(file.error()), file.errorString()});
        const auto json = QuelboJsonCodingDetail::parse(file.readAll());
        if (!json)
            return std::unexpected(json.error());
        return QuelboJsonCodingDetail::decode<T>(*json);
    }
};
