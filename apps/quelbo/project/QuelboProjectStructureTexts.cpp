#include "apps/quelbo/project/QuelboProjectStructure.h"

#include "apps/quelbo/project/QuelboProjectTextFormatting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using PS = QuelboProjectStructure;

namespace {

// The last path component; empty for a path ending in "/".
QString nameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString countText(int count, bool limited, const QString &singular, const QString &plural)
{
    return QString::number(count) + (limited ? QStringLiteral("+") : QString()) + (count == 1 ? singular : plural);
}

QString namesJoined(const QStringList &paths)
{
    if (paths.isEmpty())
        return QStringLiteral("Not detected");
    QStringList names;
    for (const QString &p : paths)
        names << nameOf(p);
    return names.join(QStringLiteral(", "));
}

QString folderNameOrPath(const QString &path)
{
    const QString name = nameOf(path);
    return name.isEmpty() ? path : name;
}

} // namespace

QString PS::requirementFileLabel(const QString &path)
{
    if (nameOf(parentOf(path)) == QStringLiteral("requirements"))
        return QStringLiteral("requirements/") + nameOf(path);
    return nameOf(path);
}

QString PS::manifestText() const
{
    if (pyprojectPath)
        return QStringLiteral("pyproject.toml");
    if (requirementsPath)
        return QStringLiteral("requirements.txt");
    if (!requirementFilePaths.isEmpty())
        return QStringLiteral("Requirements files");
    if (setupPath)
        return nameOf(*setupPath);
    if (pixiPath)
        return QStringLiteral("pixi.toml");
    if (!lockfilePath)
        return QStringLiteral("None");
    if (nameOf(*lockfilePath) == QStringLiteral("Pipfile"))
        return QStringLiteral("Pipfile");
    return QStringLiteral("Lockfile only");
}

std::optional<QString> PS::dependencySourceText() const
{
    if (requirementsPath)
        return QStringLiteral("requirements.txt");
    if (pyprojectPath)
        return QStringLiteral("pyproject.toml package");
    if (setupPath)
        return nameOf(*setupPath) + QStringLiteral(" package");
    if (!requirementFilePaths.isEmpty())
        return requirementFileLabel(requirementFilePaths.first());
    return std::nullopt;
}

std::optional<QString> PS::lockSourceText() const
{
    if (dependencySourceText())
        return std::nullopt;
    if (pixiPath)
        return nameOf(*pixiPath);
    if (lockfilePath)
        return nameOf(*lockfilePath);
    return std::nullopt;
}

QString PS::requirementFilesText() const
{
    if (requirementFilePaths.isEmpty())
        return QStringLiteral("Not detected");
    if (requirementFilePaths.size() == 1)
        return requirementFileLabel(requirementFilePaths.first());
    return QString::number(requirementFilePaths.size()) + QStringLiteral(" files");
}

QString PS::declaredDependenciesText() const
{
    const auto n = declaredDependencies.size();
    if (n == 0)
        return QStringLiteral("None detected");
    return countText(int(n), false, QStringLiteral(" dependency"), QStringLiteral(" dependencies"));
}

QString PS::declaredDependencyNamesText() const
{
    return quelboLimitedNameList(declaredDependencies, 5, QStringLiteral("None"));
}

QString PS::dependencyGroupsText() const
{
    return quelboLimitedNameList(dependencyGroupNames, 4, QStringLiteral("Not detected"));
}

QString PS::dependencyGroupPackagesText() const
{
    const auto n = dependencyGroupDependencies.size();
    if (n == 0)
        return QStringLiteral("None detected");
    return countText(int(n), false, QStringLiteral(" package"), QStringLiteral(" packages"));
}

QString PS::dependencyGroupPackageNamesText() const
{
    return quelboLimitedNameList(dependencyGroupDependencies, 6, QStringLiteral("None"));
}

