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

    static std::expected<QuelboProjectTaskRecord, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const QuelboProjectTaskRecord &) const = default;
};
