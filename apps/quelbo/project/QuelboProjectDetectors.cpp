// Entry points, frameworks, scripts, packages, git, environments, task
// runners and Python version hints.
#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using PS = QuelboProjectStructure;

namespace {

QString beforeFirst(const QString &s, QChar c)
{
    const qsizetype i = s.indexOf(c);
    return i < 0 ? s : s.left(i);
}

QFileInfoList sortedListing(const QString &folder)
{
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return entries;
}

bool isSearchableFolder(const QFileInfo &entry)
{
    const QString name = entry.fileName();
    return entry.isDir() && !name.startsWith(QLatin1Char('.')) && !PS::skippedFolderNames().contains(name)
        && !PS::packageSearchExclusions().contains(name);
}

struct FrameworkRule {
    QString label;
    QStringList dependencies;
    QStringList probes;
    QStringList markers;
};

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

// ---- Entry points ---------------------------------------------------------

const QStringList &PS::entryPointFileNames()
{
    static const QStringList names = {
        QStringLiteral("manage.py"), QStringLiteral("streamlit_app.py"), QStringLiteral("main.py"), QStringLiteral("app.py"),
        QStringLiteral("cli.py"), QStringLiteral("run.py"), QStringLiteral("server.py"), QStringLiteral("celery.py"),
        QStringLiteral("worker.py"), QStringLiteral("tasks.py")};
    return names;
}

std::optional<QString> PS::entryPointCandidate(const QString &folder)
{
    return firstPresentFile(folder, entryPointFileNames());
}

std::optional<QString> PS::mainModulePath(const QString &folder)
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

QStringList PS::packageDirectories(const QString &folder)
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

std::optional<QString> PS::packageEntryPoint(const QString &folder)
{
    for (const QString &package : packageDirectories(folder))
        if (auto hit = entryPointCandidate(package))
            return hit;
    return std::nullopt;
}

std::optional<QString> PS::detectEntryPoint(const QString &root, const std::optional<QString> &sourcePath,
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
    if (topLevelPythonFileCount == 1) {
        for (const QFileInfo &entry : sortedListing(root))
            if (isPythonSourceFile(entry.filePath()))
                return childPath(root, entry.fileName());
    }
    return std::nullopt;
}

// ---- Manifest scripts -------------------------------------------------------

QStringList PS::tableKeys(const QString &table, const QString &text)
{
    QStringList keys;
    bool inside = false;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            inside = *header == table;
            continue;
        }
        if (inside)
            if (auto key = keyName(line))
                keys << *key;
    }
    return keys;
}

QStringList PS::setupCfgScriptNames(const QString &text)
{
    QStringList out;
    std::optional<QString> section;
    std::optional<QString> group;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            section = header;
            group.reset();
            continue;
        }
        if (section != QStringLiteral("options.entry_points") || !line.contains(QLatin1Char('=')))
            continue;
        const QString key = line.left(line.indexOf(QLatin1Char('='))).trimmed();
        if (key.isEmpty())
            continue;
        if (line[0].isSpace()) {
            if ((group == QStringLiteral("console_scripts") || group == QStringLiteral("gui_scripts")) && !out.contains(key))
                out << key;
        } else {
            group = key;
        }
    }
    return out;
}

