// Tools, lock file, dependencies, folders, entry points, frameworks, scripts,
// packages, git, environments, task runners and Python version hints.
#include "apps/quelbo/project/QuelboProjectDetectors.h"
#include "apps/quelbo/project/QuelboProjectDependencyReaders.h"
#include "apps/quelbo/project/QuelboProjectFiles.h"
#include "apps/quelbo/project/QuelboProjectManifestReaders.h"
#include "apps/quelbo/project/QuelboProjectWalk.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace QuelboProjectDependencyReaders;
using namespace QuelboProjectFiles;
using namespace QuelboProjectManifestReaders;
using namespace QuelboProjectWalk;

namespace QuelboProjectDetectors {

namespace {

// Folder names that must not be taken for packages, even when they hold an __init__.py: a tests
// folder often does, and would otherwise be reported as a package or searched for entry points.
// Matching is by exact name, so this set refuses "tests" but not "testing".
const QSet<QString> &packageSearchExclusions()
{
    static const QSet<QString> names = {QStringLiteral("htmlcov"), QStringLiteral("site-packages"),
                                        QStringLiteral("test"), QStringLiteral("tests")};
    return names;
}

// Keeps the list in first-seen order and drops empty entries. The comparison is on exact text, so
// "pytest" and "pytest>=7" both stay; callers that need one entry for each dependency normalize
// the names afterwards.
void appendIfNew(const QString &entry, QStringList &list)
{
    if (!entry.isEmpty() && !list.contains(entry))
        list << entry;
}

// The folder's entries in name order, hidden ones left out.
QFileInfoList sortedListing(const QString &folder)
{
    return sortedVisibleEntries(folder);
}

// Decides which immediate subfolders mainModulePath and packageDirectories may enter. It asks
// nothing about __init__.py; packageDirectories adds that test itself, while mainModulePath does
// without it.
bool isSearchableFolder(const QFileInfo &entry)
{
    const QString name = entry.fileName();
    return entry.isDir() && !name.startsWith(QLatin1Char('.')) && !skippedFolderNames().contains(name)
        && !packageSearchExclusions().contains(name);
}

// One framework and the evidence for it. A declared dependency settles the matter without opening
// a file; the probes and markers are the fallback when no dependency matches.
struct FrameworkRule {
    // Shown in the result and also compared by detectFrameworks to pick out Django, so a change to
    // that label must be made in both places.
    QString label;
    // Compared directly with normalized names, so each has to be written here in its normalized
    // form, in lower case.
    QStringList dependencies;
    // File names looked for in each probe folder. An empty list means the framework can be found
    // by dependency alone.
    QStringList probes;
    // Case-sensitive pieces of source text, one of which is enough. With an empty list containsAny
    // is false, so a rule that has probes also needs markers to match by file.
    QStringList markers;
};

// The order of the rules is the order in which detectFrameworks reports its matches. Several rules
// share probe names such as app.py, so it is the markers, not the file name, that tell those
// frameworks apart.
const QList<FrameworkRule> &frameworkRules()
{
    static const QList<FrameworkRule> rules = {
        {QStringLiteral("Django"), {QStringLiteral("django")}, {QStringLiteral("manage.py")}, {QStringLiteral("DJANGO_SETTINGS_MODULE")}},
        {QStringLiteral("FastAPI"), {QStringLiteral("fastapi")},
         {QStringLiteral("main.py"), QStringLiteral("app.py"), QStringLiteral("server.py")},
         {QStringLiteral("FastAPI("), QStringLiteral("from fastapi"), QStringLiteral("import fastapi")}},
        {QStringLiteral("Flask"), {QStringLiteral("flask")},
         {QStringLiteral("app.py"), QStringLiteral("run.py"), QStringLiteral("server.py")},
         {QStringLiteral("Flask("), QStringLiteral("from flask"), QStringLiteral("import flask")}},
        {QStringLiteral("Streamlit"), {QStringLiteral("streamlit")},
         {QStringLiteral("streamlit_app.py"), QStringLiteral("app.py"), QStringLiteral("main.py")},
         {QStringLiteral("import streamlit"), QStringLiteral("from streamlit")}},
        {QStringLiteral("Gradio"), {QStringLiteral("gradio")},
         {QStringLiteral("app.py"), QStringLiteral("main.py"), QStringLiteral("run.py"), QStringLiteral("server.py")},
         {QStringLiteral("import gradio"), QStringLiteral("from gradio"), QStringLiteral("gr.Interface("), QStringLiteral("gr.Blocks(")}},
        {QStringLiteral("Dash"), {QStringLiteral("dash")},
         {QStringLiteral("app.py"), QStringLiteral("main.py"), QStringLiteral("run.py"), QStringLiteral("server.py")},
         {QStringLiteral("import dash"), QStringLiteral("from dash"), QStringLiteral("Dash(")}},
        {QStringLiteral("Typer CLI"), {QStringLiteral("typer")},
         {QStringLiteral("cli.py"), QStringLiteral("main.py"), QStringLiteral("app.py")},
         {QStringLiteral("import typer"), QStringLiteral("from typer"), QStringLiteral("typer.Typer(")}},
        {QStringLiteral("Click CLI"), {QStringLiteral("click")},
         {QStringLiteral("cli.py"), QStringLiteral("main.py"), QStringLiteral("app.py")},
         {QStringLiteral("import click"), QStringLiteral("from click"), QStringLiteral("@click.command"), QStringLiteral("@click.group")}},
        {QStringLiteral("Celery"), {QStringLiteral("celery")},
         {QStringLiteral("celery.py"), QStringLiteral("tasks.py"), QStringLiteral("worker.py"), QStringLiteral("app.py")},
         {QStringLiteral("import celery"), QStringLiteral("from celery"), QStringLiteral("Celery(")}},
        {QStringLiteral("Jupyter"), {QStringLiteral("jupyter"), QStringLiteral("jupyterlab"), QStringLiteral("notebook")}, {}, {}},
    };
    return rules;
}

bool containsAny(const QString &text, const QStringList &markers)
{
    return std::any_of(markers.cbegin(), markers.cend(), [&](const QString &m) { return text.contains(m); });
}

} // namespace

// ---- Manifests and what they declare --------------------------------------

DependencyManifests DependencyManifests::lookUp(const QString &root)
{
    DependencyManifests m;
    m.pyprojectPath = fileLookup(root, QStringLiteral("pyproject.toml"));
    m.requirementsPath = fileLookup(root, QStringLiteral("requirements.txt"));
    // Has to follow the requirements.txt lookup, because that result is handed in and becomes the
    // first entry of the list when it is present.
    m.requirementFilePaths = detectRequirementFiles(root, m.requirementsPath);
    m.setupPyPath = fileLookup(root, QStringLiteral("setup.py"));
    m.setupCfgPath = fileLookup(root, QStringLiteral("setup.cfg"));
    m.pipfilePath = fileLookup(root, QStringLiteral("Pipfile"));
    m.pixiPath = fileLookup(root, QStringLiteral("pixi.toml"));
    m.condaPath = firstPresentFile(root, {QStringLiteral("environment.yml"), QStringLiteral("environment.yaml"),
                                          QStringLiteral("conda.yml"), QStringLiteral("conda.yaml")});
    return m;
}

// Gathers requirement files in a fixed order: requirements.txt, requirements.in, other matching
// names in the root, then the files of a "requirements" folder. The order matters to
// detectDeclaredDependencies, which may read only the first entry.
QStringList detectRequirementFiles(const QString &root, const std::optional<QString> &requirementsPath)
{
    QStringList out;
    // Paths are compared as text, so a file reached by two of the steps below is listed once as
    // long as both spell its path alike.
    auto add = [&](const QString &p) {
        if (!out.contains(p))
            out << p;
    };
    if (requirementsPath)
        add(*requirementsPath);
    if (auto in = fileLookup(root, QStringLiteral("requirements.in")))
        add(*in);
    for (const QFileInfo &e : sortedListing(root)) {
        const QString n = e.fileName();
        if (n == QStringLiteral("requirements.txt") || n == QStringLiteral("requirements.in"))
            continue;
        // The hyphen is part of the pattern: "requirements-dev.txt" and "dev-requirements.in"
        // qualify, while "requirements_dev.txt" and "requirements-dev.md" do not.
        const bool qualifies = (n.startsWith(QStringLiteral("requirements-"))
                                && (n.endsWith(QStringLiteral(".txt")) || n.endsWith(QStringLiteral(".in"))))
            || n.endsWith(QStringLiteral("-requirements.txt")) || n.endsWith(QStringLiteral("-requirements.in"));
        // Symbolic links are left out, both here and in the "requirements" folder below.
        if (qualifies && e.isFile() && !e.isSymLink())
            add(childPath(root, n));
    }
    const QString folder = childPath(root, QStringLiteral("requirements"));
    // Inside this folder the name does not matter, only the ending. QFileInfo::suffix gives the
    // part after the last dot, so "base.txt" and "dev.lock.txt" both count as "txt".
    for (const QFileInfo &e : sortedListing(folder)) {
        const QString suffix = e.suffix();
        if (e.isFile() && !e.isSymLink() && (suffix == QStringLiteral("txt") || suffix == QStringLiteral("in")))
            add(childPath(folder, e.fileName()));
    }
    return out;
}

// Returns the path it was given when the text declares the table, and nothing when the file can't
// be read or lacks it. That lets detectTaskRunners hand the result straight to appendTaskRunner,
// which ignores an absent path.
std::optional<QString> fileDeclaringTable(const QString &name, const std::optional<QString> &path,
                                          bool allowingSubtables)
{
    const auto text = readText(path);
    if (!text || !textDeclaresTable(name, *text, allowingSubtables))
        return std::nullopt;
    return path;
}

// Tries the sources in turn and stops at the first that yields an entry; lists from different
// files are never merged. A requirements.txt holding only comments gives an empty list, so
// pyproject.toml is tried next. The order of the steps is therefore the order of preference.
QStringList detectDeclaredDependencies(const DependencyManifests &m)
{
    using Reader = QStringList (*)(const QString &);
    // Treats an unreadable or absent file like one that declares nothing, which is what lets the
    // chain below test only for an empty list. The reader is a plain function pointer, so the
    // lambdas passed to it can't capture anything.
    const auto read = [](const std::optional<QString> &path, Reader reader) {
        const auto text = readText(path);
        return text ? reader(*text) : QStringList();
    };
    QStringList found = read(m.requirementsPath, requirementsFileEntries);
    if (found.isEmpty())
        found = read(m.pyprojectPath, pyprojectDependencies);
    // Other requirement files stand in only for a project with neither file:
    // beside a requirements.txt of "-e ." they would name development tools.
    if (found.isEmpty() && !m.requirementsPath && !m.pyprojectPath && !m.requirementFilePaths.isEmpty())
        found = read(m.requirementFilePaths.first(), requirementsFileEntries);
    if (found.isEmpty())
        found = read(m.setupCfgPath, setupCfgInstallRequires);
    if (found.isEmpty())
        found = read(m.setupPyPath, setupPyInstallRequires);
    if (found.isEmpty())
        found = read(m.pipfilePath, [](const QString &text) { return uniqueTableKeys(text, QStringLiteral("packages")); });
    if (found.isEmpty())
        found = read(m.pixiPath, [](const QString &text) { return pixiDependencies(text, std::nullopt); });
    if (found.isEmpty())
        found = read(m.condaPath, condaEnvironmentDependencies);
    return found;
}

// For callers that have only a folder and no manifests looked up yet. The root is cleaned first so
// that the confinement and the lookups work from the same spelling of it.
QStringList detectDeclaredDependencies(const QString &root)
{
    const QString folder = QDir::cleanPath(root);
    // Has to be a named local that exists before the lookup: it then lives until the return
    // expression has been evaluated, covering both the search for the manifests and the reading of
    // them. An unnamed temporary would end with its own statement.
    const ReadConfinement confinement(folder);
    return detectDeclaredDependencies(DependencyManifests::lookUp(folder));
}

// Unlike the declared dependencies, group names are gathered from all the manifests given. A name
// found in two of them is listed once, at the place where it was first met.
QStringList detectDependencyGroupNames(const std::optional<QString> &pyprojectPath,
                                       const std::optional<QString> &setupCfgPath,
                                       const std::optional<QString> &setupPyPath,
                                       const std::optional<QString> &pipfilePath,
                                       const std::optional<QString> &pixiPath)
{
    QStringList out;
    auto add = [&](const QStringList &names) {
        for (const QString &n : names)
            appendIfNew(n, out);
    };
    if (auto text = readText(pyprojectPath)) {
        add(pyprojectGroupNames(*text));
        add(pixiFeatureNames(*text, QStringLiteral("tool.pixi")));
    }
    if (auto text = readText(setupCfgPath))
        add(setupCfgExtras(*text).first);
    if (auto text = readText(setupPyPath))
        add(setupPyExtras(*text).first);
    // A Pipfile has one fixed development table rather than named groups, so it contributes the
    // name "dev", and only when that table has keys. If pyproject.toml already gave a "dev" group,
    // appendIfNew leaves the list as it is.
    if (auto text = readText(pipfilePath); text && !uniqueTableKeys(*text, QStringLiteral("dev-packages")).isEmpty())
        appendIfNew(QStringLiteral("dev"), out);
    if (auto text = readText(pixiPath))
        add(pixiFeatureNames(*text, std::nullopt));
    return out;
}

// Reads the same manifests in the same order as detectDependencyGroupNames, but gathers the
// requirements inside the groups. The result is one flat list, so it no longer tells which group
// an entry came from.
QStringList detectDependencyGroupDependencies(const std::optional<QString> &pyprojectPath,
                                              const std::optional<QString> &setupCfgPath,
                                              const std::optional<QString> &setupPyPath,
                                              const std::optional<QString> &pipfilePath,
                                              const std::optional<QString> &pixiPath)
{
    QStringList out;
    auto add = [&](const QStringList &entries) {
        for (const QString &e : entries)
            appendIfNew(e, out);
    };
    if (auto text = readText(pyprojectPath)) {
        add(pyprojectGroupDependencies(*text));
        add(pixiFeatureDependencies(*text, QStringLiteral("tool.pixi")));
    }
    if (auto text = readText(setupCfgPath))
        add(setupCfgExtras(*text).second);
    if (auto text = readText(setupPyPath))
        add(setupPyExtras(*text).second);
    if (auto text = readText(pipfilePath))
        add(uniqueTableKeys(*text, QStringLiteral("dev-packages")));
    if (auto text = readText(pixiPath))
        add(pixiFeatureDependencies(*text, std::nullopt));
    return out;
}

// Asks the manifests in order and returns the first constraint found, without comparing them. A
// project that states one version in pyproject.toml and another in setup.cfg is reported with the
// first.
std::optional<QString> detectRequiredPythonVersion(const std::optional<QString> &pyprojectPath,
                                                   const std::optional<QString> &setupCfgPath,
                                                   const std::optional<QString> &setupPyPath,
                                                   const std::optional<QString> &pipfilePath)
{
    if (auto text = readText(pyprojectPath)) {
        if (auto v = tableValue(QStringLiteral("requires-python"), QStringLiteral("project"), *text))
            return v;
        // Poetry keeps the Python constraint among its dependencies and accepts forms such as
        // "^3.11", which are not valid in requires-python. The value is therefore converted, while
        // the standard key above is returned as written.
        if (auto v = tableValue(QStringLiteral("python"), QStringLiteral("tool.poetry.dependencies"), *text))
            return poetryConstraintSpecifier(*v);
    }
    if (auto text = readText(setupCfgPath))
        if (auto v = tableValue(QStringLiteral("python_requires"), QStringLiteral("options"), *text))
            return v;
    // Once setup.py can be read its answer is final, even when it assigns no python_requires; the
    // Pipfile is reached only when there is no readable setup.py.
    if (auto text = readText(setupPyPath))
        return assignedStringValue(QStringLiteral("python_requires"), *text);
    if (auto text = readText(pipfilePath)) {
        // The full version is asked for first because it is the more exact of the two: with
        // python_full_version "3.11.4" and python_version "3.11", the result is "3.11.4".
        if (auto v = tableValue(QStringLiteral("python_full_version"), QStringLiteral("requires"), *text))
            return v;
        return tableValue(QStringLiteral("python_version"), QStringLiteral("requires"), *text);
    }
    return std::nullopt;
}

// ---- Lock file and build backend ------------------------------------------

namespace {

// Listed in order of preference. Pipfile comes after Pipfile.lock, so the manifest itself is
// reported only when none of the names ahead of it is there.
const QStringList &lockFileNames()
{
    static const QStringList names = {
        QStringLiteral("uv.lock"), QStringLiteral("pixi.lock"), QStringLiteral("pylock.toml"),
        QStringLiteral("pdm.lock"), QStringLiteral("poetry.lock"), QStringLiteral("Pipfile.lock"),
        QStringLiteral("Pipfile"), QStringLiteral("requirements.lock"), QStringLiteral("requirements-dev.lock")};
    return names;
}

} // namespace

// Accepts "pylock.dev.toml" but not plain "pylock.toml", which is one of the fixed names in
// lockFileNames. There must be exactly one part between prefix and suffix, so "pylock.a.b.toml" is
// refused.
bool isNamedPylockFile(const QString &name)
{
    static const QString prefix = QStringLiteral("pylock.");
    static const QString suffix = QStringLiteral(".toml");
    // The size test is needed because prefix and suffix can share a dot. "pylock.toml" passes both
    // text tests with 11 characters, but 7 + 5 = 12 would leave less than nothing for the name,
    // and the length passed to mid below would be -1.
    if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() <= prefix.size() + suffix.size())
        return false;
    return !name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()).contains(QLatin1Char('.'));
}

