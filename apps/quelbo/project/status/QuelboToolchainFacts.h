#pragma once

#include "apps/quelbo/runtime/QuelboToolchainCapability.h"

#include <QString>

#include <functional>

// What the application's own toolchain offers, as the presentations ask it;
// tests give their own answers.
struct QuelboToolchainFacts {
    std::function<bool(QuelboToolchainCapability)> isAvailable;
    std::function<QString(QuelboToolchainCapability)> unavailableMessage;

    // The toolchain in the application's resources.
    static QuelboToolchainFacts application();
};
