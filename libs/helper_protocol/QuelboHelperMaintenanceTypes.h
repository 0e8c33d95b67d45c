/*
 * Plain values for the Helper's uninstall, restart and MCP calls, where each fromJson returns
 * either the value or an error text and toJson builds the object for the other direction.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// Reply of "v1/helper/uninstall".
struct HelperUninstallResponse {
    // Starts false, so a reply that was never filled in does not read as success.
    bool ok = false;
    QString message;
    static std::expected<HelperUninstallResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// Reply of "v1/helper/restart".
struct HelperRestartResponse {
    bool ok = false;
    QString message;
    static std::expected<HelperRestartResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// Body of "v1/mcp/enabled".
struct MCPEnabledPayload {
    bool enabled = false;
    static std::expected<MCPEnabledPayload, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// Reply of "v1/mcp/enabled".
struct MCPControlResponse {
    bool ok = false;
    bool installed = false;
    bool enabled = false;
    // Kept apart from an empty string, so that no path at all can be told from a blank one.
    std::optional<QString> executablePath;
    QString message;
    static std::expected<MCPControlResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace QuelboHelperWire
