#pragma once

#include "QuelboRunSettingsStatus.h"

#include "apps/quelbo/project/QuelboInterpreterMode.h"
#include "apps/quelbo/project/QuelboPythonRequirementStatus.h"

#include <QString>

#include <optional>

// The texts of the interpreter section: what the edited mode and path mean
// now, measured against the saved interpreter as last inspected (the
// "displayed" facts, which editing does not change).
struct QuelboProjectInterpreterSettingsPresentation {
    QuelboInterpreterMode interpreterMode = QuelboInterpreterMode::embedded;
    QString customInterpreterPath;
    std::optional<QString> projectRoot;
    bool displayedHelperAvailable = false;
    std::optional<QString> displayedHelperVersion;
    std::optional<QString> displayedVirtualEnvironmentPath;
    bool displayedVirtualEnvironmentExists = false;
    std::optional<QString> displayedVirtualEnvironmentFailure;
    QString displayedActivePythonVersion;
    QString displayedActiveInterpreterPath;
    std::optional<QuelboPythonRequirementStatus> displayedPythonRequirementStatus;

    // The executable the edited choice implies, or a word for it.
    QString selectedInterpreterPath() const;
    bool isPendingInterpreterSelection() const;
    // " 1.4.0", or nothing.
    QString helperVersionSuffix() const;
    // The rows of the section.
    QuelboRunSettingsStatus customInterpreterStatus() const;
    QuelboRunSettingsStatus pythonVersionStatus() const;
    QuelboRunSettingsStatus pythonRequirementStatus() const;
    QuelboRunSettingsStatus virtualEnvironmentStatus() const;
    QString virtualEnvironmentHelp() const;
    bool showsVirtualEnvironmentPath() const;
    bool showsHelperControls() const;
};

// The text two interpreter paths are compared by: trimmed, and for an
// absolute path cleaned with its symbolic links resolved.
QString normalizedInterpreterPath(const QString &path);
