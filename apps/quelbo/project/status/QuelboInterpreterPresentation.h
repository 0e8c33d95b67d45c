#pragma once

#include "apps/quelbo/project/QuelboProjectReadiness.h"

#include <QString>

struct QuelboProjectSnapshot;

// The words for the project's interpreter, one set for every view.
struct QuelboInterpreterPresentation {
    QString overviewText;
    QString statusStripText;
    QString sidebarBadgeText;
    QString sidebarSystemImage;
    QString help;
    QuelboProjectInterpreterReadiness readiness = QuelboProjectInterpreterReadiness::unverified;

    explicit QuelboInterpreterPresentation(const QuelboProjectSnapshot &snapshot);
};
