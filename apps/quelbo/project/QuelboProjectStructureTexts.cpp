/*
 * Turns a finished scan into the text that views display. Most functions test the structure's
 * fields in a fixed order, and the first match decides the wording. The disk is consulted again in
 * just two places: to tell basedpyright from pyright, and to see whether the tests folder sits
 * inside a package. The path helpers cut at the last forward slash, so they expect Qt-style paths.
 * A missing field leads to a fixed phrase, or to nullopt where the return type allows it, and
 * nothing is kept between calls.
 */
#include "apps/quelbo/project/QuelboProjectStructureTexts.h"

#include "apps/quelbo/project/QuelboProjectFiles.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The last path component; empty for a path ending in "/".
QString nameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// A slash at index 0 and no slash at all both give "/", so "/a" and "a" share a parent, while
// "/a/b" gives "/a".
QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The singular depends on the number alone, so a count of 1 that was cut short reads "1+ Python
// file". The words passed in bring their own leading space.
QString countText(int count, bool limited, const QString &singular, const QString &plural)
{
    return QString::number(count) + (limited ? QStringLiteral("+") : QString()) + (count == 1 ? singular : plural);
}

// Keeps the order of the paths and doesn't merge equal names.
QString namesJoined(const QStringList &paths)
{
    if (paths.isEmpty())
        return QStringLiteral("Not detected");
    QStringList names;
    for (const QString &p : paths)
        names << nameOf(p);
    return names.join(QStringLiteral(", "));
}

// Falls back to the whole path when the last component is empty, as for "/" or a path ending in a
// slash, so the label is not blank.
QString folderNameOrPath(const QString &path)
{
    const QString name = nameOf(path);
    return name.isEmpty() ? path : name;
}

// Keeps the folder only when the direct parent is called requirements: "/p/requirements/dev.txt"
// gives "requirements/dev.txt", while "/p/dev.txt" gives "dev.txt".
QString requirementFileLabel(const QString &path)
{
    if (nameOf(parentOf(path)) == QStringLiteral("requirements"))
        return QStringLiteral("requirements/") + nameOf(path);
    return nameOf(path);
}

// Decides by the file name where it can and opens the file only for pyproject.toml, a name that
// doesn't tell the two tools apart. A file that can't be read counts as pyright.
QString pyrightToolName(const QuelboProjectStructure &s)
{
    if (!s.pyrightConfigPath)
        return QStringLiteral("pyright");
    const QString name = nameOf(*s.pyrightConfigPath).toLower();
    if (name.contains(QStringLiteral("basedpyright")))
        return QStringLiteral("basedpyright");
    if (name != QStringLiteral("pyproject.toml"))
        return QStringLiteral("pyright");
    const auto text = QuelboProjectFiles::readText(s.pyrightConfigPath);
    // The bracket is left open in the search text, so subtables such as [tool.basedpyright.x]
    // match as well.
    if (text && text->contains(QStringLiteral("[tool.basedpyright")))
        return QStringLiteral("basedpyright");
    return QStringLiteral("pyright");
}

// Pairs a tool's word with the address of its path field, so an entry must not outlive the
// structure it points into. An empty word marks the entry whose name pyrightToolName works out.
struct ToolConfig {
    QString word;
    const std::optional<QString> *path;
};

} // namespace

