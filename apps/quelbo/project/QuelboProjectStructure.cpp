// The scan's order of steps and the decisions it makes itself.
#include "apps/quelbo/project/QuelboProjectStructure.h"
#include "apps/quelbo/project/QuelboProjectDetectors.h"
#include "apps/quelbo/project/QuelboProjectFiles.h"
#include "apps/quelbo/project/QuelboProjectManifestReaders.h"
#include "apps/quelbo/project/QuelboProjectWalk.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <functional>
#include <tuple>

using namespace QuelboProjectDetectors;
using namespace QuelboProjectFiles;
using namespace QuelboProjectManifestReaders;
using namespace QuelboProjectWalk;

using PS = QuelboProjectStructure;

namespace {

// Calls the rules in order and stops at the first that gives a value. The order in each list is
// therefore the priority, and the files that later rules would read are not touched after a hit.
std::optional<QString> firstOf(std::initializer_list<std::function<std::optional<QString>()>> rules)
{
    for (const auto &rule : rules)
        if (auto hit = rule())
            return hit;
    return std::nullopt;
}

} // namespace

// Fills the structure stage by stage. Later stages take earlier results as arguments, such as the
// source folder, the dependency lists and the top-level file count, so moving a step up can hand
// it an empty value without any error.
QuelboProjectStructure PS::scan(const QString &rootPath)
{
    // Settles the root's spelling before paths are built from it: "/w/app/../lib/" becomes
    // "/w/lib".
    const QString root = QDir::cleanPath(rootPath);
    // Everything the scan reads lies inside the project, except the git
    // metadata its .git file points to.
    ReadConfinement confinement(root);
    // Nearly every step asks about the root's entries: it is listed once,
    // and so is each folder a step lists.
    ScanListings listings;
    // The result is dropped on purpose. The call fills the listing while the cache object above is
    // alive, and step 12 asks for the same entries again.
    sortedVisibleEntries(root);
    PS s;

    // 1, 2. Manifests, some kept only for the scan's own steps.
    const DependencyManifests manifests = DependencyManifests::lookUp(root);
    s.pyprojectPath = manifests.pyprojectPath;
    s.requirementsPath = manifests.requirementsPath;
    s.requirementFilePaths = manifests.requirementFilePaths;
    const auto &setupPyPath = manifests.setupPyPath;
    const auto &setupCfgPath = manifests.setupCfgPath;
    // Only one path is reported, with setup.py ahead of setup.cfg. The steps below still use both
    // files separately.
    s.setupPath = setupPyPath ? setupPyPath : setupCfgPath;
    const auto &pipfilePath = manifests.pipfilePath;
    s.pixiPath = manifests.pixiPath;
    const auto &condaPath = manifests.condaPath;
    // Read once for all table checks below. Without text pyprojectHas answers false, so a missing
    // file needs no check of its own.
    const auto pyprojectText = readText(s.pyprojectPath);
    const auto setupCfgText = readText(setupCfgPath);
    auto pyprojectHas = [&](const QString &table, bool subtables) {
        return pyprojectText && textDeclaresTable(table, *pyprojectText, subtables);
    };

    // 3. Lock file and dependency tool.
    s.lockfilePath = detectLockFile(root);
    const bool declaresRye = pyprojectHas(QStringLiteral("tool.rye"), true);
    // A lock file outranks every table and manifest: uv.lock beside a [tool.poetry] table gives
    // "uv", with "uv.lock" as the source.
    if (s.lockfilePath) {
        const QString name = QFileInfo(*s.lockfilePath).fileName();
        // Set before the names are compared, so every branch has a source. The Rye branch replaces
        // it, because there the file name alone is not the evidence.
        s.dependencyToolSource = name;
        if (name == QStringLiteral("uv.lock"))
            s.dependencyToolName = QStringLiteral("uv");
        else if (name == QStringLiteral("pixi.lock"))
            s.dependencyToolName = QStringLiteral("Pixi");
        else if (name == QStringLiteral("pdm.lock"))
            s.dependencyToolName = QStringLiteral("PDM");
        else if (name == QStringLiteral("poetry.lock"))
            s.dependencyToolName = QStringLiteral("Poetry");
        else if (name == QStringLiteral("Pipfile") || name == QStringLiteral("Pipfile.lock"))
            s.dependencyToolName = QStringLiteral("Pipenv");
        else if ((name == QStringLiteral("requirements.lock") || name == QStringLiteral("requirements-dev.lock")) && declaresRye) {
            // These lock names do not identify the tool alone. Together with the table the source
            // reads "[tool.rye] + requirements.lock", and without it the same file falls through
            // to pip.
            s.dependencyToolName = QStringLiteral("Rye");
            s.dependencyToolSource = QStringLiteral("[tool.rye] + ") + name;
        } else
            s.dependencyToolName = QStringLiteral("pip");
    } else {
        // Tried from top to bottom, with the general [project] table last because it can stand
        // beside a tool's own table. A file with both [project] and [tool.pdm] gives "PDM". It is
        // also the one entry looked up with subtables off.
        const QList<std::tuple<QString, QString, bool>> tables = {
            {QStringLiteral("tool.poetry"), QStringLiteral("Poetry"), true}, {QStringLiteral("tool.pdm"), QStringLiteral("PDM"), true},
            {QStringLiteral("tool.uv"), QStringLiteral("uv"), true},         {QStringLiteral("tool.pixi"), QStringLiteral("Pixi"), true},
            {QStringLiteral("tool.rye"), QStringLiteral("Rye"), true},       {QStringLiteral("project"), QStringLiteral("PEP 621"), false}};
        for (const auto &[table, tool, subtables] : tables) {
            if (pyprojectHas(table, subtables)) {
                s.dependencyToolName = tool;
                s.dependencyToolSource = QLatin1Char('[') + table + QLatin1Char(']');
                break;
            }
        }
        // An empty name means that no table matched. The files are then tried from the most
        // telling to the least, so pyproject.toml itself counts only when nothing else is present.
        if (s.dependencyToolName.isEmpty()) {
            if (s.pixiPath) {
                s.dependencyToolName = QStringLiteral("Pixi");
                s.dependencyToolSource = QStringLiteral("pixi.toml");
            } else if (s.requirementsPath) {
                s.dependencyToolName = QStringLiteral("pip");
                s.dependencyToolSource = QStringLiteral("requirements.txt");
            } else if (!s.requirementFilePaths.isEmpty()) {
                // Requirements files were found, but none under the plain requirements.txt name
                // handled above.
                s.dependencyToolName = QStringLiteral("pip");
                s.dependencyToolSource = QStringLiteral("requirements files");
            } else if (s.setupPath) {
                s.dependencyToolName = QStringLiteral("setuptools");
                s.dependencyToolSource = QFileInfo(*s.setupPath).fileName();
            } else if (condaPath) {
                s.dependencyToolName = QStringLiteral("Conda");
                s.dependencyToolSource = QFileInfo(*condaPath).fileName();
            } else if (s.pyprojectPath) {
                s.dependencyToolName = QStringLiteral("pyproject");
                s.dependencyToolSource = QStringLiteral("pyproject.toml");
            } else {
                // No source is set here, as there is no file to name.
                s.dependencyToolName = QStringLiteral("Not detected");
            }
        }
    }

    // 4. Build backend.
    std::tie(s.buildBackendName, s.buildBackendSource) = detectBuildBackend(s.pyprojectPath);

    // 5. Source folder, tests folder, git.
    s.sourcePath = firstOf({
        [&]() -> std::optional<QString> {
            // Each of these rules yields a folder only if sourceDirectory accepts the declared
            // value. A package-dir entry that it turns down does not end the search, and the next
            // rule gets its turn, down to a plain src folder.
            if (!pyprojectText)
                return std::nullopt;
            std::optional<QString> value;
            // Handles the inline form. From package-dir = {"" = "src"} the pattern captures src,
            // with either kind of quote.
            if (auto table = inlineTableValue(QStringLiteral("package-dir"), QStringLiteral("tool.setuptools"), *pyprojectText))
                value = firstCapture(*table, QStringLiteral("(?:''|\"\")\\s*=\\s*(?:\"([^\"]+)\"|'([^']+)')"));
            // The separate table form is looked at only if the inline form gave nothing.
            if (!value)
                value = packageDirTableRoot(*pyprojectText);
            return value ? sourceDirectory(*value, root) : std::nullopt;
        },
        [&]() -> std::optional<QString> {
            const auto value = setupCfgText ? setupCfgPackageDir(*setupCfgText) : std::nullopt;
            return value ? sourceDirectory(*value, root) : std::nullopt;
        },
        [&]() -> std::optional<QString> {
            // setup.py is read here and not at the top, so the read happens only when both earlier
            // rules have failed.
            const auto text = readText(setupPyPath);
            const auto value = text ? dictionaryStringValue(QString(), *text) : std::nullopt;
            return value ? sourceDirectory(*value, root) : std::nullopt;
        },
        [&]() { return directoryLookup(root, QStringLiteral("src")); },
    });
    // Takes the source folder found just above, so it cannot move ahead of it.
    s.testsPath = detectTestsDirectory(root, s.sourcePath);
    s.gitPath = detectGitPath(root);
    // Has to come before the branch is read. In a linked worktree the git data lies outside the
    // root, and the confinement would otherwise keep the next step from reading it.
    if (s.gitPath)
        confinement.allow(*s.gitPath);
    s.gitBranchName = detectGitBranch(s.gitPath);

    // 6. Tool configuration files; a rule whose file can't be read fails.
    const auto toxIniPath = fileLookup(root, QStringLiteral("tox.ini"));
    // Tries several table names against one file and returns the first hit. This lets a file
    // shared by many tools, such as setup.cfg, count for a tool only when it has a section for it.
    auto declares = [](const std::optional<QString> &path, QStringList names, bool subtables) -> std::optional<QString> {
        for (const QString &name : names)
            if (auto hit = fileDeclaringTable(name, path, subtables))
                return hit;
        return std::nullopt;
    };
    // A file of the tool's own counts by being there, while shared files must declare a section.
    // If tox.ini lacks [pytest] and pyproject.toml has [tool.pytest.ini_options], the last rule
    // decides, as it also looks at subtables.
    s.pytestConfigPath = firstOf({
        [&] { return fileLookup(root, QStringLiteral("pytest.ini")); },
        [&] { return declares(toxIniPath, {QStringLiteral("pytest")}, false); },
        [&] { return declares(setupCfgPath, {QStringLiteral("tool:pytest"), QStringLiteral("pytest")}, false); },
        [&] { return declares(s.pyprojectPath, {QStringLiteral("tool.pytest")}, true); },
    });
    s.ruffConfigPath = firstOf({
        [&] { return firstPresentFile(root, {QStringLiteral("ruff.toml"), QStringLiteral(".ruff.toml")}); },
        [&] { return declares(s.pyprojectPath, {QStringLiteral("tool.ruff")}, true); },
    });
    // The setup.cfg section is checked before pyproject.toml, so if both configure mypy, setup.cfg
    // is the path reported.
    s.mypyConfigPath = firstOf({
        [&] { return firstPresentFile(root, {QStringLiteral("mypy.ini"), QStringLiteral(".mypy.ini")}); },
        [&] { return declares(setupCfgPath, {QStringLiteral("mypy")}, true); },
        [&] { return declares(s.pyprojectPath, {QStringLiteral("tool.mypy")}, true); },
    });
    // One possible place only, so no list of rules is needed.
    s.blackConfigPath = declares(s.pyprojectPath, {QStringLiteral("tool.black")}, true);
    s.isortConfigPath = firstOf({
        [&] { return fileLookup(root, QStringLiteral(".isort.cfg")); },
        [&] { return declares(setupCfgPath, {QStringLiteral("isort"), QStringLiteral("tool:isort")}, false); },
        [&] { return declares(toxIniPath, {QStringLiteral("isort")}, false); },
        [&] { return declares(s.pyprojectPath, {QStringLiteral("tool.isort")}, true); },
    });
    // Either JSON file wins over both pyproject.toml tables, and within each pair the pyright name
    // is tried before the basedpyright one.
    s.pyrightConfigPath = firstOf({
        [&] { return firstPresentFile(root, {QStringLiteral("pyrightconfig.json"), QStringLiteral("basedpyrightconfig.json")}); },
        [&] { return declares(s.pyprojectPath, {QStringLiteral("tool.pyright")}, true); },
        [&] { return declares(s.pyprojectPath, {QStringLiteral("tool.basedpyright")}, true); },
    });
    // Both section names are tried in each ini file, so one that only sets report options is found
    // as well.
    s.coverageConfigPath = firstOf({
        [&] { return fileLookup(root, QStringLiteral(".coveragerc")); },
        [&] { return declares(setupCfgPath, {QStringLiteral("coverage:run"), QStringLiteral("coverage:report")}, true); },
        [&] { return declares(toxIniPath, {QStringLiteral("coverage:run"), QStringLiteral("coverage:report")}, true); },
        [&] { return declares(s.pyprojectPath, {QStringLiteral("tool.coverage")}, true); },
    });
    // If both spellings exist, the .yaml file is the one reported.
    s.preCommitConfigPath =
        firstPresentFile(root, {QStringLiteral(".pre-commit-config.yaml"), QStringLiteral(".pre-commit-config.yml")});
    // Kept in a local because the structure has no field for it. Test framework and task runner
    // detection both take it. Here tox.ini counts by its presence, whereas the pytest rule above
    // needs a section inside it.
    const auto toxConfigPath = firstOf({
        [&] { return firstPresentFile(root, {QStringLiteral("tox.ini"), QStringLiteral("tox.toml")}); },
        [&] { return declares(setupCfgPath, {QStringLiteral("tox"), QStringLiteral("tox:tox")}, false); },
        [&] { return declares(s.pyprojectPath, {QStringLiteral("tool.tox")}, true); },
    });

    // 7. Declared dependencies.
    s.declaredDependencies = detectDeclaredDependencies(manifests);

    // 8. Groups and the required Python.
    s.dependencyGroupNames = detectDependencyGroupNames(s.pyprojectPath, setupCfgPath, setupPyPath, pipfilePath, s.pixiPath);
    // Gets the same manifests as the names above, so a manifest kind added to one call belongs in
    // the other too.
    s.dependencyGroupDependencies =
        detectDependencyGroupDependencies(s.pyprojectPath, setupCfgPath, setupPyPath, pipfilePath, s.pixiPath);
    s.requiredPythonVersion = detectRequiredPythonVersion(s.pyprojectPath, setupCfgPath, setupPyPath, pipfilePath);

    // 9. Python version hint.
    if (auto hint = detectPythonVersionHint(root)) {
        // Value and source come as a pair: either both are set or both stay empty.
        s.pythonVersionHint = hint->first;
        s.pythonVersionHintSource = hint->second;
    }

    // 10. The walk.
    const FileCounts counts = countProjectFiles(root);
    // If the walk stopped at its limit, these counts cover only the items seen so far.
    // fileScanLimitReached carries that along, and the health rules tell the user.
    s.pythonFileCount = counts.pythonFiles;
    s.testFileCount = counts.testFiles;
    s.notebookFileCount = counts.notebooks;
    s.fileScanLimitReached = counts.limitReached;

    // 11. Test frameworks.
    s.testFrameworkNames =
        detectTestFrameworks(root, s.declaredDependencies, s.dependencyGroupDependencies, s.pytestConfigPath, toxConfigPath,
                             s.testsPath);

    // 12. Top-level Python files.
    for (const QFileInfo &entry : sortedVisibleEntries(root))
        if (isPythonSourceFile(entry))
            ++s.topLevelPythonFileCount;

    // 13. Entry point, scripts, packages, frameworks, environments.
    s.entryPointPath = detectEntryPoint(root, s.sourcePath, s.topLevelPythonFileCount);
    // Works from the manifests alone, unlike its neighbours, which also look through the root.
    s.manifestScriptNames = detectManifestScripts(s.pyprojectPath, setupCfgPath, setupPyPath);
    s.packageNames = detectPackageNames(root, s.sourcePath);
    // Draws on the dependency lists from steps 7 and 8 as well as on the source folder, so it has
    // to stay below all three.
    s.frameworkNames = detectFrameworks(root, s.sourcePath, s.declaredDependencies, s.dependencyGroupDependencies);
    // Only recorded here. The health rules quote these paths when the project .venv is missing.
    s.localVirtualEnvironmentPaths = detectLocalVirtualEnvironments(root);
    s.environmentFilePaths = detectEnvironmentFiles(root);

    // 14. Task runners.
    for (const auto &[name, path] : detectTaskRunners(root, s.pyprojectPath, pipfilePath, s.pixiPath, toxConfigPath)) {
        // Both lists grow together, so the same index in each belongs to the same runner. Sorting
        // or filtering one alone would break the pairing.
        s.taskRunnerNames << name;
        s.taskRunnerPaths << path;
    }
    return s;
}

