#pragma once

#include "apps/helper/HelperReply.h"

// The GitHub accounts known to the gh tool: list, sign in, switch, sign out.
// Every reply is the accounts status with the git identity.
namespace HelperGitHubService {

HelperReply accounts(const QJsonObject &body);
HelperReply login(const QJsonObject &body);
HelperReply switchAccount(const QJsonObject &body);
HelperReply logout(const QJsonObject &body);

} // namespace HelperGitHubService
