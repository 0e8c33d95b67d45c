/*
 * Reduces a project's set-up findings to one severity and words them for display. fromIssues()
 * takes the worst severity once, when the value is built, and later changes to the list do not
 * update it. The two text methods read the list instead, so they stay right for a list filled in
 * by hand.
 */
#include "apps/quelbo/project/QuelboProjectHealth.h"

#include <QStringList>

#include <algorithm>

QString quelboProjectHealthSeverityRaw(QuelboProjectHealthSeverity severity)
{
    switch (severity) {
    case QuelboProjectHealthSeverity::ok:
        return QStringLiteral("ok");
    case QuelboProjectHealthSeverity::warning:
        return QStringLiteral("warning");
    case QuelboProjectHealthSeverity::error:
        return QStringLiteral("error");
    }
    // Reached only for a value outside the enumerators; the result is then a null string.
    return {};
}

QuelboProjectHealth QuelboProjectHealth::fromIssues(QList<QuelboProjectHealthIssue> issues)
{
    QuelboProjectHealth health;
    for (const auto &issue : issues)
        if (issue.severity > health.severity)
            health.severity = issue.severity;
    // Moved only after the loop, which still has to read the list.
    health.issues = std::move(issues);
    return health;
}

QStringList QuelboProjectHealth::issueIDs() const
{
    QStringList ids;
    for (const auto &issue : issues)
        ids << issue.id;
    return ids;
}

QString QuelboProjectHealth::summaryText() const
{
    if (issues.isEmpty())
        return QStringLiteral("Ready");
    const auto errors = std::count_if(issues.cbegin(), issues.cend(), [](const QuelboProjectHealthIssue &issue) {
        return issue.severity == QuelboProjectHealthSeverity::error;
    });
    // Errors hide warnings: one error and two warnings read "1 setup issue". Without errors, the
    // whole list is counted.
    if (errors > 0)
        return QStringLiteral("%1 setup issue%2").arg(errors).arg(errors == 1 ? "" : "s");
    return QStringLiteral("%1 warning%2").arg(issues.size()).arg(issues.size() == 1 ? "" : "s");
}

QString QuelboProjectHealth::detailText() const
{
    if (issues.isEmpty())
        return QStringLiteral("No project setup issues detected.");
    QStringList lines;
    for (const auto &issue : issues) {
        QString label = QStringLiteral("Ready");
        if (issue.severity == QuelboProjectHealthSeverity::warning)
            label = QStringLiteral("Warnings");
        else if (issue.severity == QuelboProjectHealthSeverity::error)
            label = QStringLiteral("Needs Setup");
        lines << label + QStringLiteral(": ") + issue.message;
    }
    return lines.join(QLatin1Char('\n'));
}