std::optional<QString> detectLockFile(const QString &root)
{
    if (auto hit = firstPresentFile(root, lockFileNames()))
        return hit;
    // Named pylock files are a last resort. When there are several, the first in name order is
    // taken, so the result doesn't depend on how the file system lists them.
    for (const QFileInfo &entry : sortedListing(root))
        if (entry.isFile() && !entry.isSymLink() && isNamedPylockFile(entry.fileName()))
            return childPath(root, entry.fileName());
    return std::nullopt;
}

// Looks for a known word anywhere in the lower-cased value, so "setuptools.build_meta" becomes
// "Setuptools" and "mesonpy" becomes "Meson Python". The first match in the table wins, and an
// unknown backend is returned with its own spelling.
QString buildBackendDisplayName(const QString &value)
{
    const QString v = value.toLower();
    const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("setuptools"), QStringLiteral("Setuptools")}, {QStringLiteral("hatchling"), QStringLiteral("Hatchling")},
        {QStringLiteral("hatch"), QStringLiteral("Hatchling")},       {QStringLiteral("poetry"), QStringLiteral("Poetry Core")},
        {QStringLiteral("flit"), QStringLiteral("Flit")},             {QStringLiteral("pdm"), QStringLiteral("PDM")},
        {QStringLiteral("maturin"), QStringLiteral("Maturin")},       {QStringLiteral("meson"), QStringLiteral("Meson Python")}};
    for (const auto &[needle, name] : names)
        if (v.contains(needle))
            return name;
    return value;
}

