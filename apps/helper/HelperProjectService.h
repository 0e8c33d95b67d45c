#pragma once

#include "apps/helper/HelperReply.h"

// A project's environment and the tools run in it: the environment's
// description, the virtual environment, pip installs, the declared
// dependencies, the named project tasks and coverage.
namespace HelperProjectService {

HelperReply environment(const QJsonObject &body);
HelperReply ensureVenv(const QJsonObject &body);
HelperReply pipInstall(const QJsonObject &body);
HelperReply installDependencies(const QJsonObject &body);
HelperReply task(const QJsonObject &body);
HelperReply coverage(const QJsonObject &body);

} // namespace HelperProjectService
