#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperDebugTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// The debug-session requests of the Helper client (Helper 0.5.0 or later).
class QuelboHelperDebugClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using DebugSessionStart = QuelboHelperWire::DebugSessionStart;
    using DebugOutput = QuelboHelperWire::DebugOutput;

    Result<QJsonObject> request(const QString &path, const QJsonObject &body) const;
    Result<DebugSessionStart> startSession(const QUrl &projectFolder, const QUrl &workingDirectory,
                                           const std::optional<QString> &customInterpreterPath,
                                           const QString &bundledDebugpyPath) const;
    // A session of its own for a child process of the debugged program, on
    // the port the session's adapter offered for it ("debugpyAttach").
    Result<DebugSessionStart> attachChildSession(const QString &sessionID, int port) const;
    // Reads adapter messages past cursor and error output past stderrCursor.
    Result<DebugOutput> readOutput(const QString &sessionID, qint64 cursor, qint64 stderrCursor) const;
    void closeSession(const QString &sessionID) const;
    // The body of "v1/debug/write" for one encoded protocol message.
    static QJsonObject writeBody(const QString &sessionID, const QByteArray &message);
};
