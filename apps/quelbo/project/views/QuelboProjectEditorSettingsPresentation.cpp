/*
 * Turns the settings being edited and the last known tool state into the texts, tones and
 * visibility flags of the editor section. The constructor does it all: it settles on one status by
 * testing obstacles in a fixed order, then builds the rows from that status and the inputs. The
 * result is a snapshot that does not follow later changes, so a new object is needed after each
 * one. Checking a custom interpreter reads the file system, so equal inputs can give different
 * results at different times.
 */
#include "QuelboProjectEditorSettingsPresentation.h"

#include "apps/quelbo/project/QuelboRunPathChecks.h"

#include <QFileInfo>

// Reports the first obstacle only: no path, then nothing at the path, then not a runnable file. A
// path of blanks counts as empty because it is trimmed first.
std::optional<QString> QuelboProjectEditorSettingsPresentation::interpreterIssueOf(QuelboInterpreterMode mode,
                                                                                  const QString &customInterpreterPath)
{
    if (mode != QuelboInterpreterMode::custom)
        return std::nullopt;
    const QString path = customInterpreterPath.trimmed();
    if (path.isEmpty())
        return QStringLiteral("Choose a custom Python executable before using project language features.");
    // A relative path is resolved against the process's current directory, and a symbolic link is
    // judged by its target, so a dangling link counts as missing.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The selected custom Python path does not exist.");
    // Directories usually carry the execute permission on Unix, so isExecutable alone would accept
    // a folder.
    if (!info.isExecutable() || info.isDir())
        return QStringLiteral("The selected custom Python path is not executable.");
    return std::nullopt;
}

QString QuelboProjectEditorSettingsPresentation::analysisPythonText(QuelboInterpreterMode mode, const QString &customInterpreterPath,
                                                                   const std::optional<QString> &projectRoot)
{
    switch (mode) {
    case QuelboInterpreterMode::embedded:
        return QStringLiteral("Embedded runtime");
    case QuelboInterpreterMode::helperVirtualEnvironment: {
        const auto root = usableProjectRoot(projectRoot);
        // The path is composed for display without checking that the file exists: a usable root of
        // /work/app gives /work/app/.venv/bin/python.
        return root ? *root + QStringLiteral("/.venv/bin/python") : QStringLiteral("Project .venv");
    }
    case QuelboInterpreterMode::custom: {
        const QString path = customInterpreterPath.trimmed();
        return path.isEmpty() ? QStringLiteral("Custom interpreter not set") : path;
    }
    }
    // Reached only by a value outside the enum, as each mode returns above.
    return {};
}

