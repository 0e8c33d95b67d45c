/*
 * Works out one readiness value for the project's interpreter and derives the view texts from it.
 * The constructor runs in three steps: it picks the readiness and overview text, then the symbol
 * and short texts that follow from that readiness, and last the multi-line help, which reads the
 * snapshot again for details. The snapshot is only read.
 */
#include "QuelboInterpreterPresentation.h"

#include "QuelboProjectSnapshotFacts.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"

QuelboInterpreterPresentation::QuelboInterpreterPresentation(const QuelboProjectSnapshot &snapshot)
{
    using R = QuelboProjectInterpreterReadiness;
    const QString mode = QuelboProjectSnapshotFacts::interpreterModeName(snapshot.interpreterMode);
    // A warning outranks the version requirement, so a matching Python version still shows as an
    // issue while a warning is set.
    if (snapshot.interpreterWarning) {
        readiness = R::issue;
        overviewText = QStringLiteral("Interpreter issue");
    } else if (const auto &requirement = snapshot.pythonRequirementStatus) {
        // matchesRequirement has three states: unset means the requirement could not be decided,
        // and it must be tested before the value is read. Unset gives pythonRequirementUnknown,
        // false gives pythonIncompatible, true gives ready.
        if (!requirement->matchesRequirement) {
            readiness = R::pythonRequirementUnknown;
            overviewText = QStringLiteral("Python requirement not verified");
        } else if (!*requirement->matchesRequirement) {
            readiness = R::pythonIncompatible;
            overviewText = QStringLiteral("Python incompatible");
        } else {
            readiness = R::ready;
            overviewText = QStringLiteral("Ready");
        }
    } else {
        // Without a requirement status there is nothing to compare the version with, so the
        // interpreter is called unverified, not ready.
        readiness = R::unverified;
        overviewText = QStringLiteral("Not verified");
    }

    // An undecided requirement does not count as a warning: it keeps the terminal symbol and shows
    // up only in the texts.
    const bool warns = readiness == R::issue || readiness == R::pythonIncompatible;
    sidebarSystemImage = warns ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("terminal");
    switch (readiness) {
    case R::issue:
        statusStripText = QStringLiteral("Interpreter: ") + mode + QStringLiteral(" Issue");
        sidebarBadgeText = mode + QStringLiteral(" Issue");
        break;
    case R::pythonIncompatible:
        statusStripText = QStringLiteral("Interpreter: Python incompatible");
        sidebarBadgeText = QStringLiteral("Python incompatible");
        break;
    // The strip adds "Check" while the badge shows the plain mode: for the custom mode,
    // "Interpreter: Custom Check" beside "Custom".
    case R::pythonRequirementUnknown:
        statusStripText = QStringLiteral("Interpreter: ") + mode + QStringLiteral(" Check");
        sidebarBadgeText = mode;
        break;
    case R::ready:
    case R::unverified:
        statusStripText = QStringLiteral("Interpreter: ") + mode;
        sidebarBadgeText = mode;
        break;
    }

    QStringList lines{QStringLiteral("Interpreter: ") + mode, QStringLiteral("Python: ") + snapshot.pythonVersion,
                      QStringLiteral("Executable: ") + snapshot.interpreterPath};
    if (snapshot.interpreterMode == QuelboInterpreterMode::custom)
        lines << QStringLiteral("Runs through Quelbo Helper.");
    // The requirement's detail lines are joined with spaces, so they take up a single line of the
    // help.
    if (snapshot.pythonRequirementStatus)
        lines << snapshot.pythonRequirementStatus->detailLines(snapshot.pythonVersion).join(QLatin1Char(' '));
    // The short texts say only that there is an issue; the warning's own wording appears here.
    if (snapshot.interpreterWarning)
        lines << QStringLiteral("Issue: ") + *snapshot.interpreterWarning;
    if (!snapshot.runEnvironmentVariables.isEmpty())
        lines << QStringLiteral("Run environment:\n") + environmentVariablesText(snapshot.runEnvironmentVariables);
    help = lines.join(QLatin1Char('\n'));
}
