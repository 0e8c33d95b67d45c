#pragma once

#include "libs/utilities/QuelboJsonCoding.h"

#include <optional>

// A deep copy made by writing the value as JSON and reading it back; any
// failure gives no value.
class ZoClonableUtility {
public:
    template <typename T>
    static std::optional<T> clone(const T &value)
    {
        const auto json = zo_json_detail::encode(value);
        if (!json)
            return std::nullopt;
        const auto reparsed = zo_json_detail::parse(zo_json_bytes(*json, false));
        if (!reparsed)
            return std::nullopt;
        auto copy = zo_json_detail::decode<T>(*reparsed);
        if (!copy)
            return std::nullopt;
        return std::move(*copy);
    }
};