QuelboProjectEditorSettingsPresentation::QuelboProjectEditorSettingsPresentation(const Inputs &in)
{
    using S = QuelboProjectEditorLanguageServerStatus;
    using T = QuelboSettingsTone;
    // Worked out whatever the status turns out to be, so the field can hold a message while the
    // status is off or helperRequired.
    interpreterIssue = interpreterIssueOf(in.interpreterMode, in.customInterpreterPath);
    const bool hasProject = usableProjectRoot(in.projectRoot).has_value();
    const bool embedded = in.interpreterMode == QuelboInterpreterMode::embedded;
    const bool needsHelper = !embedded && !in.helperAvailable;
    // The first match wins, so the order decides which obstacle the user is told about. A custom
    // path that does not exist gives helperRequired while the helper is away and interpreterIssue
    // once it is there. Embedded mode passes the helper, .venv and path tests untouched. A pending
    // selection comes before the tool status, because those facts do not yet describe the newly
    // chosen interpreter. toolsInspected is asked before pyrightAvailable, so tools nobody has
    // looked at are not reported as missing.
    if (!in.languageServerEnabled)
        status = S::off;
    else if (!hasProject)
        status = S::noProject;
    else if (needsHelper)
        status = S::helperRequired;
    else if (in.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment && !in.virtualEnvironmentExists)
        status = S::virtualEnvironmentMissing;
    else if (interpreterIssue)
        status = S::interpreterIssue;
    else if (in.isPendingInterpreterSelection)
        status = S::pendingInterpreterSelection;
    else if (!in.projectToolStatus)
        status = S::loading;
    else if (in.projectToolStatus->toolsInspected)
        status = in.projectToolStatus->pyrightAvailable ? S::ready : S::setupRequired;
    else
        status = S::toolsNotInspected;

    QuelboRunSettingsStatus row;
    // There is no default case: a status added to the enum needs its own case here, or its row
    // stays default-built.
    switch (status) {
    case S::off:
        row = {QStringLiteral("Off"), T::secondary, QStringLiteral("Language server features are disabled for this project.")};
        break;
    case S::noProject:
        row = {QStringLiteral("No Project"), T::secondary, QStringLiteral("Open a project folder to enable project language analysis.")};
        break;
    case S::helperRequired:
        row = {QStringLiteral("Helper required"), T::red,
               QStringLiteral("Connect Quelbo Helper so the app can run project analysis against the selected Python environment.")};
        break;
    case S::virtualEnvironmentMissing:
        row = {QStringLiteral("Needs .venv"), T::orange, QStringLiteral("Create the project .venv before using project language analysis.")};
        break;
    case S::pendingInterpreterSelection:
        row = {QStringLiteral("Not inspected"), T::orange,
               QStringLiteral("The selected interpreter has changed in this sheet. Save or refresh after applying it to inspect Pyright readiness.")};
        break;
    case S::loading:
        row = {QStringLiteral("Loading"), T::secondary, QStringLiteral("Project tool status is still loading.")};
        break;
    case S::toolsNotInspected:
        row = {QStringLiteral("Not inspected"), T::secondary,
               QStringLiteral("Refresh Helper status to inspect Pyright readiness in the active project environment.")};
        break;
    case S::setupRequired:
        row = {QStringLiteral("Setup required"), T::orange,
               QStringLiteral("Install pyright or basedpyright in the active environment to enable project-aware analysis and language feature requests.")};
        break;
    case S::ready:
        row = {QStringLiteral("Ready"), T::green,
               QStringLiteral("Pyright or BasedPyright is available in the active environment for saved-file analysis and language feature requests.")};
        break;
    case S::interpreterIssue:
        row = {QStringLiteral("Interpreter issue"), T::red, interpreterIssue.value_or(QString())};
        break;
    }
    statusRow = {QStringLiteral("Status"), row};

    const QString python = analysisPythonText(in.interpreterMode, in.customInterpreterPath, in.projectRoot);
    // Starts neutral and is replaced by the first obstacle to using the interpreter. Loading, not
    // inspected, setup required and ready keep the primary tone, as they concern the tools rather
    // than the interpreter. Testing virtualEnvironmentMissing before needsHelper is no conflict
    // with the order above, since that status is set only when the helper is available.
    QuelboRunSettingsStatus analysis{python, T::primary, QStringLiteral("Analysis interpreter: ") + python};
    if (!in.languageServerEnabled)
        analysis = {python, T::secondary, QStringLiteral("Language server analysis is disabled for this project.")};
    else if (status == S::noProject)
        analysis = {python, T::secondary, QStringLiteral("Open a project folder before using this interpreter for project language analysis.")};
    else if (status == S::virtualEnvironmentMissing)
        analysis = {python, T::orange, QStringLiteral("Create the project .venv before using this interpreter for project language analysis.")};
    else if (needsHelper)
        analysis = {python, T::red, QStringLiteral("Connect Quelbo Helper before this interpreter can be used for project language analysis.")};
    else if (interpreterIssue)
        analysis = {python, T::red, *interpreterIssue};
    else if (in.isPendingInterpreterSelection)
        analysis = {python, T::orange,
                    QStringLiteral("The selected analysis interpreter has changed in this sheet. Save or refresh after applying it to inspect version and tool readiness.")};
    analysisPythonRow = {QStringLiteral("Analysis Python"), analysis};

    if (status == S::ready) {
        QString via = QStringLiteral("Ready via embedded runtime");
        if (in.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment)
            via = QStringLiteral("Ready via project .venv");
        else if (in.interpreterMode == QuelboInterpreterMode::custom)
            via = QStringLiteral("Ready via custom Python");
        // The settings view pairs these entries by position with three rows it has already built,
        // and takes only their status. A change of order or number here has to be made there as
        // well. In the other statuses the list stays empty, which hides those rows.
        readyRows = {
            {QStringLiteral("Pyright"),
             {QStringLiteral("Installed"), T::green,
              QStringLiteral("Pyright or BasedPyright is available in the active environment for saved-file analysis and language feature requests.")}},
            {QStringLiteral("On Save"),
             {QStringLiteral("Analyze saved Python files"), T::green,
              QStringLiteral("Saved Python files will be analyzed with Pyright or BasedPyright from the active environment.")}},
            {QStringLiteral("Definition/Hover/References/Rename"),
             {via, T::green,
              QStringLiteral("Definition, hover, references, and rename will use Pyright or BasedPyright from the active environment.")}},
        };
    }
    // setupRequired means the tools were inspected and Pyright was not found, so the install row
    // and the ready rows are never shown together.
    showsInstallRow = in.languageServerEnabled && status == S::setupRequired;
    // Filled in even when the row is hidden; the .venv and custom modes share the short title.
    installTitle = embedded ? QStringLiteral("Use Project .venv & Install Pyright") : QStringLiteral("Install Pyright");
}
