/*
 * Sorts a snapshot into one of six readiness states and gives each its texts. The checks form a
 * single if-else chain, so exactly one call to set runs and fills all four fields together.
 */
#include "QuelboVirtualEnvironmentPresentation.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"

QuelboVirtualEnvironmentPresentation::QuelboVirtualEnvironmentPresentation(const QuelboProjectSnapshot &snapshot)
{
    using R = QuelboProjectVirtualEnvironmentReadiness;
    // The short texts are plain literals, while help is a QString because the ready state takes it
    // from the snapshot's .venv path when there is one.
    const auto set = [this](R r, const char *overview, const char *strip, const QString &text) {
        readiness = r;
        overviewText = QString::fromUtf8(overview);
        statusStripText = QString::fromUtf8(strip);
        help = text;
    };
    // The order carries meaning: the interpreter mode is looked at before the helper, so embedded
    // mode with the helper off reads "Not Used", not "Helper Required". Whether the .venv exists
    // counts only once the helper is available.
    if (!snapshot.projectPath)
        set(R::noProject, "No project", ".venv: No Project", QStringLiteral("Open a project folder to use a project .venv."));
    else if (snapshot.interpreterMode == QuelboInterpreterMode::embedded)
        set(R::embeddedRuntime, "Not used by embedded runtime", ".venv: Not Used",
            QStringLiteral("Embedded mode uses the bundled runtime and does not use the project .venv."));
    else if (snapshot.interpreterMode == QuelboInterpreterMode::custom)
        set(R::customInterpreter, "Not used by custom Python", "Env: Custom Python",
            QStringLiteral("Custom interpreter mode runs through Quelbo Helper using the selected Python executable, not the project .venv."));
    else if (!snapshot.helperAvailable)
        set(R::helperRequired, "Helper required", ".venv: Helper Required",
            QStringLiteral("Start Quelbo Helper to inspect or create the project .venv."));
    else if (snapshot.virtualEnvironmentExists)
        set(R::ready, "Ready", ".venv: Ready", snapshot.virtualEnvironmentPath.value_or(QStringLiteral("Project .venv is available.")));
    else
        set(R::missing, "Missing", ".venv: Missing",
            QStringLiteral("Create the project .venv before running project tasks or installing project dependencies."));
}
