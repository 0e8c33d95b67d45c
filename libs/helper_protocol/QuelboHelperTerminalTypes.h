#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// A shell the Helper started; its id names it in every later request.
struct TerminalSession {
    QString id;               // "sessionID"
    QString shell;
    QString workingDirectory;

    // Every key is required and must be a text.
    static std::expected<TerminalSession, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const TerminalSession &) const = default;
};

// One read of a session's output.
struct TerminalOutput {
    QByteArray data;                 // "output", Base64 on the wire
    qint64 cursor = 0;               // send it with the next read
    bool running = false;
    std::optional<qint32> exitCode;  // when the Helper gave a number
    bool truncated = false;          // false unless a Boolean says otherwise

    static std::expected<TerminalOutput, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const TerminalOutput &) const = default;
};

} // namespace QuelboHelperWire
