/*
 * Answers questions about a project snapshot that need more than one field or a fixed wording. The
 * functions are free of state and only read the snapshot, so they can be called in any order.
 * languageServerReadiness is a chain of early returns in which the first obstacle found is the one
 * reported.
 */
#include "QuelboProjectSnapshotFacts.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"

namespace QuelboProjectSnapshotFacts {

QString runEnvironmentSummary(const QuelboProjectSnapshot &snapshot)
{
    const auto count = snapshot.runEnvironmentVariables.size();
    if (count == 0)
        return QStringLiteral("None");
    return QString::number(count) + QStringLiteral(" variable") + (count == 1 ? QString() : QStringLiteral("s"));
}

QList<QuelboRunEnvironmentEntry> sortedRunEnvironmentVariables(const QuelboProjectSnapshot &snapshot)
{
    return sortedEnvironmentEntries(snapshot.runEnvironmentVariables);
}

std::optional<QuelboProjectOverviewAction> helperSetupAction(const QuelboProjectSnapshot &snapshot)
{
    // The saved mode counts: a project set to its .venv falls back to the
    // embedded runtime while the Helper is away, and is exactly the one
    // that needs it.
    const bool wantsHelper = snapshot.interpreterMode != QuelboInterpreterMode::embedded ||
                             snapshot.configuredInterpreterMode != QuelboInterpreterMode::embedded;
    // The action is offered only when all three hold: a project is open, a mode other than
    // embedded is active or saved, and the Helper is not available.
    if (!snapshot.projectPath || !wantsHelper || snapshot.helperAvailable)
        return std::nullopt;
    return QuelboProjectOverviewAction::make(QuelboProjectOverviewAction::Kind::getHelper);
}

QuelboProjectLanguageServerReadiness languageServerReadiness(const QuelboProjectSnapshot &snapshot, const QuelboToolchainFacts &toolchain)
{
    using R = QuelboProjectLanguageServerReadiness;
    // The order matters: the user's switch comes first, then the project, then the Helper, and
    // only then the facts about the project environment.
    if (!snapshot.languageServerEnabled)
        return R::disabled;
    if (!snapshot.projectPath)
        return R::noProject;
    if (!snapshot.helperAvailable) {
        // A custom interpreter is not replaced by the bundled toolchain; without the Helper it
        // waits for it. The other modes take whatever the application's toolchain offers.
        if (snapshot.interpreterMode == QuelboInterpreterMode::custom)
            return R::helperRequired;
        return toolchain.isAvailable(QuelboToolchainCapability::analyze) ? R::ready : R::pyrightMissing;
    }
    if (snapshot.interpreterWarning)
        return R::interpreterIssue;
    // Tested before the tools, so a missing .venv is reported as such and not as tools that were
    // not inspected.
    if (snapshot.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment && !snapshot.virtualEnvironmentExists)
        return R::virtualEnvironmentMissing;
    // Until the tools were inspected, pyrightAvailable says nothing, so it is read only after this
    // test.
    if (!snapshot.projectToolStatus.toolsInspected)
        return R::toolsNotInspected;
    return snapshot.projectToolStatus.pyrightAvailable ? R::ready : R::pyrightMissing;
}

QString interpreterModeName(QuelboInterpreterMode mode)
{
    switch (mode) {
    case QuelboInterpreterMode::embedded:
        return QStringLiteral("Embedded");
    case QuelboInterpreterMode::helperVirtualEnvironment:
        return QStringLiteral("Project .venv");
    case QuelboInterpreterMode::custom:
        return QStringLiteral("Custom");
    }
    // Reached only by a value outside the listed modes, which gets an empty name.
    return {};
}

} // namespace QuelboProjectSnapshotFacts