// The first part is for display and is never absent; the second is the value as declared. An empty
// second part is how a caller tells a project without a declared backend from one whose backend
// has an unfamiliar name.
std::pair<QString, std::optional<QString>> detectBuildBackend(const std::optional<QString> &pyprojectPath)
{
    const auto text = readText(pyprojectPath);
    if (text)
        if (auto value = tableValue(QStringLiteral("build-backend"), QStringLiteral("build-system"), *text))
            return {buildBackendDisplayName(*value), *value};
    return {QStringLiteral("Not declared"), std::nullopt};
}

// ---- Entry points ---------------------------------------------------------

bool isPythonSourceFile(const QFileInfo &entry)
{
    // The suffix is compared first because it comes from the name alone, while the other tests
    // have to ask the file system. Stub files ending in ".pyi" and linked files don't count.
    return entry.suffix() == QStringLiteral("py") && entry.isFile() && !entry.isSymLink();
}

namespace {

// Listed in order of preference. The more telling names come first: a Django project with both
// manage.py and app.py is entered through manage.py.
const QStringList &entryPointFileNames()
{
    static const QStringList names = {
        QStringLiteral("manage.py"), QStringLiteral("streamlit_app.py"), QStringLiteral("main.py"), QStringLiteral("app.py"),
        QStringLiteral("cli.py"), QStringLiteral("run.py"), QStringLiteral("server.py"), QStringLiteral("celery.py"),
        QStringLiteral("worker.py"), QStringLiteral("tasks.py")};
    return names;
}

std::optional<QString> entryPointCandidate(const QString &folder)
{
    return firstPresentFile(folder, entryPointFileNames());
}

// Looks in the folder itself and then one level down, in name order. A subfolder needs no
// __init__.py here, so a plain folder that holds a __main__.py is found as well.
std::optional<QString> mainModulePath(const QString &folder)
{
    if (auto main = fileLookup(folder, QStringLiteral("__main__.py")))
        return main;
    for (const QFileInfo &entry : sortedListing(folder)) {
        if (!isSearchableFolder(entry))
            continue;
        if (auto main = fileLookup(childPath(folder, entry.fileName()), QStringLiteral("__main__.py")))
            return main;
    }
    return std::nullopt;
}

QStringList packageDirectories(const QString &folder)
{
    QStringList out;
    for (const QFileInfo &entry : sortedListing(folder)) {
        if (!isSearchableFolder(entry))
            continue;
        const QString package = childPath(folder, entry.fileName());
        if (fileLookup(package, QStringLiteral("__init__.py")))
            out << package;
    }
    return out;
}

// Packages are tried in name order and the first with a known file name wins, even if a later
// package has a name that ranks higher in entryPointFileNames.
std::optional<QString> packageEntryPoint(const QString &folder)
{
    for (const QString &package : packageDirectories(folder))
        if (auto hit = entryPointCandidate(package))
            return hit;
    return std::nullopt;
}

} // namespace

