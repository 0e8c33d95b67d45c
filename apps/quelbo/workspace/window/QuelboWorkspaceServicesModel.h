#pragma once

// The environment and services model's interface, as the window reaches it.
#include "apps/quelbo/workspace/services/QuelboWorkspaceServicesModel.h"
