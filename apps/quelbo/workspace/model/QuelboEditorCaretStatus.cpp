/*
 * Turns the page's JSON report into a caret status in one step: each field is checked before the
 * struct is built, so no partly filled status comes out.
 */
#include "QuelboEditorCaretStatus.h"

#include <QJsonValue>

#include <cmath>

namespace {
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Fractions such as 2.5 are refused, not rounded. The bound stays below 2^53, where a double
    // still holds whole numbers exactly, and keeps the cast in range.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}
} // namespace

std::optional<QuelboEditorCaretStatus> QuelboEditorCaretStatus::fromJson(const QJsonObject &object)
{
    const auto line = wholeNumber(object.value(QStringLiteral("line")));
    const auto column = wholeNumber(object.value(QStringLiteral("column")));
    const auto tabSize = wholeNumber(object.value(QStringLiteral("tabSize")));
    const QJsonValue lineEnding = object.value(QStringLiteral("lineEnding"));
    const QJsonValue usesSpaces = object.value(QStringLiteral("usesSpaces"));
    if (!line || !column || !tabSize || !lineEnding.isString() || !usesSpaces.isBool())
        return std::nullopt;
    return QuelboEditorCaretStatus{*line, *column, lineEnding.toString(), usesSpaces.toBool(), *tabSize};
}
