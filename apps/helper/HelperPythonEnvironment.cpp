#include "apps/helper/HelperPythonEnvironment.h"

#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"
#include "libs/utilities/QuelboChildProcess.h"
#include "libs/utilities/QuelboGuardedThread.h"
#include "libs/utilities/QuelboJson.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QList>
#include <QJsonDocument>
#include <QProcessEnvironment>

#include <algorithm>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>

QString HelperPythonEnvironment::systemPython()
{
    const QByteArray configured = qgetenv("QUELBO_HELPER_SYSTEM_PYTHON");
    return configured.isEmpty() ? QStringLiteral("/usr/bin/python3.11") : QString::fromLocal8Bit(configured);
}

std::expected<HelperPythonEnvironment, QString> HelperPythonEnvironment::resolve(const QString &projectPath,
                                                                                 const QString &customInterpreterPath)
{
    HelperPythonEnvironment environment;
    const QFileInfo project(projectPath);
    if (projectPath.isEmpty() || !project.isAbsolute() || !project.isDir())
        return std::unexpected(QStringLiteral("The project folder was not found at %1").arg(projectPath));
    environment.projectPath = QDir::cleanPath(projectPath);
    environment.venvPath = QDir(environment.projectPath).filePath(QStringLiteral(".venv"));
    const QFileInfo venvPython(QDir(environment.venvPath).filePath(QStringLiteral("bin/python")));
    environment.venvExists = venvPython.exists() && venvPython.isExecutable();

    const QString custom = customInterpreterPath.trimmed();
    if (!custom.isEmpty()) {
        const QFileInfo interpreter(custom);
        if (!custom.startsWith(QLatin1Char('/')))
            return std::unexpected(QStringLiteral("Custom interpreter needs a full path, starting with “/”"));
        if (!interpreter.exists())
            return std::unexpected(QStringLiteral("Custom interpreter was not found at %1").arg(custom));
        if (interpreter.isDir())
            return std::unexpected(QStringLiteral("Custom interpreter path is not a file"));
        if (!interpreter.isExecutable())
            return std::unexpected(QStringLiteral("Custom interpreter at %1 is not executable").arg(custom));
        environment.pythonExecutable = custom;
        environment.custom = true;
        return environment;
    }
    if (environment.venvExists) {
        environment.pythonExecutable = venvPython.filePath();
        environment.virtualEnvironment = environment.venvPath;
    } else {
        environment.pythonExecutable = systemPython();
    }
    return environment;
}