// Goes from the strongest evidence to the weakest: a known name in the root, then the source
// folder, then the root's subfolders. Within the source folder a __main__.py is preferred to a
// package's known file, so with src/tool/__main__.py and src/tool/cli.py the first is returned.
std::optional<QString> detectEntryPoint(const QString &root, const std::optional<QString> &sourcePath,
                                        int topLevelPythonFileCount)
{
    if (auto hit = entryPointCandidate(root))
        return hit;
    if (sourcePath) {
        if (auto hit = entryPointCandidate(*sourcePath))
            return hit;
        if (auto hit = mainModulePath(*sourcePath))
            return hit;
        if (auto hit = packageEntryPoint(*sourcePath))
            return hit;
    }
    if (auto hit = mainModulePath(root))
        return hit;
    if (auto hit = packageEntryPoint(root))
        return hit;
    // A single Python file is taken as the entry point whatever its name. The count comes from the
    // caller; if it is 1 but the listing shows no such file, the loop finds nothing and the result
    // is empty.
    if (topLevelPythonFileCount == 1) {
        for (const QFileInfo &entry : sortedListing(root))
            if (isPythonSourceFile(entry))
                return childPath(root, entry.fileName());
    }
    return std::nullopt;
}

// ---- Manifest scripts -------------------------------------------------------