namespace QuelboProjectStructureTexts {

// The order is a ranking: a project with both pyproject.toml and requirements.txt reads
// "pyproject.toml". dependencySourceText ranks these two the other way round.
QString manifestText(const QuelboProjectStructure &s)
{
    if (s.pyprojectPath)
        return QStringLiteral("pyproject.toml");
    if (s.requirementsPath)
        return QStringLiteral("requirements.txt");
    if (!s.requirementFilePaths.isEmpty())
        return QStringLiteral("Requirements files");
    if (s.setupPath)
        return nameOf(*s.setupPath);
    if (s.pixiPath)
        return QStringLiteral("pixi.toml");
    if (!s.lockfilePath)
        return QStringLiteral("None");
    // A Pipfile declares dependencies and doesn't lock them, so it gets its own name before the
    // general lockfile wording.
    if (nameOf(*s.lockfilePath) == QStringLiteral("Pipfile"))
        return QStringLiteral("Pipfile");
    return QStringLiteral("Lockfile only");
}

// The missing value is also a signal: lockSourceText gives an answer only when this function has
// none.
std::optional<QString> dependencySourceText(const QuelboProjectStructure &s)
{
    if (s.requirementsPath)
        return QStringLiteral("requirements.txt");
    if (s.pyprojectPath)
        return QStringLiteral("pyproject.toml package");
    if (s.setupPath)
        return nameOf(*s.setupPath) + QStringLiteral(" package");
    // Just the first path is named even when there are several, so the result depends on the order
    // of the list.
    if (!s.requirementFilePaths.isEmpty())
        return requirementFileLabel(s.requirementFilePaths.first());
    return std::nullopt;
}

// At most one of this and dependencySourceText has a value for the same structure. A Pixi manifest
// is named ahead of a lockfile.
std::optional<QString> lockSourceText(const QuelboProjectStructure &s)
{
    if (dependencySourceText(s))
        return std::nullopt;
    if (s.pixiPath)
        return nameOf(*s.pixiPath);
    if (s.lockfilePath)
        return nameOf(*s.lockfilePath);
    return std::nullopt;
}

// One file is shown by its label, several only as a number such as "3 files";
// requirementFilesDetail lists them one per line.
QString requirementFilesText(const QuelboProjectStructure &s)
{
    if (s.requirementFilePaths.isEmpty())
        return QStringLiteral("Not detected");
    if (s.requirementFilePaths.size() == 1)
        return requirementFileLabel(s.requirementFilePaths.first());
    return QString::number(s.requirementFilePaths.size()) + QStringLiteral(" files");
}

QString declaredDependenciesText(const QuelboProjectStructure &s)
{
    const auto n = s.declaredDependencies.size();
    if (n == 0)
        return QStringLiteral("None detected");
    // Passing false keeps the "+" off, since that mark belongs to counts the bounded file walk may
    // cut short.
    return countText(int(n), false, QStringLiteral(" dependency"), QStringLiteral(" dependencies"));
}

QString declaredDependencyNamesText(const QuelboProjectStructure &s)
{
    return quelboLimitedNameList(s.declaredDependencies, 5, QStringLiteral("None"));
}

QString dependencyGroupsText(const QuelboProjectStructure &s)
{
    return quelboLimitedNameList(s.dependencyGroupNames, 4, QStringLiteral("Not detected"));
}

QString dependencyGroupPackagesText(const QuelboProjectStructure &s)
{
    const auto n = s.dependencyGroupDependencies.size();
    if (n == 0)
        return QStringLiteral("None detected");
    return countText(int(n), false, QStringLiteral(" package"), QStringLiteral(" packages"));
}

// Also supplies the "Packages" line of dependencyGroupsDetail, so a change here alters that longer
// text too.
QString dependencyGroupPackageNamesText(const QuelboProjectStructure &s)
{
    return quelboLimitedNameList(s.dependencyGroupDependencies, 6, QStringLiteral("None"));
}

QString manifestScriptsText(const QuelboProjectStructure &s)
{
    return quelboLimitedNameList(s.manifestScriptNames, 3, QStringLiteral("Not detected"));
}

QString packagesText(const QuelboProjectStructure &s)
{
    return quelboLimitedNameList(s.packageNames, 3, QStringLiteral("Not detected"));
}

QString taskRunnersText(const QuelboProjectStructure &s)
{
    return quelboLimitedNameList(s.taskRunnerNames, 3, QStringLiteral("Not detected"));
}

QString localVirtualEnvironmentsText(const QuelboProjectStructure &s)
{
    return namesJoined(s.localVirtualEnvironmentPaths);
}

QString environmentFilesText(const QuelboProjectStructure &s)
{
    return namesJoined(s.environmentFilePaths);
}

// A source folder hides any loose scripts: "/p/src" gives "src/" whatever the count. Without one,
// a count of 3 gives "3 top-level scripts".
QString sourceLocationText(const QuelboProjectStructure &s)
{
    if (s.sourcePath)
        return folderNameOrPath(*s.sourcePath) + QLatin1Char('/');
    if (s.topLevelPythonFileCount == 1)
        return QStringLiteral("1 top-level script");
    if (s.topLevelPythonFileCount <= 0)
        return QStringLiteral("Not detected");
    return QString::number(s.topLevelPythonFileCount) + QStringLiteral(" top-level scripts");
}

// Starts like sourceLocationText, but then a package or a single top-level script is enough to
// make the project root the answer, and no count is shown.
QString sourceRootText(const QuelboProjectStructure &s)
{
    if (s.sourcePath)
        return folderNameOrPath(*s.sourcePath) + QLatin1Char('/');
    if (!s.packageNames.isEmpty() || s.topLevelPythonFileCount >= 1)
        return QStringLiteral("project root");
    return QStringLiteral("Not detected");
}

QString entryPointText(const QuelboProjectStructure &s)
{
    if (!s.entryPointPath)
        return QStringLiteral("Not detected");
    const QString name = nameOf(*s.entryPointPath);
    const QString folder = nameOf(parentOf(*s.entryPointPath));
    // The name __main__.py says little by itself, so its folder goes in front:
    // "/p/app/__main__.py" gives "app/__main__.py". The folder is empty when the file lies
    // directly under "/", and then the bare name is used.
    if (name == QStringLiteral("__main__.py") && !folder.isEmpty())
        return folder + QStringLiteral("/__main__.py");
    return name;
}

// Tries the most telling location first: below the source folder, then inside a package, then the
// plain folder name.
QString testsLocationText(const QuelboProjectStructure &s)
{
    if (!s.testsPath)
        return QStringLiteral("Not detected");
    const QString name = nameOf(*s.testsPath);
    // An empty relative path is passed over like a missing one, because it would leave a doubled
    // slash. With the source folder "/p/src", a relative path of "app/tests" gives
    // "src/app/tests/".
    if (const auto below = s.sourcePath ? QuelboPathContainment::relativePathAsWritten(*s.testsPath, *s.sourcePath)
                                        : std::nullopt;
        below && !below->isEmpty())
        return nameOf(*s.sourcePath) + QLatin1Char('/') + *below + QLatin1Char('/');
    const QString parent = parentOf(*s.testsPath);
    // This looks at the disk at the time of the call, so the text can change without a new scan. A
    // parent holding __init__.py is a package and goes in front: "/p/app/tests" gives
    // "app/tests/".
    if (QFileInfo(parent + QStringLiteral("/__init__.py")).isFile())
        return nameOf(parent) + QLatin1Char('/') + name + QLatin1Char('/');
    return name + QLatin1Char('/');
}

// Once the scan limit is reached the number is a lower bound, shown for example as "500+ Python
// files". The test file and notebook texts follow the same rule.
QString pythonFilesText(const QuelboProjectStructure &s)
{
    return countText(s.pythonFileCount, s.fileScanLimitReached, QStringLiteral(" Python file"),
                     QStringLiteral(" Python files"));
}

QString testFilesText(const QuelboProjectStructure &s)
{
    return countText(s.testFileCount, s.fileScanLimitReached, QStringLiteral(" test file"),
                     QStringLiteral(" test files"));
}

QString notebooksText(const QuelboProjectStructure &s)
{
    return countText(s.notebookFileCount, s.fileScanLimitReached, QStringLiteral(" notebook"),
                     QStringLiteral(" notebooks"));
}

// The table's order is the order of the result. toolConfigurationDetail holds the same table, so a
// tool added to one must be added to the other to keep both in step.
QStringList configuredToolNames(const QuelboProjectStructure &s)
{
    QStringList names;
    const QList<ToolConfig> configs = {
        {QStringLiteral("pytest"), &s.pytestConfigPath},       {QStringLiteral("ruff"), &s.ruffConfigPath},
        {QStringLiteral("mypy"), &s.mypyConfigPath},           {QStringLiteral("black"), &s.blackConfigPath},
        {QStringLiteral("isort"), &s.isortConfigPath},         {QString(), &s.pyrightConfigPath},
        {QStringLiteral("coverage.py"), &s.coverageConfigPath}, {QStringLiteral("pre-commit"), &s.preCommitConfigPath}};
    for (const auto &c : configs)
        if (c.path->has_value())
            names << (c.word.isEmpty() ? pyrightToolName(s) : c.word);
    return names;
}

// Gives one line for each configured tool, such as "ruff: pyproject.toml"; several tools may name
// the same file.
QString toolConfigurationDetail(const QuelboProjectStructure &s)
{
    QStringList lines;
    const QList<ToolConfig> configs = {
        {QStringLiteral("pytest"), &s.pytestConfigPath},       {QStringLiteral("ruff"), &s.ruffConfigPath},
        {QStringLiteral("mypy"), &s.mypyConfigPath},           {QStringLiteral("black"), &s.blackConfigPath},
        {QStringLiteral("isort"), &s.isortConfigPath},         {QString(), &s.pyrightConfigPath},
        {QStringLiteral("coverage.py"), &s.coverageConfigPath}, {QStringLiteral("pre-commit"), &s.preCommitConfigPath}};
    // The path member points to an optional, so the first star reaches the optional and the second
    // its value. The has_value() test must come before that.
    for (const auto &c : configs)
        if (c.path->has_value())
            lines << (c.word.isEmpty() ? pyrightToolName(s) : c.word) + QStringLiteral(": ") + nameOf(**c.path);
    // The sentence spells out the tools by hand and has to follow any change to the table above.
    if (lines.isEmpty())
        return QStringLiteral("No pytest, ruff, mypy, Black, isort, Pyright, BasedPyright, coverage.py, or pre-commit "
                              "configuration detected.");
    return lines.join(QLatin1Char('\n'));
}

QString requirementFilesDetail(const QuelboProjectStructure &s)
{
    if (s.requirementFilePaths.isEmpty())
        return QStringLiteral("No requirements*.txt or requirements*.in files detected at the project root or in a "
                              "requirements/ folder.");
    QStringList lines;
    for (const QString &p : s.requirementFilePaths)
        lines << requirementFileLabel(p);
    return lines.join(QLatin1Char('\n'));
}

// Names and packages are tested separately because either list may be filled without the other.
// The "Groups" line joins all the names, while dependencyGroupsText passes a limit.
QString dependencyGroupsDetail(const QuelboProjectStructure &s)
{
    if (s.dependencyGroupNames.isEmpty() && s.dependencyGroupDependencies.isEmpty())
        return QStringLiteral("No optional, dev, dependency-group, setup.cfg extras, or setup.py extras detected.");
    QStringList lines;
    if (!s.dependencyGroupNames.isEmpty())
        lines << QStringLiteral("Groups: ") + s.dependencyGroupNames.join(QStringLiteral(", "));
    if (!s.dependencyGroupDependencies.isEmpty())
        lines << QStringLiteral("Packages: ") + dependencyGroupPackageNamesText(s);
    return lines.join(QLatin1Char('\n'));
}

// Shows the source path in full, where sourceRootText gives only the last folder name.
QString sourceRootDetail(const QuelboProjectStructure &s)
{
    if (s.sourcePath)
        return QStringLiteral("Python packages are discovered under ") + *s.sourcePath + QLatin1Char('.');
    if (s.topLevelPythonFileCount == 1)
        return QStringLiteral("A single top-level Python file was detected and can be used as a script-style project.");
    if (s.topLevelPythonFileCount <= 0)
        return QStringLiteral("No source root, top-level Python script, or Python package directory was detected.");
    return QString::number(s.topLevelPythonFileCount) +
           QStringLiteral(" top-level Python files were detected at the project root.");
}

// Uses the same conditions as sourceRootText, so both agree on when the project root is the
// answer; change them together.
QString importRootDetail(const QuelboProjectStructure &s)
{
    if (s.sourcePath)
        return QStringLiteral("Imports are resolved relative to ") + *s.sourcePath + QLatin1Char('.');
    if (!s.packageNames.isEmpty() || s.topLevelPythonFileCount >= 1)
        return QStringLiteral("Imports are resolved relative to the project root.");
    return QStringLiteral("No import root was detected for this project.");
}

// Separates three states: no metadata, metadata with a known branch, and metadata whose branch is
// unknown. A branch name without a gitPath is not shown.
QString gitDetail(const QuelboProjectStructure &s)
{
    if (!s.gitPath)
        return QStringLiteral("No Git metadata detected at the project root.");
    if (s.gitBranchName)
        return QStringLiteral("Branch: ") + *s.gitBranchName + QStringLiteral("\nMetadata: ") + *s.gitPath;
    return QStringLiteral("Git metadata detected at ") + *s.gitPath + QStringLiteral(". Branch could not be resolved.");
}

} // namespace QuelboProjectStructureTexts
