#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperTerminalTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// The terminal requests of the Helper client (each waits at most 3 s), and
// the command channel built on them: one shell command in a fresh terminal.
class QuelboHelperTerminalClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using TerminalSession = QuelboHelperWire::TerminalSession;
    using TerminalOutput = QuelboHelperWire::TerminalOutput;
    struct TerminalCommandResult {
        qint32 exitStatus = 0;
        QByteArray output; // standard output and error as the command wrote them
    };

    // --- Sessions -------------------------------------------------------------
    // POSTs a terminal request; the reply object when "ok" is true. A reply
    // that is not JSON, a time-out or a lost connection is unavailable.
    Result<QJsonObject> request(const QString &path, const QJsonObject &body) const;
    Result<TerminalSession> start(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory, int columns,
                                  int rows, bool loginShell) const;
    // Asks the Helper to wait up to 500 ms for output past the cursor; pass
    // the reply's cursor to the next read.
    Result<TerminalOutput> read(const QString &sessionID, qint64 cursor) const;
    Result<void> resize(const QString &sessionID, int columns, int rows) const;
    Result<void> interrupt(const QString &sessionID) const;
    // Never fails: a session the Helper no longer knows is closed already.
    void close(const QString &sessionID) const;
    // The body of "v1/terminal/write" (send it with request).
    static QJsonObject writeBody(const QString &sessionID, const QString &input);

    // --- Command channel --------------------------------------------------------
    // The shell line that runs the command with its output framed in Base64.
    static QString commandLine(const QString &command);
    // Runs one shell command in a fresh Helper terminal, which is closed in
    // the background on every way out. A non-zero exit status is a result;
    // each read waits up to 500 ms while there is no output.
    Result<TerminalCommandResult> runCommand(const QUrl &projectURL, const QString &command, int maxReads) const;
    // The exit status after the last end marker of a command's framed output.
    static std::optional<qint32> terminalExitStatus(const QByteArray &output, const QString &endMarker);
    // The Base64 payload between the last begin and end markers.
    static std::optional<QByteArray> terminalBase64Payload(const QByteArray &output, const QString &beginMarker,
                                                           const QString &endMarker);

private:
    // The start of a terminal; the command channel asks for a plain POSIX
    // shell without start-up files ("commandShell").
    Result<TerminalSession> startSession(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory,
                                         int columns, int rows, bool loginShell, bool commandShell) const;
};
