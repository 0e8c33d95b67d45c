#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// What "v1/debug/start" answers; every text is required.
struct DebugSessionStart {
    QString sessionID;
    QString pythonExecutable;
    QString workingDirectory;
    // The Helper opens sessions for the program's child processes
    // ("v1/debug/attach"); a Helper without it leaves them undebugged.
    bool attachesChildProcesses = false;

    static std::expected<DebugSessionStart, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const DebugSessionStart &) const = default;
};

// One read of a debug session: the adapter's messages and error output.
struct DebugOutput {
    QList<QByteArray> messages;     // each Base64 on the wire
    qint64 cursor = 0;
    bool running = false;
    std::optional<qint32> exitCode;
    QString stderrText;             // "stderr", empty when absent
    std::optional<qint64> stderrCursor;
    bool stderrTruncated = false;
    bool truncated = false;

    static std::expected<DebugOutput, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const DebugOutput &) const = default;
};

} // namespace QuelboHelperWire
