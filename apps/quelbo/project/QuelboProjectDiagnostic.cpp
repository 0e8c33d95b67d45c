#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QFileInfo>

QString quelboDiagnosticSeverityRaw(QuelboProjectDiagnosticSeverity severity)
{
    switch (severity) {
    case QuelboProjectDiagnosticSeverity::error:
        return QStringLiteral("error");
    case QuelboProjectDiagnosticSeverity::warning:
        return QStringLiteral("warning");
    case QuelboProjectDiagnosticSeverity::information:
        return QStringLiteral("information");
    }
    return {};
}

std::optional<QuelboProjectDiagnosticSeverity> quelboDiagnosticSeverityFromRaw(const QString &raw)
{
    for (auto s : {QuelboProjectDiagnosticSeverity::error, QuelboProjectDiagnosticSeverity::warning,
                   QuelboProjectDiagnosticSeverity::information})
        if (quelboDiagnosticSeverityRaw(s) == raw)
            return s;
    return std::nullopt;
}

QString quelboDiagnosticSeverityLabel(QuelboProjectDiagnosticSeverity severity)
{
    switch (severity) {
    case QuelboProjectDiagnosticSeverity::error:
        return QStringLiteral("Error");
    case QuelboProjectDiagnosticSeverity::warning:
        return QStringLiteral("Warning");
    case QuelboProjectDiagnosticSeverity::information:
        return QStringLiteral("Info");
    }
    return {};
}

QString QuelboProjectDiagnostic::locationText() const
{
    const QString where = relativePath ? *relativePath : QFileInfo(filePath).fileName();
    return where + QLatin1Char(':') + QString::number(line) + QLatin1Char(':') + QString::number(column);
}

QString QuelboProjectDiagnostic::displayMessage() const
{
    if (rule && !rule->isEmpty())
        return message + QStringLiteral(" (") + *rule + QLatin1Char(')');
    return message;
}

QuelboProjectDiagnosticSeverity QuelboProjectDiagnostic::level() const
{
    return quelboDiagnosticSeverityFromRaw(severity.toLower()).value_or(QuelboProjectDiagnosticSeverity::information);
}

std::expected<QuelboProjectDiagnostic, QuelboJsonError> QuelboProjectDiagnostic::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboProjectDiagnostic d;
    d.id = r.required<QString>(QStringLiteral("id"));
    d.filePath = r.required<QString>(QStringLiteral("filePath"));
    d.relativePath = r.optional<QString>(QStringLiteral("relativePath"));
    d.line = r.required<int>(QStringLiteral("line"));
    d.column = r.required<int>(QStringLiteral("column"));
    d.severity = r.required<QString>(QStringLiteral("severity"));
    d.message = r.required<QString>(QStringLiteral("message"));
    d.rule = r.optional<QString>(QStringLiteral("rule"));
    if (!r.ok())
        return std::unexpected(r.error());
    return d;
}

QJsonObject QuelboProjectDiagnostic::toJson() const
{
    return quelbo_json::Writer()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("filePath"), filePath)
        .putOptional(QStringLiteral("relativePath"), relativePath)
        .put(QStringLiteral("line"), line)
        .put(QStringLiteral("column"), column)
        .put(QStringLiteral("severity"), severity)
        .put(QStringLiteral("message"), message)
        .putOptional(QStringLiteral("rule"), rule)
        .object();
}

size_t qHash(const QuelboProjectDiagnostic &d, size_t seed)
{
    QtPrivate::QHashCombine combine;
    auto optionalHash = [&](size_t s, const std::optional<QString> &v) {
        s = combine(s, v.has_value());
        return v ? combine(s, *v) : s;
    };
    seed = combine(seed, d.id);
    seed = combine(seed, d.filePath);
    seed = optionalHash(seed, d.relativePath);
    seed = combine(seed, d.line);
    seed = combine(seed, d.column);
    seed = combine(seed, d.severity);
    seed = combine(seed, d.message);
    return optionalHash(seed, d.rule);
}
