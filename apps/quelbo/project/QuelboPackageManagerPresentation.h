#pragma once

#include "apps/quelbo/project/QuelboPackageManagerState.h"

// What the project views show of a package state.
struct QuelboPackageManagerPresentation {
    QString summary;
    std::optional<QString> backendText;
    QString help;
    std::optional<QuelboPackageManagerState> state;

    explicit QuelboPackageManagerPresentation(const QuelboPackageManagerState &state);
};
