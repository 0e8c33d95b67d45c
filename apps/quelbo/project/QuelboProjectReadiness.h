#pragma once

// How ready the parts of a project's Python set-up are, as the project
// status derives them from a snapshot; the status owns their texts.

enum class QuelboProjectInterpreterReadiness { issue, pythonIncompatible, pythonRequirementUnknown, ready, unverified };

enum class QuelboProjectVirtualEnvironmentReadiness { noProject, helperRequired, missing, ready, customInterpreter, embeddedRuntime };

enum class QuelboProjectLanguageServerReadiness {
    disabled,
    noProject,
    helperRequired,
    interpreterIssue,
    virtualEnvironmentMissing,
    toolsNotInspected,
    pyrightMissing,
    ready,
};