namespace {

// Reads the entry points section line by line, using indentation to tell groups from scripts. For
// "console_scripts =" followed by an indented "tool = pkg.cli:main", the first line sets the group
// and the second adds "tool".
QStringList setupCfgScriptNames(const QString &text)
{
    QStringList out;
    std::optional<QString> section;
    std::optional<QString> group;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            section = header;
            // A new section ends the current group; otherwise an indented line in it could be
            // taken for a script of the group before.
            group.reset();
            continue;
        }
        // Lines without an equals sign are passed over and leave the group as it was. This test
        // also ensures that the line isn't empty when its first character is read below.
        if (section != QStringLiteral("options.entry_points") || !line.contains(QLatin1Char('=')))
            continue;
        const QString key = line.left(line.indexOf(QLatin1Char('='))).trimmed();
        if (key.isEmpty())
            continue;
        if (line[0].isSpace()) {
            // Other entry point groups, such as plugin groups, are tracked like these two, but
            // their indented entries are not scripts and are left out.
            if ((group == QStringLiteral("console_scripts") || group == QStringLiteral("gui_scripts")) && !out.contains(key))
                out << key;
        } else {
            group = key;
        }
    }
    return out;
}

// Works on the text of setup.py and never runs it. From entry_points={"console_scripts":
// ["tool=pkg.cli:main"]} it takes the collection, then the list under each key, then the part of
// each string before the equals sign, giving "tool".
QStringList setupPyScriptNames(const QString &text)
{
    QStringList out;
    const auto entryPoints = assignedCollectionText(QStringLiteral("entry_points"), text);
    if (!entryPoints)
        return out;
    for (const QString &key : {QStringLiteral("console_scripts"), QStringLiteral("gui_scripts")}) {
        const auto list = dictionaryCollectionText(key, *entryPoints);
        if (!list)
            continue;
        // Comments are removed before the strings are picked out, so an entry that has been
        // commented out isn't reported as a script.
        for (const QString &s : quotedStrings(withoutComments(*list))) {
            if (!s.contains(QLatin1Char('=')))
                continue;
            const QString name = s.left(s.indexOf(QLatin1Char('='))).trimmed();
            if (!name.isEmpty() && !out.contains(name))
                out << name;
        }
    }
    return out;
}

} // namespace

QStringList detectManifestScripts(const std::optional<QString> &pyprojectPath,
                                  const std::optional<QString> &setupCfgPath,
                                  const std::optional<QString> &setupPyPath)
{
    QStringList all;
    if (auto text = readText(pyprojectPath))
        all << tableKeys(QStringLiteral("project.scripts"), *text) << tableKeys(QStringLiteral("project.gui-scripts"), *text)
            << tableKeys(QStringLiteral("tool.poetry.scripts"), *text);
    if (auto text = readText(setupCfgPath))
        all << setupCfgScriptNames(*text);
    if (auto text = readText(setupPyPath))
        all << setupPyScriptNames(*text);
    // Names are made unique only after all three manifests have been read, so one declared in both
    // pyproject.toml and setup.py keeps its earlier place.
    QStringList out;
    for (const QString &name : all)
        if (!out.contains(name))
            out << name;
    return out;
}

// ---- Packages and frameworks ------------------------------------------------

QStringList detectPackageNames(const QString &root, const std::optional<QString> &sourcePath)
{
    // The source folder replaces the root here rather than adding to it: in a project with a src
    // folder, packages beside src are not listed.
    const QString base = sourcePath.value_or(root);
    QStringList out;
    for (const QFileInfo &entry : sortedListing(base)) {
        const QString name = entry.fileName();
        if (!entry.isDir() || skippedFolderNames().contains(name) || packageSearchExclusions().contains(name))
            continue;
        // Results are bare folder names, not paths as in packageDirectories. Only the top level is
        // examined, so subpackages are not reported.
        if (fileLookup(childPath(base, name), QStringLiteral("__init__.py")))
            out << name;
    }
    return out;
}