QString PS::manifestScriptsText() const
{
    return quelboLimitedNameList(manifestScriptNames, 3, QStringLiteral("Not detected"));
}

QString PS::packagesText() const
{
    return quelboLimitedNameList(packageNames, 3, QStringLiteral("Not detected"));
}

QString PS::taskRunnersText() const
{
    return quelboLimitedNameList(taskRunnerNames, 3, QStringLiteral("Not detected"));
}

QString PS::localVirtualEnvironmentsText() const
{
    return namesJoined(localVirtualEnvironmentPaths);
}

QString PS::environmentFilesText() const
{
    return namesJoined(environmentFilePaths);
}

QString PS::sourceLocationText() const
{
    if (sourcePath)
        return folderNameOrPath(*sourcePath) + QLatin1Char('/');
    if (topLevelPythonFileCount == 1)
        return QStringLiteral("1 top-level script");
    if (topLevelPythonFileCount <= 0)
        return QStringLiteral("Not detected");
    return QString::number(topLevelPythonFileCount) + QStringLiteral(" top-level scripts");
}

QString PS::sourceRootText() const
{
    if (sourcePath)
        return folderNameOrPath(*sourcePath) + QLatin1Char('/');
    if (!packageNames.isEmpty() || topLevelPythonFileCount >= 1)
        return QStringLiteral("project root");
    return QStringLiteral("Not detected");
}

QString PS::entryPointText() const
{
    if (!entryPointPath)
        return QStringLiteral("Not detected");
    const QString name = nameOf(*entryPointPath);
    const QString folder = nameOf(parentOf(*entryPointPath));
    if (name == QStringLiteral("__main__.py") && !folder.isEmpty())
        return folder + QStringLiteral("/__main__.py");
    return name;
}

QString PS::testsLocationText() const
{
    if (!testsPath)
        return QStringLiteral("Not detected");
    const QString name = nameOf(*testsPath);
    if (sourcePath && testsPath->startsWith(*sourcePath + QLatin1Char('/')))
        return nameOf(*sourcePath) + QLatin1Char('/') + testsPath->mid(sourcePath->size() + 1) + QLatin1Char('/');
    const QString parent = parentOf(*testsPath);
    if (QFileInfo(parent + QStringLiteral("/__init__.py")).isFile())
        return nameOf(parent) + QLatin1Char('/') + name + QLatin1Char('/');
    return name + QLatin1Char('/');
}

QString PS::pythonFilesText() const
{
    return countText(pythonFileCount, fileScanLimitReached, QStringLiteral(" Python file"),
                     QStringLiteral(" Python files"));
}

QString PS::testFilesText() const
{
    return countText(testFileCount, fileScanLimitReached, QStringLiteral(" test file"), QStringLiteral(" test files"));
}

QString PS::notebooksText() const
{
    return countText(notebookFileCount, fileScanLimitReached, QStringLiteral(" notebook"), QStringLiteral(" notebooks"));
}

QString PS::pyrightToolName() const
{
    if (!pyrightConfigPath)
        return QStringLiteral("pyright");
    const QString name = nameOf(*pyrightConfigPath).toLower();
    if (name.contains(QStringLiteral("basedpyright")))
        return QStringLiteral("basedpyright");
    if (name != QStringLiteral("pyproject.toml"))
        return QStringLiteral("pyright");
    const auto text = readText(pyrightConfigPath);
    if (text && text->contains(QStringLiteral("[tool.basedpyright")))
        return QStringLiteral("basedpyright");
    return QStringLiteral("pyright");
}

namespace {
struct ToolConfig {
    QString word;
    const std::optional<QString> *path;
};
} // namespace

