/*
 * Plain value types for the GitHub accounts and git identity that the Helper reports, each with a
 * JSON reader giving either the value or an error text, and a writer back to JSON.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

struct GitHubAccount {
    QString login;
    bool active = false;
    QString state;
    QString gitProtocol;
    static std::expected<GitHubAccount, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const GitHubAccount &) const = default;
};

// The reply of every GitHub account and git identity request.
struct GitHubAccountsStatus {
    // Both flags start false, so a default-made status claims neither success nor an installed
    // tool.
    bool ok = false;
    bool cliInstalled = false;
    QList<GitHubAccount> accounts;
    std::optional<QString> gitUserName;
    std::optional<QString> gitUserEmail;
    std::optional<QString> message;
    static std::expected<GitHubAccountsStatus, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const GitHubAccountsStatus &) const = default;
};

} // namespace QuelboHelperWire
