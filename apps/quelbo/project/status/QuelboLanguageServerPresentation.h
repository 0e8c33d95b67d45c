#pragma once

#include "QuelboToolchainFacts.h"

#include "apps/quelbo/project/QuelboProjectReadiness.h"

#include <QString>

struct QuelboProjectSnapshot;

// How ready project-aware analysis is, in words: through Pyright in the
// project environment via the Helper, or through the application's toolchain.
struct QuelboLanguageServerPresentation {
    QString overviewText;
    QString statusStripText;
    QString sidebarBadgeText;
    QString sidebarSystemImage;
    QString analysisInterpreter;
    QString help;
    QuelboProjectLanguageServerReadiness readiness = QuelboProjectLanguageServerReadiness::disabled;

    explicit QuelboLanguageServerPresentation(const QuelboProjectSnapshot &snapshot,
                                              const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());
};
