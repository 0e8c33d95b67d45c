/*
 * Turns the type checker's JSON output into the project's diagnostics and shortens task output for
 * keeping. Text flows from pyrightDiagnostics through decodeReport, which checks the shape of the
 * whole report and uses position for the numbers, and then back into records with one-based
 * positions and paths relative to the project root. Input that cannot be used gives an empty list,
 * so a caller cannot tell a broken report from one with no findings.
 */
#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace {

// pyright's positions are zero-based integers; a value that cannot be made
// one-based within range spoils the whole report.
std::optional<int> position(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // A fraction changes on its way through the integer, so 3.5 is refused. The largest int is
    // refused too, because pyrightDiagnostics adds one to the result and the sum would not fit.
    if (d != static_cast<double>(static_cast<qint64>(d)) || d < 0 || d >= std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

// One finding as the report states it, with line and character still zero-based.
struct ReportEntry {
    QString file;
    QString severity;
    QString message;
    int line = 0;
    int character = 0;
    std::optional<QString> rule;
};

// All or nothing: one malformed entry discards the entries already read. An empty
// generalDiagnostics array is valid and gives an empty list, not a missing one.
std::optional<QList<ReportEntry>> decodeReport(const QByteArray &bytes)
{
    const auto document = QJsonDocument::fromJson(bytes);
    // Text that is not JSON parses to a null document, which fails this test as well.
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(QStringLiteral("generalDiagnostics"));
    if (!list.isArray())
        return std::nullopt;
    QList<ReportEntry> entries;
    for (const QJsonValue item : list.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject o = item.toObject();
        const QJsonValue file = o.value(QStringLiteral("file"));
        const QJsonValue severity = o.value(QStringLiteral("severity"));
        const QJsonValue message = o.value(QStringLiteral("message"));
        const QJsonValue range = o.value(QStringLiteral("range"));
        const QJsonValue rule = o.value(QStringLiteral("rule"));
        if (!file.isString() || !severity.isString() || !message.isString() || !range.isObject())
            return std::nullopt;
        const QJsonValue start = range.toObject().value(QStringLiteral("start"));
        if (!start.isObject())
            return std::nullopt;
        const auto line = position(start.toObject(), QStringLiteral("line"));
        const auto character = position(start.toObject(), QStringLiteral("character"));
        if (!line || !character)
            return std::nullopt;
        // The rule may be absent or null, but a value of another type, such as a number, spoils
        // the report.
        if (!rule.isUndefined() && !rule.isNull() && !rule.isString())
            return std::nullopt;
        entries.append({file.toString(), severity.toString(), message.toString(), *line, *character,
                        rule.isString() ? std::optional<QString>(rule.toString()) : std::nullopt});
    }
    return entries;
}

} // namespace

QList<QuelboProjectDiagnostic> QuelboProjectStore::pyrightDiagnostics(QuelboProjectTask task,
                                                                      const std::optional<QString> &standardOutput,
                                                                      const std::optional<QString> &standardError)
{
    if (task != QuelboProjectTask::analyze)
        return {};
    QString report;
    // The first stream with text other than white space is the one decoded. Standard error is used
    // only when standard output is missing or blank, not when it fails to parse.
    for (const auto *candidate : {&standardOutput, &standardError}) {
        if (!*candidate)
            continue;
        const QString trimmed = (*candidate)->trimmed();
        if (!trimmed.isEmpty()) {
            report = trimmed;
            break;
        }
    }
    if (report.isEmpty())
        return {};
    const auto entries = decodeReport(report.toUtf8());
    if (!entries)
        return {};
    const auto root = projectRootURL();
    if (!root)
        return {};
    QList<QuelboProjectDiagnostic> diagnostics;
    for (qsizetype i = 0; i < entries->size(); ++i) {
        const auto &e = (*entries)[i];
        if (e.file.isEmpty())
            continue;
        QuelboProjectDiagnostic d;
        d.filePath = QDir::cleanPath(e.file);
        // Stays empty for a file outside the project root; the diagnostic is still kept.
        d.relativePath = projectRelativePath(d.filePath, root);
        d.line = e.line + 1;
        d.column = e.character + 1;
        d.id = QStringLiteral("%1:%2:%3:%4").arg(d.filePath).arg(d.line).arg(d.column).arg(i);
        d.severity = e.severity;
        d.message = e.message;
        d.rule = e.rule;
        diagnostics.append(d);
    }
    return diagnostics;
}

std::optional<QString> trimmedTaskOutputPreview(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.size() <= 4000)
        return trimmed;
    // The end of the output is what survives: 5000 characters lose their first 1000, and the
    // result is 4004 long with the marker.
    return QStringLiteral("...\n") + trimmed.right(4000);
}
