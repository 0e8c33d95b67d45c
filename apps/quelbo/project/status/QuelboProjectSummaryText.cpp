/*
 * Builds a multi-line description of a project out of lines that mostly read "Label: value".
 * summaryText begins with lines present for every snapshot, adds those whose data exists, and
 * closes with the package manager's activity and two help texts. The lines about the folder come
 * from structureSummaryLines, which puts a readable fallback in place of missing values. Nothing
 * is sorted afterwards, so the order of the statements is the order on screen.
 */
#include "QuelboProjectSummaryText.h"

#include "QuelboLanguageServerPresentation.h"
#include "QuelboProjectSnapshotFacts.h"

#include "apps/quelbo/helper_setup/QuelboHelperStatusPresentation.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectStructureTexts.h"

namespace QuelboProjectSummaryText {

namespace {

// The names "a" and "b" give "a, b"; an empty list gives the fallback, so the line does not stop
// after its label.
QString orText(const QStringList &names, const QString &fallback)
{
    return names.isEmpty() ? fallback : names.join(QStringLiteral(", "));
}

} // namespace

QString projectTypeText(const QuelboProjectStructure &s)
{
    // The first match wins: a folder with both a pyproject file and requirements files is a
    // package, not merely a project.
    if (s.pyprojectPath || s.setupPath)
        return QStringLiteral("Python package");
    // Only the top-level count is asked here, not pythonFileCount. A folder with Python files in
    // subfolders alone, and no requirements file or lockfile, is therefore a "Folder".
    if (!s.requirementFilePaths.isEmpty() || s.lockfilePath || s.topLevelPythonFileCount > 0)
        return QStringLiteral("Python project");
    return QStringLiteral("Folder");
}

QString gitText(const QuelboProjectStructure &s)
{
    // gitPath alone decides whether there is Git, so a branch name without it is ignored. With a
    // path, the branch "main" reads "main" and an unresolved branch reads "Yes".
    if (!s.gitPath)
        return QStringLiteral("No");
    return s.gitBranchName.value_or(QStringLiteral("Yes"));
}

QStringList structureSummaryLines(const QuelboProjectStructure &s)
{
    namespace T = QuelboProjectStructureTexts;
    // Each value that may be missing is replaced by a text instead of having its line dropped, so
    // the list has the same number of entries for every structure. Keep the header's count in step
    // when adding one.
    return {
        QStringLiteral("Type: ") + projectTypeText(s),
        QStringLiteral("Dependencies: ") + T::manifestText(s),
        QStringLiteral("Install target: ") + T::dependencySourceText(s).value_or(QStringLiteral("Not supported")),
        QStringLiteral("Requirements files: ") + T::requirementFilesText(s),
        QStringLiteral("Dependency tool: ") + s.dependencyToolName,
        QStringLiteral("Build backend: ") + s.buildBackendName,
        QStringLiteral("Declared: ") + T::declaredDependenciesText(s),
        QStringLiteral("Dependency groups: ") + T::dependencyGroupsText(s),
        QStringLiteral("Group deps: ") + T::dependencyGroupPackagesText(s),
        QStringLiteral("Requires Python: ") + s.requiredPythonVersion.value_or(QStringLiteral("Not declared")),
        QStringLiteral("Python hint: ") + s.pythonVersionHint.value_or(QStringLiteral("Not detected")),
        QStringLiteral("Framework: ") + orText(s.frameworkNames, QStringLiteral("Not detected")),
        QStringLiteral("Source: ") + T::sourceLocationText(s),
        QStringLiteral("Import root: ") + T::sourceRootText(s),
        QStringLiteral("Packages: ") + T::packagesText(s),
        QStringLiteral("Local envs: ") + T::localVirtualEnvironmentsText(s),
        QStringLiteral("Env files: ") + T::environmentFilesText(s),
        QStringLiteral("Entry point: ") + T::entryPointText(s),
        QStringLiteral("Project scripts: ") + T::manifestScriptsText(s),
        QStringLiteral("Tool configs: ") + orText(T::configuredToolNames(s), QStringLiteral("Not detected")),
        QStringLiteral("Task runners: ") + T::taskRunnersText(s),
        QStringLiteral("Git: ") + gitText(s),
        QStringLiteral("Python files: ") + QString::number(s.pythonFileCount),
        QStringLiteral("Test files: ") + QString::number(s.testFileCount),
        QStringLiteral("Notebooks: ") + QString::number(s.notebookFileCount),
        QStringLiteral("Test framework: ") + orText(s.testFrameworkNames, QStringLiteral("Not detected")),
        QStringLiteral("File scan: ") + (s.fileScanLimitReached ? QStringLiteral("Limited scan") : QStringLiteral("Complete scan")),
        QStringLiteral("Tests: ") + T::testsLocationText(s),
    };
}

QString summaryText(const QuelboProjectSnapshot &snapshot, const QuelboToolchainFacts &toolchain)
{
    // The language server and Helper presentations are each used twice: for a line in the opening
    // block and for the help text at the very end.
    const QuelboLanguageServerPresentation languageServer(snapshot, toolchain);
    const QuelboHelperStatusPresentation helper(snapshot);
    const QuelboProjectAccessPresentation access(snapshot.projectAccessStatus, snapshot.projectName);
    QStringList lines{
        QStringLiteral("Project: ") + snapshot.projectName,
        QStringLiteral("Health: ") + snapshot.health.summaryText(),
        QStringLiteral("Access: ") + access.overviewText,
        QStringLiteral("Interpreter: ") + QuelboProjectSnapshotFacts::interpreterModeName(snapshot.interpreterMode),
        QStringLiteral("Python: ") + snapshot.pythonVersion,
        QStringLiteral("Language server: ") + languageServer.overviewText,
        helper.statusStripText,
        QStringLiteral("Path: ") + snapshot.projectPath.value_or(QStringLiteral("No project selected")),
    };
    // From here on a line is left out whole when its value is absent, so later lines have no fixed
    // position in the text.
    if (snapshot.terminalWorkingDirectoryPath)
        lines << QStringLiteral("Terminal directory: ") + *snapshot.terminalWorkingDirectoryPath;
    // Streaming one QStringList into another appends its entries one by one, so each becomes a
    // line of its own in the final join.
    if (snapshot.structure)
        lines << structureSummaryLines(*snapshot.structure);
    if (snapshot.dependencyStatus)
        lines << QStringLiteral("Installed: ") + snapshot.dependencyStatus->summaryText();
    // The text goes in as it stands, with no label added here, unlike the "Installed" line before
    // it.
    if (const auto lastInstall = snapshot.packageManagerState.lastInstallText())
        lines << *lastInstall;
    lines << QStringLiteral("Package manager: ") + snapshot.packageManagerState.activityText();
    lines << helper.help << languageServer.help;
    return lines.join(QLatin1Char('\n'));
}

} // namespace QuelboProjectSummaryText
