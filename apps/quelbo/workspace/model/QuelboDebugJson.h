#pragma once

#include <QJsonValue>

#include <cmath>
#include <optional>

// Debug Adapter Protocol values as the debugger reads them.
namespace QuelboDebugJson {

// A JSON number without a fractional part, as a 64-bit integer.
inline std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

} // namespace QuelboDebugJson
