/*
 * Converts task records to and from JSON through one shared field table, so both directions use
 * the same keys and the same split into required and optional fields.
 */
#include "apps/quelbo/project/QuelboProjectTaskRecord.h"

// Both parameters are generic because the same lambda serves reading into a record and writing
// from a const one.
const auto quelboProjectTaskRecordFields = [](auto &m, auto &v) {
    // The task is stored by its raw name, so changing a raw name makes older records unmatched.
    m.required("task", v.task, QuelboJson::enumeration(&quelboProjectTaskRaw, &quelboProjectTaskFromRaw));
    m.required("ok", v.ok);
    m.required("exitCode", v.exitCode);
    m.required("finishedAt", v.finishedAt, QuelboJson::referenceDate);
    m.optional("pythonExecutable", v.pythonExecutable);
    m.optional("virtualEnvironment", v.virtualEnvironment);
    m.optional("arguments", v.arguments);
    m.optional("commandLine", v.commandLine);
    m.optional("duration", v.duration);
    m.optional("stdoutPreview", v.stdoutPreview);
    m.optional("stderrPreview", v.stderrPreview);
    m.optional("diagnostics", v.diagnostics);
    m.optional("stopped", v.stopped);
};

std::expected<QuelboProjectTaskRecord, QuelboJsonError> QuelboProjectTaskRecord::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboProjectTaskRecord, QuelboJsonError>(object, quelboProjectTaskRecordFields);
}

QJsonObject QuelboProjectTaskRecord::toJson() const
{
    return QuelboJson::write(*this, quelboProjectTaskRecordFields);
}