QStringList PS::configuredToolNames() const
{
    QStringList names;
    const QList<ToolConfig> configs = {
        {QStringLiteral("pytest"), &pytestConfigPath},       {QStringLiteral("ruff"), &ruffConfigPath},
        {QStringLiteral("mypy"), &mypyConfigPath},           {QStringLiteral("black"), &blackConfigPath},
        {QStringLiteral("isort"), &isortConfigPath},         {QString(), &pyrightConfigPath},
        {QStringLiteral("coverage.py"), &coverageConfigPath}, {QStringLiteral("pre-commit"), &preCommitConfigPath}};
    for (const auto &c : configs)
        if (c.path->has_value())
            names << (c.word.isEmpty() ? pyrightToolName() : c.word);
    return names;
}

QString PS::toolConfigurationDetail() const
{
    QStringList lines;
    const QList<ToolConfig> configs = {
        {QStringLiteral("pytest"), &pytestConfigPath},       {QStringLiteral("ruff"), &ruffConfigPath},
        {QStringLiteral("mypy"), &mypyConfigPath},           {QStringLiteral("black"), &blackConfigPath},
        {QStringLiteral("isort"), &isortConfigPath},         {QString(), &pyrightConfigPath},
        {QStringLiteral("coverage.py"), &coverageConfigPath}, {QStringLiteral("pre-commit"), &preCommitConfigPath}};
    for (const auto &c : configs)
        if (c.path->has_value())
            lines << (c.word.isEmpty() ? pyrightToolName() : c.word) + QStringLiteral(": ") + nameOf(**c.path);
    if (lines.isEmpty())
        return QStringLiteral("No pytest, ruff, mypy, Black, isort, Pyright, BasedPyright, coverage.py, or pre-commit "
                              "configuration detected.");
    return lines.join(QLatin1Char('\n'));
}

QString PS::requirementFilesDetail() const
{
    if (requirementFilePaths.isEmpty())
        return QStringLiteral("No requirements*.txt or requirements*.in files detected at the project root or in a "
                              "requirements/ folder.");
    QStringList lines;
    for (const QString &p : requirementFilePaths)
        lines << requirementFileLabel(p);
    return lines.join(QLatin1Char('\n'));
}

QString PS::dependencyGroupsDetail() const
{
    if (dependencyGroupNames.isEmpty() && dependencyGroupDependencies.isEmpty())
        return QStringLiteral("No optional, dev, dependency-group, setup.cfg extras, or setup.py extras detected.");
    QStringList lines;
    if (!dependencyGroupNames.isEmpty())
        lines << QStringLiteral("Groups: ") + dependencyGroupNames.join(QStringLiteral(", "));
    if (!dependencyGroupDependencies.isEmpty())
        lines << QStringLiteral("Packages: ") + dependencyGroupPackageNamesText();
    return lines.join(QLatin1Char('\n'));
}

QString PS::sourceRootDetail() const
{
    if (sourcePath)
        return QStringLiteral("Python packages are discovered under ") + *sourcePath + QLatin1Char('.');
    if (topLevelPythonFileCount == 1)
        return QStringLiteral("A single top-level Python file was detected and can be used as a script-style project.");
    if (topLevelPythonFileCount <= 0)
        return QStringLiteral("No source root, top-level Python script, or Python package directory was detected.");
    return QString::number(topLevelPythonFileCount) +
           QStringLiteral(" top-level Python files were detected at the project root.");
}

QString PS::importRootDetail() const
{
    if (sourcePath)
        return QStringLiteral("Imports are resolved relative to ") + *sourcePath + QLatin1Char('.');
    if (!packageNames.isEmpty() || topLevelPythonFileCount >= 1)
        return QStringLiteral("Imports are resolved relative to the project root.");
    return QStringLiteral("No import root was detected for this project.");
}

QString PS::gitDetail() const
{
    if (!gitPath)
        return QStringLiteral("No Git metadata detected at the project root.");
    if (gitBranchName)
        return QStringLiteral("Branch: ") + *gitBranchName + QStringLiteral("\nMetadata: ") + *gitPath;
    return QStringLiteral("Git metadata detected at ") + *gitPath + QStringLiteral(". Branch could not be resolved.");
}
