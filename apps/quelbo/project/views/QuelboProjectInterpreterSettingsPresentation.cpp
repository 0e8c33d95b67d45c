/*
 * Turns the edited interpreter choice and the last inspected facts into status texts, tones and
 * tooltips, changing neither. The pending check compares the edited path with the inspected one
 * and decides whether the version and requirement rows may show inspected results or must say that
 * nothing was inspected. The other rows branch on the mode first and then on project, Helper and
 * .venv, so that the first unmet need is the one the user reads.
 */
#include "QuelboProjectInterpreterSettingsPresentation.h"

#include "QuelboProjectEditorSettingsPresentation.h"

#include "apps/quelbo/project/QuelboRunPathChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString normalizedInterpreterPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    // The value can be a word instead of a path, and QFileInfo would resolve relative text against
    // the process's working directory, so text without a leading slash is only trimmed.
    if (!trimmed.startsWith(QLatin1Char('/')))
        return trimmed;
    // For example, " /opt/py/../bin/python3 " is cleaned to /opt/bin/python3; if that is a link to
    // /opt/bin/python3.12, the latter is returned.
    const QString clean = QDir::cleanPath(trimmed);
    const QString resolved = QFileInfo(clean).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, such as the Python of a .venv
    // not yet created; the cleaned text still allows a comparison.
    return resolved.isEmpty() ? clean : resolved;
}

QString QuelboProjectInterpreterSettingsPresentation::selectedInterpreterPath() const
{
    // The same text the editor section gives as the analysis interpreter.
    return QuelboProjectEditorSettingsPresentation::analysisPythonText(interpreterMode, customInterpreterPath, projectRoot);
}

bool QuelboProjectInterpreterSettingsPresentation::isPendingInterpreterSelection() const
{
    // Links are resolved on disk at each call, so the answer can change without an edit when a
    // file appears or a link is moved.
    return normalizedInterpreterPath(selectedInterpreterPath()) != normalizedInterpreterPath(displayedActiveInterpreterPath);
}

QString QuelboProjectInterpreterSettingsPresentation::helperVersionSuffix() const
{
    // A version made only of spaces counts as none. The suffix brings its own leading space, so
    // callers append it directly: "Quelbo Helper" becomes "Quelbo Helper 1.4.0", or stays as it
    // is.
    if (!displayedHelperVersion || displayedHelperVersion->trimmed().isEmpty())
        return {};
    return QLatin1Char(' ') + *displayedHelperVersion;
}

// Text and help are chosen apart. The text names the first unmet need, while the help depends on
// the mode and, outside embedded mode, on the Helper, so "Path does not exist." can stand beside
// help about starting the Helper.
QuelboRunSettingsStatus QuelboProjectInterpreterSettingsPresentation::customInterpreterStatus() const
{
    using T = QuelboSettingsTone;
    const bool project = usableProjectRoot(projectRoot).has_value();
    const QString suffix = helperVersionSuffix();
    QuelboRunSettingsStatus s;
    switch (interpreterMode) {
    case QuelboInterpreterMode::embedded:
        s = {QStringLiteral("Embedded runtime is selected."), T::secondary,
             QStringLiteral("The embedded runtime works without Quelbo Helper but cannot install arbitrary project packages.")};
        break;
    case QuelboInterpreterMode::helperVirtualEnvironment:
        if (!project)
            s = {QStringLiteral("Open a project folder to use project .venv."), T::red, {}};
        else if (displayedHelperAvailable)
            s = {QStringLiteral("Project .venv uses Quelbo Helper."), T::green, {}};
        else
            s = {QStringLiteral("Quelbo Helper is not connected."), T::red, {}};
        // Set after the text, because each braced assignment above replaces the whole status and
        // leaves its help empty.
        s.help = displayedHelperAvailable
                     ? QStringLiteral("Project .venv creation, dependency installs, and project tasks run through Quelbo Helper") + suffix +
                           QLatin1Char('.')
                     : QStringLiteral("Start Quelbo Helper to create project .venv, install dependencies, and run project tools.");
        break;
    case QuelboInterpreterMode::custom:
        if (!project) {
            // Without a usable project the path is not examined, so this text wins even over an
            // empty or missing path.
            s = {QStringLiteral("Open a project folder to use custom Python."), T::red, {}};
        } else {
            // Path problems come before a disconnected Helper: with a missing file and no Helper
            // the row says "Path does not exist."
            switch (validatedExecutablePath(customInterpreterPath).status) {
            case QuelboExecutablePathStatus::empty:
                s = {QStringLiteral("Custom mode needs a Python executable path."), T::red, {}};
                break;
            case QuelboExecutablePathStatus::notAbsolute:
                // fromUtf8() keeps each curly quote one character; reading the bytes as Latin-1
                // would split it into several.
                s = {QString::fromUtf8("Enter a full path, starting with \u201c/\u201d."), T::red, {}};
                break;
            case QuelboExecutablePathStatus::missing:
                s = {QStringLiteral("Path does not exist."), T::red, {}};
                break;
            case QuelboExecutablePathStatus::directory:
                s = {QStringLiteral("Path is not a file."), T::red, {}};
                break;
            case QuelboExecutablePathStatus::found:
                // A file that exists is not enough for green, since custom interpreters run
                // through the Helper.
                s = displayedHelperAvailable
                        ? QuelboRunSettingsStatus{QStringLiteral("Ready for Helper-backed Python") + suffix + QLatin1Char('.'), T::green, {}}
                        : QuelboRunSettingsStatus{QStringLiteral("Quelbo Helper is not connected."), T::red, {}};
                break;
            }
        }
        s.help = displayedHelperAvailable
                     ? QStringLiteral("Custom interpreters run through Quelbo Helper") + suffix +
                           QStringLiteral(" so pip, tools, and language features can use the selected environment.")
                     : QStringLiteral("Start Quelbo Helper before using an external Python interpreter for pip, tools, or language features.");
        break;
    }
    return s;
}