// Writes the scan result as one flat object. Optional values that are unset leave their key out,
// while lists, counts, flags and the two name fields are always written. A reader must take an
// absent key as "not found". QJsonObject keeps its keys sorted, so the order of the calls below
// has no effect on the output.
QJsonObject PS::toJson() const
{
    QJsonObject o;
    // Tests for a value, not for content, so an optional holding an empty string is still written.
    auto opt = [&](const char *key, const std::optional<QString> &v) {
        if (v)
            o.insert(QLatin1String(key), *v);
    };
    // An empty list is written as an empty array, so its key is always there.
    auto list = [&](const char *key, const QStringList &v) { o.insert(QLatin1String(key), QJsonArray::fromStringList(v)); };
    opt("pyprojectPath", pyprojectPath);
    opt("requirementsPath", requirementsPath);
    list("requirementFilePaths", requirementFilePaths);
    opt("setupPath", setupPath);
    opt("pixiPath", pixiPath);
    opt("lockfilePath", lockfilePath);
    // Written without a check because the scan always gives it a name, "Not detected" if nothing
    // else fits.
    o.insert(QStringLiteral("dependencyToolName"), dependencyToolName);
    opt("dependencyToolSource", dependencyToolSource);
    o.insert(QStringLiteral("buildBackendName"), buildBackendName);
    opt("buildBackendSource", buildBackendSource);
    opt("testsPath", testsPath);
    opt("sourcePath", sourcePath);
    opt("gitPath", gitPath);
    opt("gitBranchName", gitBranchName);
    opt("entryPointPath", entryPointPath);
    list("manifestScriptNames", manifestScriptNames);
    list("packageNames", packageNames);
    list("frameworkNames", frameworkNames);
    list("localVirtualEnvironmentPaths", localVirtualEnvironmentPaths);
    list("environmentFilePaths", environmentFilePaths);
    // Readers match these names with taskRunnerPaths by position, so both arrays must be written
    // in the order the scan produced.
    list("taskRunnerNames", taskRunnerNames);
    list("taskRunnerPaths", taskRunnerPaths);
    opt("pytestConfigPath", pytestConfigPath);
    opt("ruffConfigPath", ruffConfigPath);
    opt("mypyConfigPath", mypyConfigPath);
    opt("blackConfigPath", blackConfigPath);
    opt("isortConfigPath", isortConfigPath);
    opt("pyrightConfigPath", pyrightConfigPath);
    opt("coverageConfigPath", coverageConfigPath);
    opt("preCommitConfigPath", preCommitConfigPath);
    // Counts are written even when they are zero, which lets a reader tell "none found" from a key
    // it does not know.
    o.insert(QStringLiteral("topLevelPythonFileCount"), topLevelPythonFileCount);
    o.insert(QStringLiteral("pythonFileCount"), pythonFileCount);
    o.insert(QStringLiteral("testFileCount"), testFileCount);
    o.insert(QStringLiteral("notebookFileCount"), notebookFileCount);
    list("testFrameworkNames", testFrameworkNames);
    // Needed to read the file counts correctly: when true, they are lower bounds and not totals.
    o.insert(QStringLiteral("fileScanLimitReached"), fileScanLimitReached);
    list("declaredDependencies", declaredDependencies);
    list("dependencyGroupNames", dependencyGroupNames);
    list("dependencyGroupDependencies", dependencyGroupDependencies);
    opt("requiredPythonVersion", requiredPythonVersion);
    opt("pythonVersionHint", pythonVersionHint);
    opt("pythonVersionHintSource", pythonVersionHintSource);
    return o;
}
