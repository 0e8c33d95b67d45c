/*
 * Converts one profile row to and from JSON, all or nothing: a single missing or mistyped key
 * rejects the row. Line and call counts pass through the local integer helper, and the times are
 * taken as plain doubles.
 */
#include "QuelboProfilerEntry.h"

#include <QJsonValue>

#include <cmath>

namespace {
// Whole numbers only: 12.0 gives 12, while 12.5 gives nothing. A missing key arrives as an
// undefined value, which is not a double and so gives nothing too.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::floor(number) != number)
        return std::nullopt;
    return static_cast<qint64>(number);
}
} // namespace

std::optional<QuelboProfilerEntry> QuelboProfilerEntry::fromJson(const QJsonObject &object)
{
    const QJsonValue file = object.value(QStringLiteral("file"));
    const QJsonValue function = object.value(QStringLiteral("function"));
    const QJsonValue totalTime = object.value(QStringLiteral("totalTime"));
    const QJsonValue cumulativeTime = object.value(QStringLiteral("cumulativeTime"));
    const auto line = integer(object.value(QStringLiteral("line")));
    const auto calls = integer(object.value(QStringLiteral("calls")));
    const auto primitiveCalls = integer(object.value(QStringLiteral("primitiveCalls")));
    if (!file.isString() || !function.isString() || !totalTime.isDouble() || !cumulativeTime.isDouble() || !line
        || !calls || !primitiveCalls)
        return std::nullopt;
    // Initialised by position, so the order must follow the member declarations; swapping calls
    // and primitiveCalls would still compile.
    return QuelboProfilerEntry{file.toString(), *line, function.toString(), *calls, *primitiveCalls,
                               totalTime.toDouble(), cumulativeTime.toDouble()};
}

QJsonObject QuelboProfilerEntry::toJson() const
{
    // These keys are spelled separately from those in fromJson and must match them.
    return {{QStringLiteral("file"), file},
            {QStringLiteral("line"), line},
            {QStringLiteral("function"), function},
            {QStringLiteral("calls"), calls},
            {QStringLiteral("primitiveCalls"), primitiveCalls},
            {QStringLiteral("totalTime"), totalTime},
            {QStringLiteral("cumulativeTime"), cumulativeTime}};
}
