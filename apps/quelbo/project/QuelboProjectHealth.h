#pragma once

#include <QList>
#include <QString>

// Ordered from best to worst, so the worst finding is the maximum.
enum class QuelboProjectHealthSeverity { ok, warning, error };

QString quelboProjectHealthSeverityRaw(QuelboProjectHealthSeverity severity);

struct QuelboProjectHealthIssue {
    QString id;
    QString message;
    QuelboProjectHealthSeverity severity = QuelboProjectHealthSeverity::ok;
    bool operator==(const QuelboProjectHealthIssue &) const = default;
};

// The project's set-up findings; its severity is the worst finding's.
struct QuelboProjectHealth {
    QuelboProjectHealthSeverity severity = QuelboProjectHealthSeverity::ok;
    QList<QuelboProjectHealthIssue> issues;

    static QuelboProjectHealth fromIssues(QList<QuelboProjectHealthIssue> issues);
    QStringList issueIDs() const;
    // "Ready", "2 setup issues" or "1 warning"; read from the issues alone.
    QString summaryText() const;
    // One "Warnings: message" line per issue, in order.
    QString detailText() const;
    bool operator==(const QuelboProjectHealth &) const = default;
};