namespace {

// Reduces specifiers to bare names so that "Django>=4.2" can match the "django" of the rule table.
// Entries from which no name can be read are dropped.
QSet<QString> normalizedDependencyNames(const QStringList &specifiers)
{
    QSet<QString> out;
    for (const QString &s : specifiers)
        if (auto name = requirementName(s))
            out.insert(normalizedName(*name));
    return out;
}

// The folders whose files a framework's probes look at: the root, the
// source folder and the packages in each.
QStringList probeFolders(const QString &root, const std::optional<QString> &sourcePath)
{
    QStringList folders = {root};
    if (sourcePath)
        folders << *sourcePath << packageDirectories(root) << packageDirectories(*sourcePath);
    else
        folders << packageDirectories(root);
    return folders;
}

// Lists the probe files that exist, folder by folder, so the root's files are read before those of
// the source folder and the packages.
QStringList frameworkProbeFiles(const QStringList &names, const QStringList &folders)
{
    if (names.isEmpty())
        return {};
    QStringList out;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            if (!entryPresent(folder, name))
                continue;
            const QString path = childPath(folder, name);
            // The same folder can be given twice: a src folder with an __init__.py is both the
            // source folder and a package of the root. Comparing absolute, cleaned paths keeps its
            // files from being read a second time for a rule.
            const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out << path;
        }
    }
    return out;
}

bool fileContainsMarker(const QString &name, const QString &folder, const QStringList &markers)
{
    const auto text = readText(fileLookup(folder, name));
    return text && containsAny(*text, markers);
}

} // namespace

// Declared names are checked first for each rule and files are read only when they don't match.
// Main and group dependencies count alike, so a framework used only in a development group is
// reported too.
QStringList detectFrameworks(const QString &root, const std::optional<QString> &sourcePath,
                             const QStringList &dependencies, const QStringList &groupDependencies)
{
    const QSet<QString> names = normalizedDependencyNames(dependencies + groupDependencies);
    // Listed once for all the rules, and only when a rule probes.
    std::optional<QStringList> folders;
    QStringList out;
    for (const FrameworkRule &rule : frameworkRules()) {
        bool matches = std::any_of(rule.dependencies.cbegin(), rule.dependencies.cend(),
                                   [&](const QString &d) { return names.contains(d); });
        // Django is judged by the manage.py in the root alone. Taking this branch also keeps it
        // out of the probing below, so a manage.py inside a package has no effect.
        if (!matches && rule.label == QStringLiteral("Django")) {
            matches = fileContainsMarker(QStringLiteral("manage.py"), root, rule.markers);
        } else if (!matches && !rule.probes.isEmpty()) {
            // Empty until a rule first needs it, then kept for the later rules. Making the list
            // means reading the root and perhaps the source folder, which a project matched by
            // dependencies may not need.
            if (!folders)
                folders = probeFolders(root, sourcePath);
            for (const QString &probe : frameworkProbeFiles(rule.probes, *folders)) {
                const auto text = readText(probe);
                if (text && containsAny(*text, rule.markers)) {
                    matches = true;
                    break;
                }
            }
        }
        if (matches && !out.contains(rule.label))
            out << rule.label;
    }
    return out;
}

// ---- Source and tests folders ---------------------------------------------

std::optional<QString> sourceDirectory(const QString &packageDir, const QString &root)
{
    const QString v = packageDir.trimmed();
    if (v.isEmpty() || v == QStringLiteral("."))
        return std::nullopt;
    return directoryLookup(root, v);
}

// Looks in the root, then the source folder, then inside the packages one level down. "tests" is
// asked for before "test" in each place, but place counts for more than name: a "test" in the root
// beats a "tests" in the source folder.
std::optional<QString> detectTestsDirectory(const QString &root, const std::optional<QString> &sourcePath)
{
    const QStringList names = {QStringLiteral("tests"), QStringLiteral("test")};
    if (auto hit = firstPresentDirectory(root, names))
        return hit;
    if (sourcePath)
        if (auto hit = firstPresentDirectory(*sourcePath, names))
            return hit;
    const QString base = sourcePath.value_or(root);
    for (const QFileInfo &entry : sortedListing(base)) {
        const QString name = entry.fileName();
        if (!entry.isDir() || skippedFolderNames().contains(name) || packageSearchExclusions().contains(name))
            continue;
        const QString package = childPath(base, name);
        // Only packages are searched for a nested tests folder, so "docs/tests" is not reported
        // when docs has no __init__.py.
        if (!fileLookup(package, QStringLiteral("__init__.py")))
            continue;
        if (auto hit = firstPresentDirectory(package, names))
            return hit;
    }
    return std::nullopt;
}

// Combines configuration files, declared dependencies and the imports found in test code. Results
// always come in the order pytest, tox, nose, unittest, and more than one may be reported.
QStringList detectTestFrameworks(const QString &root, const QStringList &dependencies,
                                 const QStringList &groupDependencies, const std::optional<QString> &pytestConfigPath,
                                 const std::optional<QString> &toxConfigPath, const std::optional<QString> &testsPath)
{
    const QSet<QString> names = normalizedDependencyNames(dependencies + groupDependencies);
    const QSet<QString> imports = testFrameworkImports(root, testsPath);
    QStringList out;
    if (pytestConfigPath || names.contains(QStringLiteral("pytest")) || imports.contains(QStringLiteral("pytest")))
        out << QStringLiteral("pytest");
    if (toxConfigPath || names.contains(QStringLiteral("tox")))
        out << QStringLiteral("tox");
    // Both packages are reported under the single label "nose".
    if (names.contains(QStringLiteral("nose")) || names.contains(QStringLiteral("nose2")))
        out << QStringLiteral("nose");
    // unittest belongs to Python's standard library, so it isn't declared as a dependency; imports
    // are the only evidence used.
    if (imports.contains(QStringLiteral("unittest")))
        out << QStringLiteral("unittest");
    return out;
}
// ---- Git ----------------------------------------------------------------------

