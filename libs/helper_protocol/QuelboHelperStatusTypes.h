#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// Reply of "v1/status".
struct HelperStatus {
    bool ok = false;
    std::optional<QString> version;
    std::optional<bool> authenticated;
    std::optional<bool> mcpAvailable;
    std::optional<bool> mcpInstalled;
    std::optional<bool> mcpEnabled;
    std::optional<QString> mcpExecutablePath;

    // Answering, working and having verified this application.
    bool isConnected() const { return ok && authenticated.value_or(false); }

    static std::expected<HelperStatus, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const HelperStatus &) const = default;
};

// Reply of "v1/helper/technical-status"; every key is required.
struct HelperTechnicalStatus {
    bool ok = false;
    QString version;
    QString serviceIdentifier;
    QString transport;
    qint32 processIdentifier = 0;
    qint64 uptimeSeconds = 0;
    qint64 activeProcessCount = 0;
    qint64 queuedCancellationCount = 0;
    qint64 terminalSessionCount = 0;
    qint64 terminalSessionLimit = 0;
    QString gitCommandChannel;
    qint64 outputLimitBytes = 0;

    static std::expected<HelperTechnicalStatus, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const HelperTechnicalStatus &) const = default;
};

} // namespace QuelboHelperWire