QStringList PS::setupPyScriptNames(const QString &text)
{
    QStringList out;
    const auto entryPoints = assignedCollectionText(QStringLiteral("entry_points"), text);
    if (!entryPoints)
        return out;
    for (const QString &key : {QStringLiteral("console_scripts"), QStringLiteral("gui_scripts")}) {
        const auto list = dictionaryCollectionText(key, *entryPoints);
        if (!list)
            continue;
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

QStringList PS::detectManifestScripts(const std::optional<QString> &pyprojectPath,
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
    QStringList out;
    for (const QString &name : all)
        if (!out.contains(name))
            out << name;
    return out;
}

// ---- Packages and frameworks ------------------------------------------------

QStringList PS::detectPackageNames(const QString &root, const std::optional<QString> &sourcePath)
{
    const QString base = sourcePath.value_or(root);
    QStringList out;
    for (const QFileInfo &entry : sortedListing(base)) {
        const QString name = entry.fileName();
        if (!entry.isDir() || skippedFolderNames().contains(name) || packageSearchExclusions().contains(name))
            continue;
        if (fileLookup(childPath(base, name), QStringLiteral("__init__.py")))
            out << name;
    }
    return out;
}

QSet<QString> PS::normalizedDependencyNames(const QStringList &specifiers)
{
    QSet<QString> out;
    for (const QString &s : specifiers)
        if (auto name = requirementName(s))
            out.insert(normalizedName(*name));
    return out;
}

QStringList PS::frameworkProbeFiles(const QStringList &names, const QString &root, const std::optional<QString> &sourcePath)
{
    if (names.isEmpty())
        return {};
    QStringList folders = {root};
    if (sourcePath)
        folders << *sourcePath << packageDirectories(root) << packageDirectories(*sourcePath);
    else
        folders << packageDirectories(root);
    QStringList out;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            const QString path = childPath(folder, name);
            const QFileInfo info(path);
            if (!info.exists() && !info.isSymLink())
                continue;
            const QString key = QDir::cleanPath(info.absoluteFilePath());
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out << path;
        }
    }
    return out;
}

bool PS::fileContainsMarker(const QString &name, const QString &folder, const QStringList &markers)
{
    const auto text = readText(fileLookup(folder, name));
    return text && containsAny(*text, markers);
}

