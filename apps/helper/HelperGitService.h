#pragma once

#include "apps/helper/HelperReply.h"

// The git command channel: each operation word becomes one fixed git command
// line (argv, never a shell) whose output the application's readers expect;
// and the git identity.
namespace HelperGitService {

HelperReply command(const QJsonObject &body);
HelperReply identity(const QJsonObject &body);

} // namespace HelperGitService