namespace {

struct CachedFacts {
    QJsonObject facts; // version, purelib, paths
    QDateTime interpreterModified;
};

std::mutex factsLock;
std::map<QString, CachedFacts> factsCache;
std::map<QString, std::weak_ptr<QuelboChildProcess>> probing;

// One quick look at the interpreter: its version, site-packages and import
// path. Compiled into the program from python/interpreter_probe.py.
const QString &probeScript()
{
    static const QString script = [] {
        QFile file(QStringLiteral(":/helper/interpreter_probe.py"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

// The "Name" header of a distribution's metadata file.
QString distributionName(const QString &metadataFile)
{
    QFile file(metadataFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            break; // the headers end at the first blank line
        if (line.startsWith("Name:"))
            return QString::fromUtf8(line.mid(5)).trimmed();
    }
    return {};
}

// The distributions on an import path, found the way the interpreter's own
// metadata reader finds them: *.dist-info and *.egg-info entries.
QJsonArray distributionNames(const QJsonArray &folders)
{
    QSet<QString> seen;
    QStringList names;
    for (const QJsonValue &value : folders) {
        const QDir folder(value.toString());
        const QStringList entries =
            folder.entryList({QStringLiteral("*.dist-info"), QStringLiteral("*.egg-info")}, QDir::Dirs | QDir::Files);
        for (const QString &entry : entries) {
            const QString path = folder.filePath(entry);
            QString metadata = path;
            if (QFileInfo(path).isDir())
                metadata = QDir(path).filePath(entry.endsWith(QStringLiteral(".dist-info")) ? QStringLiteral("METADATA")
                                                                                            : QStringLiteral("PKG-INFO"));
            const QString name = distributionName(metadata);
            if (!name.isEmpty() && !seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return QJsonArray::fromStringList(names);
}

void remember(const QString &python, const QByteArray &output)
{
    const QJsonObject facts = QJsonDocument::fromJson(output).object();
    if (facts.isEmpty())
        return;
    std::lock_guard guard(factsLock);
    factsCache[python] = {facts, modified(python)};
}

std::optional<QJsonObject> withNames(QJsonObject facts)
{
    // Listed afresh every time: installs change them, the interpreter stays.
    facts.insert(QStringLiteral("names"), distributionNames(facts.value(QStringLiteral("paths")).toArray()));
    return facts;
}

} // namespace

std::optional<QJsonObject> helperInterpreterFacts(const QString &python, const QStringList &environment,
                                                  std::chrono::milliseconds wait)
{
    {
        std::lock_guard guard(factsLock);
        auto it = factsCache.find(python);
        if (it != factsCache.end() && it->second.interpreterModified == modified(python))
            return withNames(it->second.facts);
    }
    // One look at a time per interpreter: a second asker waits for the first.
    std::shared_ptr<QuelboChildProcess> process;
    {
        std::lock_guard guard(factsLock);
        if (auto it = probing.find(python); it != probing.end())
            process = it->second.lock();
    }
    if (!process) {
        QuelboChildProcess::Spec spec;
        spec.program = python;
        spec.arguments = {QStringLiteral("-c"), probeScript()};
        spec.workingDirectory = QStringLiteral("/"); // nothing of a project on the import path
        spec.environment = environment;
        auto started = QuelboChildProcess::start(spec);
        if (!started)
            return std::nullopt;
        process = *started;
        {
            std::lock_guard guard(factsLock);
            probing[python] = process;
        }
        // Whoever waits, the answer is kept when it comes.
        QuelboGuardedThread::startDetached([process, python] {
            ::pthread_setname_np(::pthread_self(), "python-probe");
            process->waitFinished();
            if (process->exitCode() == 0)
                remember(python, process->allStdout());
            std::lock_guard guard(factsLock);
            if (auto it = probing.find(python); it != probing.end() && it->second.lock() == process)
                probing.erase(it);
        });
    }
    if (!process->waitFinished(wait))
        return std::nullopt; // too slow for this answer; a later one gets it
    if (process->exitCode() != 0)
        return std::nullopt;
    remember(python, process->allStdout());
    std::lock_guard guard(factsLock);
    auto it = factsCache.find(python);
    return it == factsCache.end() ? std::nullopt : withNames(it->second.facts);
}

QMap<QString, QString> helperBaseEnvironment()
{
    QMap<QString, QString> variables;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : system.keys())
        variables.insert(name, system.value(name));
    // The application sets these for its embedded interpreter; inherited by a
    // project's interpreter they would load the wrong standard library.
    for (const char *name : {"PYTHONHOME", "PYTHONPATH", "PYTHONSTARTUP", "PYTHONEXECUTABLE", "VIRTUAL_ENV",
                             "__PYVENV_LAUNCHER__", "QUELBO_RESOURCES"})
        variables.remove(QString::fromLatin1(name));
    return variables;
}

QStringList helperEnvironmentList(const QMap<QString, QString> &variables)
{
    QStringList list;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        list.append(it.key() + QLatin1Char('=') + it.value());
    return list;
}

QMap<QString, QString> HelperPythonEnvironment::runVariables() const
{
    QMap<QString, QString> variables{{QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1")},
                                     {QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")}};
    if (virtualEnvironment) {
        variables.insert(QStringLiteral("VIRTUAL_ENV"), *virtualEnvironment);
        const QString path = qEnvironmentVariable("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
        variables.insert(QStringLiteral("PATH"), QDir(*virtualEnvironment).filePath(QStringLiteral("bin")) + ':' + path);
    }
    return variables;
}

QStringList HelperPythonEnvironment::childEnvironment(const QMap<QString, QString> &extra) const
{
    QMap<QString, QString> variables = helperBaseEnvironment();
    const auto run = runVariables();
    for (auto it = run.cbegin(); it != run.cend(); ++it)
        variables.insert(it.key(), it.value());
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        variables.insert(it.key(), it.value());
    return helperEnvironmentList(variables);
}

QJsonObject HelperPythonEnvironment::describe() const
{
    QuelboHelperWire::ProjectEnvironment described;
    described.ok = true;
    described.projectPath = projectPath;
    described.pythonExecutable = pythonExecutable;
    described.venvExists = venvExists;
    described.virtualEnvironment = virtualEnvironment;
    described.runEnvironmentVariables = runVariables();

    // What the interpreter says of itself, each fact only when it reads as one.
    if (const auto facts = helperInterpreterFacts(pythonExecutable, childEnvironment(), std::chrono::milliseconds(2200))) {
        QuelboJson::Reader reader(*facts);
        reader.lenient("version", described.pythonVersion);
        reader.lenient("purelib", described.sitePackagesPath);
        reader.lenient("names", described.installedPackages);
    }
    return described.toJson();
}