QStringList PS::detectFrameworks(const QString &root, const std::optional<QString> &sourcePath,
                                 const QStringList &dependencies, const QStringList &groupDependencies)
{
    const QSet<QString> names = normalizedDependencyNames(dependencies + groupDependencies);
    QStringList out;
    for (const FrameworkRule &rule : frameworkRules()) {
        bool matches = std::any_of(rule.dependencies.cbegin(), rule.dependencies.cend(),
                                   [&](const QString &d) { return names.contains(d); });
        if (!matches && rule.label == QStringLiteral("Django")) {
            matches = fileContainsMarker(QStringLiteral("manage.py"), root, rule.markers);
        } else if (!matches && !rule.probes.isEmpty()) {
            for (const QString &probe : frameworkProbeFiles(rule.probes, root, sourcePath)) {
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

// ---- Git ----------------------------------------------------------------------

std::optional<QString> PS::detectGitPath(const QString &root)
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
    const QString target = first.mid(7).trimmed();
    if (target.isEmpty())
        return git;
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target);
    return QDir::cleanPath(childPath(root, target));
}

std::optional<QString> PS::firstMeaningfulLine(const QString &path, const std::optional<QString> &key)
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

std::optional<QString> PS::detectGitBranch(const std::optional<QString> &gitPath)
{
    if (!gitPath)
        return std::nullopt;
    const auto line = firstMeaningfulLine(childPath(*gitPath, QStringLiteral("HEAD")), std::nullopt);
    if (!line)
        return std::nullopt;
    static const QString ref = QStringLiteral("ref: refs/heads/");
    if (line->startsWith(ref)) {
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
    if (t.size() > 6 && hex)
        return QStringLiteral("Detached ") + t.left(7);
    return std::nullopt;
}

// ---- Python version hints ---------------------------------------------------

std::optional<QString> PS::normalizedVersionHint(const QString &text)
{
    const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList pieces = text.trimmed().split(whitespace, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString hint = pieces.first();
    if (hint.startsWith(QStringLiteral("python-")))
        hint = hint.mid(7);
    if (hint.isEmpty())
        return std::nullopt;
    return hint;
}

std::optional<QString> PS::miseToolVersion(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    if (auto quoted = firstCapture(v, QStringLiteral("\"([^\"]+)\"|'([^']+)'")))
        return quoted;
    const QRegularExpression separators(QStringLiteral("[,\\]]"));
    const QStringList pieces = beforeFirst(v, QLatin1Char('#')).split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString first = pieces.first();
    auto strip = [](QChar c) {
        return c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char(' ') || c == QLatin1Char('\t')
            || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    while (!first.isEmpty() && strip(first.front()))
        first.remove(0, 1);
    while (!first.isEmpty() && strip(first.back()))
        first.chop(1);
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

std::optional<QString> PS::misePythonVersion(const QString &text)
{
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continue;
        }
        if (current != QStringLiteral("tools") || keyName(line) != QStringLiteral("python"))
            continue;
        const auto version = miseToolVersion(line.mid(line.indexOf(QLatin1Char('=')) + 1));
        if (!version)
            return std::nullopt;
        return normalizedVersionHint(*version);
    }
    return std::nullopt;
}

std::optional<QString> PS::condaPythonVersion(const QString &text)
{
    const QRegularExpression re(QStringLiteral("^-\\s*python(?:[=<>!~ ]+)([0-9]+(?:\\.[0-9]+){0,2})"));
    for (const QString &line : lines(text)) {
        const QString t = beforeFirst(line, QLatin1Char('#')).trimmed();
        if (t.isEmpty())
            continue;
        const auto m = re.match(t);
        if (m.hasMatch())
            return m.captured(1);
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> PS::detectPythonVersionHint(const QString &root)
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

QStringList PS::detectLocalVirtualEnvironments(const QString &root)
{
    QStringList out;
    for (const QString &name : {QStringLiteral(".venv"), QStringLiteral("venv"), QStringLiteral("env"),
                                QStringLiteral(".env"), QStringLiteral(".virtualenv"), QStringLiteral("virtualenv")}) {
        const auto folder = directoryLookup(root, name);
        if (!folder)
            continue;
        const QFileInfo cfg(childPath(*folder, QStringLiteral("pyvenv.cfg")));
        const QFileInfo python(childPath(*folder, QStringLiteral("bin/python")));
        if (cfg.exists() || (python.isFile() && python.isExecutable()))
            out << *folder;
    }
    return out;
}

QStringList PS::detectEnvironmentFiles(const QString &root)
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

void PS::appendTaskRunner(const QString &name, const std::optional<QString> &path, TaskRunnerList &list)
{
    if (!path)
        return;
    const std::pair<QString, QString> pair(name, *path);
    if (!list.contains(pair))
        list << pair;
}

std::optional<QString> PS::detectInvokeTasks(const QString &root)
{
    const auto path = fileLookup(root, QStringLiteral("tasks.py"));
    const auto text = readText(path);
    if (text
        && containsAny(*text, {QStringLiteral("from invoke import"), QStringLiteral("import invoke"), QStringLiteral("@invoke.task")}))
        return path;
    return std::nullopt;
}

std::optional<QString> PS::detectHatchScripts(const std::optional<QString> &pyprojectPath)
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

bool PS::declaresPixiTasks(const QString &text, const std::optional<QString> &tablePrefix)
{
    const QString p = tablePrefix ? *tablePrefix + QLatin1Char('.') : QString();
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            if (*header == p + QStringLiteral("tasks")
                || (header->startsWith(p + QStringLiteral("feature.")) && header->endsWith(QStringLiteral(".tasks"))))
                return true;
            continue;
        }
        if (current && current->startsWith(p + QStringLiteral("feature.")) && keyName(line) == QStringLiteral("tasks")
            && line.contains(QLatin1Char('{')))
            return true;
    }
    return false;
}

std::optional<QString> PS::detectPixiTasks(const std::optional<QString> &pixiPath, const std::optional<QString> &pyprojectPath)
{
    if (auto text = readText(pixiPath); text && declaresPixiTasks(*text, std::nullopt))
        return pixiPath;
    if (auto text = readText(pyprojectPath); text && declaresPixiTasks(*text, QStringLiteral("tool.pixi")))
        return pyprojectPath;
    return std::nullopt;
}

PS::TaskRunnerList PS::detectTaskRunners(const QString &root, const std::optional<QString> &pyprojectPath,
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
    appendTaskRunner(QStringLiteral("Poe"), fileDeclaringTable(QStringLiteral("tool.poe.tasks"), pyprojectPath, true), list);
    appendTaskRunner(QStringLiteral("PDM scripts"), fileDeclaringTable(QStringLiteral("tool.pdm.scripts"), pyprojectPath, true), list);
    appendTaskRunner(QStringLiteral("Hatch scripts"), detectHatchScripts(pyprojectPath), list);
    appendTaskRunner(QStringLiteral("Pixi tasks"), detectPixiTasks(pixiPath, pyprojectPath), list);
    appendTaskRunner(QStringLiteral("Pipenv scripts"), fileDeclaringTable(QStringLiteral("scripts"), pipfilePath, false), list);
    return list;
}
