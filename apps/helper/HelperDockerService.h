#pragma once

#include "apps/helper/HelperReply.h"

// The project's Docker state and container actions, through the docker tool.
namespace HelperDockerService {

HelperReply status(const QJsonObject &body);
HelperReply container(const QJsonObject &body);

} // namespace HelperDockerService
