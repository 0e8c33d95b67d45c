#pragma once

#include "apps/quelbo/project/QuelboPythonRequirementStatus.h"

#include <QString>

#include <optional>

struct QuelboProjectSnapshot;

// Which Python version the project runs with and whether it meets the
// project's requires-python.
struct QuelboPythonVersionPresentation {
    QString overviewText;
    QString statusStripText;
    std::optional<QString> versionCheckText;
    std::optional<QString> versionCheckHelp;
    QString help;
    std::optional<QuelboPythonRequirementStatus> requirementStatus;

    explicit QuelboPythonVersionPresentation(const QuelboProjectSnapshot &snapshot);
};