std::optional<QString> detectGitPath(const QString &root)
{
    const QString git = childPath(root, QStringLiteral(".git"));
    const QFileInfo info(git);
    if (!info.exists())
        return std::nullopt;
    if (info.isDir())
        return git;
    const auto text = readText(git);
    if (!text || text->isEmpty())
        return git;
    const QString first = lines(*text).first();
    if (!first.startsWith(QStringLiteral("gitdir:")))
        return git;
    // Skips the 7 characters of "gitdir:" and the space that usually follows.
    const QString target = first.mid(7).trimmed();
    if (target.isEmpty())
        return git;
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target);
    // A relative target is taken from the root. With the root /work/app and "gitdir:
    // ../main/.git/worktrees/app", cleaning the joined path gives /work/main/.git/worktrees/app.
    return QDir::cleanPath(childPath(root, target));
}

namespace {

// Returns the first line that is neither blank nor a comment, trimmed. With a key, the line must
// also start with that whole word: for "python", the line "python 3.12.1" matches and
// "python-build 1.0" does not. The key stays in the returned line, so the caller has to cut it
// off.
std::optional<QString> firstMeaningfulLine(const QString &path, const std::optional<QString> &key)
{
    const auto text = readText(path);
    if (!text)
        return std::nullopt;
    for (const QString &raw : lines(*text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!key || line == *key || line.startsWith(*key + QLatin1Char(' ')) || line.startsWith(*key + QLatin1Char('\t')))
            return line;
    }
    return std::nullopt;
}

} // namespace

