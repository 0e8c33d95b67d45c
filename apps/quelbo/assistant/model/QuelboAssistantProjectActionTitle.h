#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantProjectAction.h"

#include <QString>

// The name a project action goes by on its review button and in its
// confirmation: "Run Tests", "Run Active Configuration", …
QString quelboAssistantProjectActionTitle(const QuelboAssistantProjectAction &action);
