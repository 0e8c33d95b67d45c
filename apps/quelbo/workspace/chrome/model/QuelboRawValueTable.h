#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The identifier enumerations keep one row per case, in case order, so a
// case is its row's index and a raw value is found by one walk.
namespace QuelboRawValueTable {

template <typename Row, std::size_t N>
const Row &row(const std::array<Row, N> &rows, decltype(Row::value) value)
{
    return rows[std::size_t(value)];
}

template <typename Row, std::size_t N>
std::optional<decltype(Row::value)> fromRaw(const std::array<Row, N> &rows, const QString &raw)
{
    for (const Row &r : rows) {
        if (raw == QLatin1String(r.raw))
            return r.value;
    }
    return std::nullopt;
}

template <typename Row, std::size_t N>
QList<decltype(Row::value)> allCases(const std::array<Row, N> &rows)
{
    QList<decltype(Row::value)> cases;
    for (const Row &r : rows)
        cases.append(r.value);
    return cases;
}

} // namespace QuelboRawValueTable
