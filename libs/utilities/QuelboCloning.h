#pragma once

#include "libs/utilities/QuelboJsonCoding.h"

#include <optional>

// A deep copy made by writing the value as JSON and reading it back; any
// failure gives no value.
class QuelboCloning {
public:
    template <typename T>
    static std::optional<T> clone(const T &value)
    {
        const auto json = QuelboJsonCodingDetail::encode(value);
        if (!json)
            return std::nullopt;
        const auto reparsed = QuelboJsonCodingDetail::parse(jsonBytes(*json, false));
        if (!reparsed)
            return std::nullopt;
        auto copy = QuelboJsonCodingDetail::decode<T>(*reparsed);
        if (!copy)
            return std::nullopt;
        return std::move(*copy);
    }
};
