#pragma once

#include "apps/quelbo/project/QuelboProjectReadiness.h"

#include <QString>

struct QuelboProjectSnapshot;

// The words for the project's .venv, one set for every view.
struct QuelboVirtualEnvironmentPresentation {
    QString overviewText;
    QString statusStripText;
    QString help;
    QuelboProjectVirtualEnvironmentReadiness readiness = QuelboProjectVirtualEnvironmentReadiness::noProject;

    explicit QuelboVirtualEnvironmentPresentation(const QuelboProjectSnapshot &snapshot);
};
