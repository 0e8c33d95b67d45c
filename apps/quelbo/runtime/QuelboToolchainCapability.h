/*
 * Names the jobs a toolchain can be asked for and declares the conversion between a case and its
 * text form, with a fixed list for walking through the cases.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

// What the toolchain can run; the raw value is the case name.
enum class QuelboToolchainCapability {
    compile,
    test,
    coverage,
    format,
    imports,
    refactor,
    typeCheck,
    lint,
    debug,
    packageBuild,
    analyze,
};

// Kept by hand: a new case must be added here too and the size raised, because the compiler does
// not notice one that is missing.
inline constexpr std::array<QuelboToolchainCapability, 11> allQuelboToolchainCapabilities = {
    QuelboToolchainCapability::compile,   QuelboToolchainCapability::test,     QuelboToolchainCapability::coverage,
    QuelboToolchainCapability::format,    QuelboToolchainCapability::imports,  QuelboToolchainCapability::refactor,
    QuelboToolchainCapability::typeCheck, QuelboToolchainCapability::lint,     QuelboToolchainCapability::debug,
    QuelboToolchainCapability::packageBuild, QuelboToolchainCapability::analyze,
};

QString quelboToolchainCapabilityRaw(QuelboToolchainCapability capability);
// Optional because text, unlike a case, may match nothing.
std::optional<QuelboToolchainCapability> quelboToolchainCapabilityFromRaw(const QString &raw);
