#include "apps/quelbo/project/QuelboProjectTaskRecord.h"

std::expected<QuelboProjectTaskRecord, QuelboJsonError> QuelboProjectTaskRecord::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboProjectTaskRecord t;
    t.task = r.requiredEnum<QuelboProjectTask>(QStringLiteral("task"), &quelboProjectTaskFromRaw);
    t.ok = r.required<bool>(QStringLiteral("ok"));
    t.exitCode = r.required<int>(QStringLiteral("exitCode"));
    t.finishedAt = r.requiredReferenceDate(QStringLiteral("finishedAt"));
    t.pythonExecutable = r.optional<QString>(QStringLiteral("pythonExecutable"));
    t.virtualEnvironment = r.optional<QString>(QStringLiteral("virtualEnvironment"));
    t.arguments = r.optionalList<QString>(QStringLiteral("arguments"));
    t.commandLine = r.optional<QString>(QStringLiteral("commandLine"));
    t.duration = r.optional<double>(QStringLiteral("duration"));
    t.stdoutPreview = r.optional<QString>(QStringLiteral("stdoutPreview"));
    t.stderrPreview = r.optional<QString>(QStringLiteral("stderrPreview"));
    t.diagnostics = r.optionalList<QuelboProjectDiagnostic>(QStringLiteral("diagnostics"));
    t.stopped = r.optional<bool>(QStringLiteral("stopped"));
    if (!r.ok())
        return std::unexpected(r.error());
    return t;
}

QJsonObject QuelboProjectTaskRecord::toJson() const
{
    return quelbo_json::Writer()
        .put(QStringLiteral("task"), quelboProjectTaskRaw(task))
        .put(QStringLiteral("ok"), ok)
        .put(QStringLiteral("exitCode"), exitCode)
        .putReferenceDate(QStringLiteral("finishedAt"), finishedAt)
        .putOptional(QStringLiteral("pythonExecutable"), pythonExecutable)
        .putOptional(QStringLiteral("virtualEnvironment"), virtualEnvironment)
        .putOptionalList(QStringLiteral("arguments"), arguments)
        .putOptional(QStringLiteral("commandLine"), commandLine)
        .putOptional(QStringLiteral("duration"), duration)
        .putOptional(QStringLiteral("stdoutPreview"), stdoutPreview)
        .putOptional(QStringLiteral("stderrPreview"), stderrPreview)
        .putOptionalList(QStringLiteral("diagnostics"), diagnostics)
        .putOptional(QStringLiteral("stopped"), stopped)
        .object();
}
