/*
 * Works out the texts about a project's Python version once, in the constructor, so a new snapshot
 * needs a new object. Two facts steer every choice: whether the interpreter is custom and whether
 * the snapshot carries a requirement status.
 */
#include "QuelboPythonVersionPresentation.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"

QuelboPythonVersionPresentation::QuelboPythonVersionPresentation(const QuelboProjectSnapshot &snapshot)
{
    overviewText = snapshot.pythonVersion;
    requirementStatus = snapshot.pythonRequirementStatus;
    const bool custom = snapshot.interpreterMode == QuelboInterpreterMode::custom;
    // A custom interpreter's version reads "Custom Python …" until the Helper inspects it.
    const bool notInspected = snapshot.pythonVersion.startsWith(QStringLiteral("Custom Python"));
    // A requirement status takes precedence over the custom cases, and the strip then shows its
    // short text instead of the version. With neither a status nor a custom interpreter, the
    // version check text and help are not assigned.
    if (requirementStatus) {
        versionCheckText = requirementStatus->shortText();
        versionCheckHelp = requirementStatus->detailLines(snapshot.pythonVersion).join(QLatin1Char(' '));
        statusStripText = QStringLiteral("Python: ") + *versionCheckText;
    } else {
        statusStripText = QStringLiteral("Python: ") + snapshot.pythonVersion;
        if (custom && notInspected) {
            versionCheckText = QStringLiteral("Not inspected");
            versionCheckHelp = QStringLiteral("Custom Python runs through Quelbo Helper. Quelbo does not inspect its version before execution.");
        } else if (custom) {
            versionCheckText = QStringLiteral("No requirement");
            versionCheckHelp = QStringLiteral("Custom Python version was inspected through Quelbo Helper. No project Python requirement was declared.");
        }
    }

    QStringList lines;
    // For a custom interpreter the requirement lines follow its path and version. Otherwise they
    // stand alone, and the plain version line appears only when there is no requirement status.
    if (custom) {
        lines << QStringLiteral("Custom interpreter executable: ") + snapshot.interpreterPath << QStringLiteral("Runs through Quelbo Helper.");
        lines << (notInspected ? QStringLiteral("Quelbo does not inspect this interpreter version before execution.")
                               : QStringLiteral("Inspected version: ") + snapshot.pythonVersion);
        if (requirementStatus)
            lines << requirementStatus->detailLines(snapshot.pythonVersion);
    } else if (requirementStatus) {
        lines << requirementStatus->detailLines(snapshot.pythonVersion);
    } else {
        lines << QStringLiteral("Active Python version: ") + snapshot.pythonVersion;
    }
    help = lines.join(QLatin1Char('\n'));
}
