#pragma once

#include <QList>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What a project folder's files say about the project: its tools, lock file,
// dependencies, source and tests folders, entry point, frameworks, git
// metadata, environments and task runners. Each detector looks up and reads
// through QuelboProjectFiles, so whatever cannot be read counts as absent and
// a scan's ReadConfinement holds for it too.
namespace QuelboProjectDetectors {

// ---- Manifests and what they declare ----------------------------------------

// The manifests the declared dependencies come from, as the scan's file
// lookups find them.
struct DependencyManifests {
    std::optional<QString> pyprojectPath;
    std::optional<QString> requirementsPath;
    QStringList requirementFilePaths;
    std::optional<QString> setupPyPath;
    std::optional<QString> setupCfgPath;
    std::optional<QString> pipfilePath;
    std::optional<QString> pixiPath;
    std::optional<QString> condaPath;
    static DependencyManifests lookUp(const QString &root);
};
// requirements.txt and requirements.in, then the other requirements files at
// the root and in a requirements/ folder, in name order.
QStringList detectRequirementFiles(const QString &root, const std::optional<QString> &requirementsPath);
// The path when the file reads and declares the table.
std::optional<QString> fileDeclaringTable(const QString &name, const std::optional<QString> &path,
                                          bool allowingSubtables);
// The first source, in the scan's order, that declares at least one
// dependency; a manifest that declares none passes on to the next.
QStringList detectDeclaredDependencies(const DependencyManifests &manifests);
// The same for a folder: only those manifests are read, no walk.
QStringList detectDeclaredDependencies(const QString &root);
QStringList detectDependencyGroupNames(const std::optional<QString> &pyprojectPath,
                                       const std::optional<QString> &setupCfgPath,
                                       const std::optional<QString> &setupPyPath,
                                       const std::optional<QString> &pipfilePath,
                                       const std::optional<QString> &pixiPath);
QStringList detectDependencyGroupDependencies(const std::optional<QString> &pyprojectPath,
                                              const std::optional<QString> &setupCfgPath,
                                              const std::optional<QString> &setupPyPath,
                                              const std::optional<QString> &pipfilePath,
                                              const std::optional<QString> &pixiPath);
std::optional<QString> detectRequiredPythonVersion(const std::optional<QString> &pyprojectPath,
                                                   const std::optional<QString> &setupCfgPath,
                                                   const std::optional<QString> &setupPyPath,
                                                   const std::optional<QString> &pipfilePath);

// ---- Lock file and build backend --------------------------------------------

std::optional<QString> detectLockFile(const QString &root);
// "pylock.<name>.toml" with a name free of dots.
bool isNamedPylockFile(const QString &name);
// The backend's display name and the value it was read from; "Not declared"
// and nothing without one.
std::pair<QString, std::optional<QString>> detectBuildBackend(const std::optional<QString> &pyprojectPath);
QString buildBackendDisplayName(const QString &value);

// ---- Folders, entry point, scripts, packages and frameworks -----------------

// The folder a package-dir value names inside the root; nothing for "." or empty.
std::optional<QString> sourceDirectory(const QString &packageDir, const QString &root);
std::optional<QString> detectTestsDirectory(const QString &root, const std::optional<QString> &sourcePath);
QStringList detectTestFrameworks(const QString &root, const QStringList &dependencies,
                                 const QStringList &groupDependencies, const std::optional<QString> &pytestConfigPath,
                                 const std::optional<QString> &toxConfigPath,
                                 const std::optional<QString> &testsPath = std::nullopt);
// A regular .py file, not a link to one.
bool isPythonSourceFile(const QFileInfo &entry);
std::optional<QString> detectEntryPoint(const QString &root, const std::optional<QString> &sourcePath,
                                        int topLevelPythonFileCount);
QStringList detectManifestScripts(const std::optional<QString> &pyprojectPath,
                                  const std::optional<QString> &setupCfgPath,
                                  const std::optional<QString> &setupPyPath);
QStringList detectPackageNames(const QString &root, const std::optional<QString> &sourcePath);
QStringList detectFrameworks(const QString &root, const std::optional<QString> &sourcePath,
                             const QStringList &dependencies, const QStringList &groupDependencies);

// ---- Git, environments and Python version hints -----------------------------

std::optional<QString> detectGitPath(const QString &root);
std::optional<QString> detectGitBranch(const std::optional<QString> &gitPath);
// The hinted version and the name of the file that gives it.
std::optional<std::pair<QString, QString>> detectPythonVersionHint(const QString &root);
QStringList detectLocalVirtualEnvironments(const QString &root);
QStringList detectEnvironmentFiles(const QString &root);

// ---- Task runners -----------------------------------------------------------

// Each runner's name and the file that declares it.
using TaskRunnerList = QList<std::pair<QString, QString>>;
// Adds the pair unless the path is missing or the pair is listed already.
void appendTaskRunner(const QString &name, const std::optional<QString> &path, TaskRunnerList &list);
TaskRunnerList detectTaskRunners(const QString &root, const std::optional<QString> &pyprojectPath,
                                 const std::optional<QString> &pipfilePath, const std::optional<QString> &pixiPath,
                                 const std::optional<QString> &toxConfigPath);

} // namespace QuelboProjectDetectors
