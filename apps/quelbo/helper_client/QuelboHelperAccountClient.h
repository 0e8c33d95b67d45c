#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboGitHubAccountTypes.h"

#include <QMap>
#include <QString>

#include <optional>

// The account requests of the Helper client: GitHub accounts and the git identity.
class QuelboHelperAccountClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using GitHubAccount = QuelboHelperWire::GitHubAccount;
    using GitHubAccountsStatus = QuelboHelperWire::GitHubAccountsStatus;

    // Only a POST carries the body; the time-out is the client's unless given.
    Result<GitHubAccountsStatus> githubRequest(const QString &path, const QString &method,
                                               const QMap<QString, QString> &body,
                                               std::optional<double> timeout = std::nullopt) const;
    Result<GitHubAccountsStatus> switchGitHubAccount(const QString &login) const;
    Result<GitHubAccountsStatus> logOutGitHubAccount(const QString &login) const;
    Result<GitHubAccountsStatus> setGitIdentity(const QString &name, const QString &email) const;
};