QuelboRunSettingsStatus QuelboProjectInterpreterSettingsPresentation::pythonVersionStatus() const
{
    // The inspected version belongs to the active interpreter, so it may be shown only while the
    // selection still leads to that one.
    if (!isPendingInterpreterSelection())
        return {displayedActivePythonVersion, QuelboSettingsTone::primary, displayedActivePythonVersion};
    const QString help = QStringLiteral("Save or refresh after applying this interpreter selection to inspect the exact Python version.");
    switch (interpreterMode) {
    case QuelboInterpreterMode::embedded:
        return {QStringLiteral("Embedded runtime"), QuelboSettingsTone::orange, help};
    case QuelboInterpreterMode::custom:
        return {QStringLiteral("Custom Python (not inspected)"), QuelboSettingsTone::orange, help};
    case QuelboInterpreterMode::helperVirtualEnvironment:
        // Whether the .venv exists is taken from the last inspection, not looked up on disk here.
        return {displayedVirtualEnvironmentExists ? QStringLiteral("Project .venv (not inspected)") : QStringLiteral("Not created"),
                QuelboSettingsTone::orange, help};
    }
    // Reached only by a mode that no case above names; the row then gets a default status.
    return {};
}

QuelboRunSettingsStatus QuelboProjectInterpreterSettingsPresentation::pythonRequirementStatus() const
{
    // Tested before the requirement itself, so a changed selection reads "Not inspected" even in a
    // project that declares no requires-python.
    if (isPendingInterpreterSelection())
        return {QStringLiteral("Not inspected"), QuelboSettingsTone::orange,
                QStringLiteral("The selected interpreter has changed in this sheet. Save or refresh after applying it to verify requires-python.")};
    const auto &status = displayedPythonRequirementStatus;
    if (!status)
        return {QStringLiteral("Not declared"), QuelboSettingsTone::secondary,
                QStringLiteral("No requires-python constraint was detected for this project.")};
    // An empty optional means the match is undecided. It counts as no match here, so the row turns
    // orange and not green.
    const bool matches = status->matchesRequirement.value_or(false);
    return {status->shortText(), matches ? QuelboSettingsTone::green : QuelboSettingsTone::orange,
            status->detailLines(QStringLiteral("not inspected")).join(QLatin1Char(' '))};
}

QString QuelboProjectInterpreterSettingsPresentation::virtualEnvironmentHelp() const
{
    // The tests run in the same order as in virtualEnvironmentStatus(), so that the help explains
    // the text beside it. Reordering them in one method needs the same change in the other.
    if (interpreterMode == QuelboInterpreterMode::embedded)
        return QStringLiteral("Embedded mode uses the bundled runtime and does not use the project .venv.");
    if (interpreterMode == QuelboInterpreterMode::custom)
        return QStringLiteral("Custom interpreter mode runs through Quelbo Helper using the selected Python executable, not the project .venv.");
    if (!usableProjectRoot(projectRoot))
        return QStringLiteral("Open a project folder to use a project .venv.");
    if (!displayedHelperAvailable)
        return QStringLiteral("Start Quelbo Helper to inspect or create the project .venv.");
    if (!displayedVirtualEnvironmentExists)
        return QStringLiteral("Create the project .venv before running project tasks or installing project dependencies.");
    return displayedVirtualEnvironmentPath.value_or(QStringLiteral("Project .venv is available."));
}

QuelboRunSettingsStatus QuelboProjectInterpreterSettingsPresentation::virtualEnvironmentStatus() const
{
    using T = QuelboSettingsTone;
    // Used by each branch below except the failed preparation, which puts its own message in the
    // tooltip.
    const QString help = virtualEnvironmentHelp();
    if (interpreterMode == QuelboInterpreterMode::embedded)
        return {QStringLiteral("Not used by embedded runtime"), T::secondary, help};
    if (interpreterMode == QuelboInterpreterMode::custom)
        return {QStringLiteral("Not used by custom Python"), T::secondary, help};
    if (!usableProjectRoot(projectRoot))
        return {QStringLiteral("No project"), T::secondary, help};
    if (!displayedHelperAvailable)
        return {QStringLiteral("Helper required"), T::orange, help};
    if (!displayedVirtualEnvironmentExists)
        return {QStringLiteral("Missing"), T::orange, help};
    // Made, but its preparation failed: what failed, never "Ready".
    if (displayedVirtualEnvironmentFailure)
        return {QStringLiteral("Not prepared"), T::orange, *displayedVirtualEnvironmentFailure};
    return {QStringLiteral("Ready"), T::green, help};
}

bool QuelboProjectInterpreterSettingsPresentation::showsVirtualEnvironmentPath() const
{
    // A true result implies that the path is present; the settings view relies on this when it
    // dereferences the matching field of the dialog's state.
    return displayedVirtualEnvironmentPath && interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment;
}

bool QuelboProjectInterpreterSettingsPresentation::showsHelperControls() const
{
    return interpreterMode != QuelboInterpreterMode::embedded;
}
