#include "apps/quelbo/project/QuelboProjectHealth.h"

#include <QStringList>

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
    return {};
}

QuelboProjectHealth QuelboProjectHealth::fromIssues(QList<QuelboProjectHealthIssue> issues)
{
    QuelboProjectHealth health;
    for (const auto &issue : issues)
        if (issue.severity > health.severity)
            health.severity = issue.severity;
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
