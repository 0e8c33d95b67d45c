/*
 * Converts a checker's problem record to and from JSON, into display text and into a hash. The
 * severity stays the text that came in and is mapped to the enum only when level() is called, so
 * an unknown word is kept as it is. Reading and writing share one field list, and the hash covers
 * the same eight fields that equality compares.
 */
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
    // Reached only by a value outside the three enumerators; gives a null string.
    return {};
}

std::optional<QuelboProjectDiagnosticSeverity> quelboDiagnosticSeverityFromRaw(const QString &raw)
{
    // Searches through quelboDiagnosticSeverityRaw, so the spellings are kept in one place; a new
    // enumerator must be added to this list as well.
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
    // An empty rule counts as none, which avoids a trailing " ()".
    if (rule && !rule->isEmpty())
        return message + QStringLiteral(" (") + *rule + QLatin1Char(')');
    return message;
}

QuelboProjectDiagnosticSeverity QuelboProjectDiagnostic::level() const
{
    // Lower-cased first because the lookup is exact: "WARNING" gives warning, "fatal" gives
    // information.
    return quelboDiagnosticSeverityFromRaw(severity.toLower()).value_or(QuelboProjectDiagnosticSeverity::information);
}

// Generic in both parameters, so the same list serves a record being filled and a const one being
// written.
const auto quelboProjectDiagnosticFields = [](auto &m, auto &v) {
    m.required("id", v.id);
    m.required("filePath", v.filePath);
    m.optional("relativePath", v.relativePath);
    m.required("line", v.line);
    m.required("column", v.column);
    m.required("severity", v.severity);
    m.required("message", v.message);
    m.optional("rule", v.rule);
};

std::expected<QuelboProjectDiagnostic, QuelboJsonError> QuelboProjectDiagnostic::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboProjectDiagnostic, QuelboJsonError>(object, quelboProjectDiagnosticFields);
}

QJsonObject QuelboProjectDiagnostic::toJson() const
{
    return QuelboJson::write(*this, quelboProjectDiagnosticFields);
}

size_t qHash(const QuelboProjectDiagnostic &d, size_t seed)
{
    QtPrivate::QHashCombine combine;
    auto optionalHash = [&](size_t s, const std::optional<QString> &v) {
        // Mixes in presence first, so an absent value and an empty string feed the hash
        // differently, as equality tells them apart.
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
