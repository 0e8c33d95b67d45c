#pragma once

#include "apps/quelbo/project/QuelboDependencyStatus.h"

#include <QString>

#include <optional>

struct QuelboProjectSnapshot;

// The project's packages in words: the declared dependencies installed, or
// else the installed package count.
struct QuelboPackageStatusPresentation {
    QString overviewTitle;
    QString overviewValue;
    QString statusStripText;
    QString sidebarLabel;
    QString sidebarValue;
    QString help;
    std::optional<QuelboDependencyStatus> dependencyStatus;

    explicit QuelboPackageStatusPresentation(const QuelboProjectSnapshot &snapshot);
};