// Reads HEAD from the folder that detectGitPath returned, without running git. The result is a
// branch name, "Detached" with a short hash, or nothing.
std::optional<QString> detectGitBranch(const std::optional<QString> &gitPath)
{
    if (!gitPath)
        return std::nullopt;
    const auto line = firstMeaningfulLine(childPath(*gitPath, QStringLiteral("HEAD")), std::nullopt);
    if (!line)
        return std::nullopt;
    static const QString ref = QStringLiteral("ref: refs/heads/");
    if (line->startsWith(ref)) {
        // Only the fixed start is cut off, so slashes in the name survive: "ref:
        // refs/heads/feature/login" gives "feature/login".
        const QString branch = line->mid(ref.size()).trimmed();
        if (branch.isEmpty())
            return std::nullopt;
        return branch;
    }
    const QString t = line->trimmed();
    const bool hex = std::all_of(t.cbegin(), t.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
    // The size test is needed because all_of is true for empty text, and because 7 characters are
    // shown. A full commit hash beginning "1a2b3c4d" becomes "Detached 1a2b3c4"; a HEAD that
    // points outside refs/heads isn't hexadecimal and gives nothing.
    if (t.size() > 6 && hex)
        return QStringLiteral("Detached ") + t.left(7);
    return std::nullopt;
}

// ---- Python version hints ---------------------------------------------------

std::optional<std::pair<QString, QString>> detectPythonVersionHint(const QString &root)
{
    if (auto path = fileLookup(root, QStringLiteral(".python-version")))
        if (auto line = firstMeaningfulLine(*path, std::nullopt))
            if (auto hint = normalizedVersionHint(*line))
                return std::pair(*hint, QStringLiteral(".python-version"));
    if (auto path = fileLookup(root, QStringLiteral(".tool-versions")))
        if (auto line = firstMeaningfulLine(*path, QStringLiteral("python")))
            if (auto hint = normalizedVersionHint(line->mid(6)))
                return std::pair(*hint, QStringLiteral(".tool-versions"));
    if (auto path = firstPresentFile(root, {QStringLiteral(".mise.toml"), QStringLiteral("mise.toml")}))
        if (auto text = readText(path))
            if (auto hint = misePythonVersion(*text))
                return std::pair(*hint, QFileInfo(*path).fileName());
    if (auto path = fileLookup(root, QStringLiteral("runtime.txt")))
        if (auto line = firstMeaningfulLine(*path, std::nullopt))
            if (auto hint = normalizedVersionHint(*line))
                return std::pair(*hint, QStringLiteral("runtime.txt"));
    if (auto path = firstPresentFile(root, {QStringLiteral("environment.yml"), QStringLiteral("environment.yaml"),
                                            QStringLiteral("conda.yml"), QStringLiteral("conda.yaml")}))
        if (auto text = readText(path))
            if (auto hint = condaPythonVersion(*text))
                return std::pair(*hint, QFileInfo(*path).fileName());
    return std::nullopt;
}

// ---- Environments -------------------------------------------------------------

QStringList detectLocalVirtualEnvironments(const QString &root)
{
    QStringList out;
    for (const QString &name : {QStringLiteral(".venv"), QStringLiteral("venv"), QStringLiteral("env"),
                                QStringLiteral(".env"), QStringLiteral(".virtualenv"), QStringLiteral("virtualenv")}) {
        const auto folder = directoryLookup(root, name);
        if (!folder)
            continue;
        const QFileInfo cfg(childPath(*folder, QStringLiteral("pyvenv.cfg")));
        const QFileInfo python(childPath(*folder, QStringLiteral("bin/python")));
        // Either sign will do: a pyvenv.cfg, or an executable bin/python for an environment that
        // has no such file.
        if (cfg.exists() || (python.isFile() && python.isExecutable()))
            out << *folder;
    }
    return out;
}

// Shares the name ".env" with detectLocalVirtualEnvironments, but this function looks up files and
// that one folders, so a given ".env" is reported by the one that fits it.
QStringList detectEnvironmentFiles(const QString &root)
{
    static const QStringList names = {
        QStringLiteral(".env"), QStringLiteral(".env.local"), QStringLiteral(".env.development"), QStringLiteral(".env.test"),
        QStringLiteral(".env.production"), QStringLiteral(".flaskenv"), QStringLiteral(".envrc"),
        QStringLiteral("environment.yml"), QStringLiteral("environment.yaml"), QStringLiteral("conda.yml"),
        QStringLiteral("conda.yaml")};
    QStringList out;
    for (const QString &name : names)
        if (auto path = fileLookup(root, name))
            out << *path;
    return out;
}

// ---- Task runners ---------------------------------------------------------------

void appendTaskRunner(const QString &name, const std::optional<QString> &path, TaskRunnerList &list)
{
    if (!path)
        return;
    const std::pair<QString, QString> pair(name, *path);
    if (!list.contains(pair))
        list << pair;
}

namespace {

// The name tasks.py isn't proof enough, because the Celery rule probes for the same file. It has
// to mention invoke as well.
std::optional<QString> detectInvokeTasks(const QString &root)
{
    const auto path = fileLookup(root, QStringLiteral("tasks.py"));
    const auto text = readText(path);
    if (text
        && containsAny(*text, {QStringLiteral("from invoke import"), QStringLiteral("import invoke"), QStringLiteral("@invoke.task")}))
        return path;
    return std::nullopt;
}

// The environment's name stands in the middle of the header, as in
// "tool.hatch.envs.default.scripts", so no single table name can be asked for. The start and the
// end of each header are compared instead.
std::optional<QString> detectHatchScripts(const std::optional<QString> &pyprojectPath)
{
    const auto text = readText(pyprojectPath);
    if (!text)
        return std::nullopt;
    for (const QString &line : lines(*text)) {
        const auto header = tableHeaderName(line);
        if (header && header->startsWith(QStringLiteral("tool.hatch.envs.")) && header->endsWith(QStringLiteral(".scripts")))
            return pyprojectPath;
    }
    return std::nullopt;
}

// Returns the file in which the tasks were found. A pixi.toml that declares none doesn't end the
// search, so tasks kept in pyproject.toml are still found.
std::optional<QString> detectPixiTasks(const std::optional<QString> &pixiPath, const std::optional<QString> &pyprojectPath)
{
    if (auto text = readText(pixiPath); text && declaresPixiTasks(*text, std::nullopt))
        return pixiPath;
    if (auto text = readText(pyprojectPath); text && declaresPixiTasks(*text, QStringLiteral("tool.pixi")))
        return pyprojectPath;
    return std::nullopt;
}

} // namespace

// The order of the calls is the order of the result. Each runner whose file or table is absent
// adds nothing, so the list may be empty.
TaskRunnerList detectTaskRunners(const QString &root, const std::optional<QString> &pyprojectPath,
                                 const std::optional<QString> &pipfilePath, const std::optional<QString> &pixiPath,
                                 const std::optional<QString> &toxConfigPath)
{
    TaskRunnerList list;
    appendTaskRunner(QStringLiteral("Make"), fileLookup(root, QStringLiteral("Makefile")), list);
    appendTaskRunner(QStringLiteral("just"), firstPresentFile(root, {QStringLiteral("justfile"), QStringLiteral("Justfile")}), list);
    appendTaskRunner(QStringLiteral("Taskfile"),
                     firstPresentFile(root, {QStringLiteral("Taskfile.yml"), QStringLiteral("Taskfile.yaml")}), list);
    appendTaskRunner(QStringLiteral("nox"), fileLookup(root, QStringLiteral("noxfile.py")), list);
    appendTaskRunner(QStringLiteral("tox"), toxConfigPath, list);
    appendTaskRunner(QStringLiteral("doit"), fileLookup(root, QStringLiteral("dodo.py")), list);
    appendTaskRunner(QStringLiteral("Invoke"), detectInvokeTasks(root), list);
    // Subtables count here and for PDM, because a task may have a table of its own, such as
    // [tool.poe.tasks.build], with no plain [tool.poe.tasks] header in the file.
    appendTaskRunner(QStringLiteral("Poe"), fileDeclaringTable(QStringLiteral("tool.poe.tasks"), pyprojectPath, true), list);
    appendTaskRunner(QStringLiteral("PDM scripts"), fileDeclaringTable(QStringLiteral("tool.pdm.scripts"), pyprojectPath, true), list);
    appendTaskRunner(QStringLiteral("Hatch scripts"), detectHatchScripts(pyprojectPath), list);
    appendTaskRunner(QStringLiteral("Pixi tasks"), detectPixiTasks(pixiPath, pyprojectPath), list);
    appendTaskRunner(QStringLiteral("Pipenv scripts"), fileDeclaringTable(QStringLiteral("scripts"), pipfilePath, false), list);
    return list;
}

} // namespace QuelboProjectDetectors
