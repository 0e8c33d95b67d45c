#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProjectTask.h"

// The result of the last project task, kept in the project record.
struct QuelboProjectTaskRecord {
    QuelboProjectTask task = QuelboProjectTask::compile;
    bool ok = false;
    int exitCode = 0;
    QDateTime finishedAt;
    std::optional<QString> pythonExecutable;
    std::optional<QString> virtualEnvironment;
    std::optional<QStringList> arguments;
    std::optional<QString> commandLine;
    std::optional<double> duration;
    std::optional<QString> stdoutPreview;
    std::optional<QString> stderrPreview;
    std::optional<QList<QuelboProjectDiagnostic>> diagnostics;
    std::optional<bool> stopped;

    // One-line and multi-line descriptions for the task overview and status views.
    QString summaryText() const;
    QString detailText() const;
    QString diagnosticsSummary() const;
    QString diagnosticsDetail() const;
    // Red when any diagnostic is an error, else orange.
    bool diagnosticsColorIsRed() const;

    static std::expected<QuelboProjectTaskRecord, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const QuelboProjectTaskRecord &) const = default;
};
