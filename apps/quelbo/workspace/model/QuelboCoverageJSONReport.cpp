/*
 * Reads a coverage report from JSON on two levels: the outer fromJson walks the "files" object and
 * hands each entry to FileReport::fromJson, which collects its line lists through numbers. The
 * first malformed part ends the read with an error, so a caller gets a complete report or none.
 */
#include "QuelboCoverageJSONReport.h"


#include <QJsonArray>

namespace {

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so wholeness is tested by a round trip: 12.0 comes back as
    // 12.0 and passes, 12.5 comes back as 12.0 and is refused.
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

// A missing or null key is an empty list; anything but a list of whole
// numbers fails.
std::optional<QList<qint64>> numbers(const QJsonValue &value)
{
    QList<qint64> out;
    if (value.isUndefined() || value.isNull())
        return out;
    if (!value.isArray())
        return std::nullopt;
    for (const QJsonValue &element : value.toArray()) {
        auto n = wholeNumber(element);
        if (!n)
            return std::nullopt;
        out.append(*n);
    }
    return out;
}

} // namespace

std::expected<QuelboCoverageJSONReport::FileReport, QString>
QuelboCoverageJSONReport::FileReport::fromJson(const QJsonObject &object)
{
    FileReport report;
    auto executed = numbers(object.value(QStringLiteral("executed_lines")));
    if (!executed)
        return std::unexpected(QStringLiteral("\"executed_lines\": not a list of line numbers"));
    auto missing = numbers(object.value(QStringLiteral("missing_lines")));
    if (!missing)
        return std::unexpected(QStringLiteral("\"missing_lines\": not a list of line numbers"));
    report.executedLines = *executed;
    report.missingLines = *missing;
    const QJsonValue branches = object.value(QStringLiteral("missing_branches"));
    if (!branches.isUndefined() && !branches.isNull()) {
        if (!branches.isArray())
            return std::unexpected(QStringLiteral("\"missing_branches\": not a list"));
        for (const QJsonValue &branch : branches.toArray()) {
            // The array test comes first because numbers takes null for an empty list; a null
            // entry among the branches has to fail instead.
            auto pair = branch.isArray() ? numbers(branch) : std::nullopt;
            if (!pair)
                return std::unexpected(QStringLiteral("\"missing_branches\": not a list of line pairs"));
            report.missingBranches.append(*pair);
        }
    }
    return report;
}

std::expected<QuelboCoverageJSONReport, QString> QuelboCoverageJSONReport::fromJson(const QJsonObject &object)
{
    const QJsonValue files = object.value(QStringLiteral("files"));
    if (!files.isObject())
        return std::unexpected(files.isUndefined() || files.isNull() ? QStringLiteral("\"files\": missing")
                                                                       : QStringLiteral("\"files\": not an object"));
    QuelboCoverageJSONReport report;
    const QJsonObject map = files.toObject();
    // An empty "files" object skips the loop and gives an empty report, not an error.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().isObject())
            return std::unexpected(QStringLiteral("\"files\".\"%1\": not an object").arg(it.key()));
        auto file = FileReport::fromJson(it.value().toObject());
        // The inner error gains the path here, as in "files"."a.py": "missing_lines": not a list
        // of line numbers. Both texts go into one arg call, so a "%2" inside a path is not taken
        // for a placeholder.
        if (!file)
            return std::unexpected(QStringLiteral("\"files\".\"%1\": %2").arg(it.key(), file.error()));
        report.files.insert(it.key(), *file);
    }
    return report;
}
