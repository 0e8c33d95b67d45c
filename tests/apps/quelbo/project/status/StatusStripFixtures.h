#pragma once

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/status/QuelboToolchainFacts.h"

// Snapshots and toolchains the status strip's tests share.
namespace StatusStripFixtures {

// A project in the Helper's .venv, with everything in place.
inline QuelboProjectSnapshot readyProject()
{
    QuelboProjectSnapshot s;
    s.projectName = "demo";
    s.projectPath = "/home/u/demo";
    s.projectAccessStatus = QuelboProjectAccessStatus::active;
    s.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    s.interpreterPath = "/home/u/demo/.venv/bin/python";
    s.pythonVersion = "3.12.1";
    s.helperAvailable = true;
    s.helperStatus = "On";
    s.virtualEnvironmentExists = true;
    s.virtualEnvironmentPath = "/home/u/demo/.venv";
    return s;
}

// A bundled toolchain that can (or cannot) do everything.
inline QuelboToolchainFacts toolchain(bool compiles)
{
    return {[compiles](QuelboToolchainCapability) { return compiles; },
            [](QuelboToolchainCapability c) { return "No bundled " + quelboToolchainCapabilityRaw(c) + "."; }};
}

} // namespace StatusStripFixtures
