#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// Reply of a buffered run, a project task and a coverage run.
struct RunResponse {
    bool ok = false;
    qint64 exitCode = 0;
    QString stdoutText;  // "stdout"
    QString stderrText;  // "stderr"
    std::optional<QString> pythonExecutable;
    std::optional<QString> virtualEnvironment;
    std::optional<QMap<QString, QString>> environmentVariables;
    std::optional<QString> coverageJSON;

    static std::expected<RunResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const RunResponse &) const = default;
};

// Reply of "v1/process/stop"; every key is required.
struct StopResponse {
    bool ok = false;
    bool stopped = false;
    QString message;

    static std::expected<StopResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const StopResponse &) const = default;
};

// What "v1/python/run/start" answers: the run to read from.
struct RunStreamStart {
    QString runID;
    QString pythonExecutable; // empty when an older Helper leaves it out

    static std::expected<RunStreamStart, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const RunStreamStart &) const = default;
};

// One read of "v1/python/run/read". Every field is read loosely: a field
// that does not fit counts as nothing new, so one bad read never ends a run.
struct RunStreamChunk {
    std::optional<qint64> stdoutCursor;
    std::optional<qint64> stderrCursor;
    QByteArray stdoutBytes; // "stdout", Base64 on the wire
    QByteArray stderrBytes; // "stderr", Base64 on the wire
    bool running = false;
    std::optional<qint32> exitCode;

    static std::expected<RunStreamChunk, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const RunStreamChunk &) const = default;
};

// The outcome of a project task run in the Helper.
struct ProjectTaskResult {
    bool ok = false;
    qint64 exitCode = 0;
    QString stdoutText;
    QString stderrText;
    std::optional<QString> pythonExecutable;
    std::optional<QString> virtualEnvironment;
    bool wasStopped = false; // a stop was sent for it while it ran

    bool operator==(const ProjectTaskResult &) const = default;
};

// The outcome of a coverage run in the Helper.
struct CoverageRunResult {
    qint32 exitCode = 0;
    QString output; // standard output and error, the blank one left out
    QString pythonExecutable;
    std::optional<QString> virtualEnvironment;
    bool wasStopped = false;
    std::optional<QString> coverageJSON; // coverage.py's JSON report

    bool operator==(const CoverageRunResult &) const = default;
};

} // namespace QuelboHelperWire
