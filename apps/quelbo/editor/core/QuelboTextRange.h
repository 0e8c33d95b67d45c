#pragma once

#include <QtGlobal>

// A range of UTF-16 code units (location and length), the unit in which the
// editor rules count every position.
struct QuelboTextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    constexpr qsizetype end() const { return location + length; }
    constexpr bool isEmpty() const { return length == 0; }
    // True when the two ranges share at least one unit.
    constexpr bool intersects(const QuelboTextRange &other) const
    {
        return location < other.end() && other.location < end();
    }
    constexpr bool operator==(const QuelboTextRange &) const = default;
};
