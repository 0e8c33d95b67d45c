#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperTerminalTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// The terminal requests of the Helper client (each waits at most 3 s).
class QuelboHelperTerminalClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using TerminalSession = QuelboHelperWire::TerminalSession;
    using TerminalOutput = QuelboHelperWire::TerminalOutput;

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
};
