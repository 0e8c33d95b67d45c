/*
 * Chooses the interpreter for a project's Python work, builds the variables its child processes
 * get and asks the interpreter about itself. resolve() checks the paths and fills a
 * HelperPythonEnvironment; runVariables() turns that into variables, childEnvironment() lays them
 * over the Helper's own cleaned environment, and describe() hands the result to
 * helperInterpreterFacts(). The facts come from a short child process and are cached by
 * interpreter and library variables. Both maps behind this are shared by the callers and the
 * detached probe threads, under factsLock.
 */
#include "apps/helper/HelperPythonEnvironment.h"

#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"
#include "libs/platform/QuelboInterpreterStamp.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "libs/utilities/QuelboChildProcess.h"
#include "libs/utilities/QuelboGuardedThread.h"
#include "libs/utilities/QuelboJson.h"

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
    // A variable that is set but empty counts as unset. The path is not checked here.
    const QByteArray configured = qgetenv("QUELBO_HELPER_SYSTEM_PYTHON");
    return configured.isEmpty() ? QStringLiteral("/usr/bin/python3.11") : QString::fromLocal8Bit(configured);
}

std::expected<HelperPythonEnvironment, QString> HelperPythonEnvironment::resolve(const QString &projectPath,
                                                                                 const QString &customInterpreterPath)
{
    // Without a choice the mode stays empty, so the custom path decides first, then the .venv,
    // then the system's Python.
    return resolve(projectPath, customInterpreterPath, std::nullopt);
}

std::expected<HelperPythonEnvironment, QString> HelperPythonEnvironment::resolveForRequest(const QJsonObject &body)
{
    // A value of the wrong type reads as empty: as a project path it makes resolve() fail, as a
    // custom path it counts as not given.
    const auto text = [&body](const char *key) {
        const QJsonValue value = body.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    return resolve(text("projectPath"), text("customInterpreterPath"), QuelboHelperWire::InterpreterChoice::fromBody(body));
}

namespace {

// The runtime the application sent, checked before anything starts it.
std::expected<QuelboHelperWire::BundledRuntime, QString>
checkedBundledRuntime(const std::optional<QuelboHelperWire::BundledRuntime> &runtime)
{
    // Both the executable and the home are required; an empty import path passes.
    if (!runtime || runtime->pythonExecutable.isEmpty() || runtime->home.isEmpty())
        return std::unexpected(QStringLiteral("Quelbo did not say where its bundled Python runtime is."));
    const QFileInfo python(runtime->pythonExecutable);
    if (!python.isAbsolute() || !python.isFile() || !python.isExecutable())
        return std::unexpected(QStringLiteral("The bundled Python runtime's interpreter was not found at %1").arg(runtime->pythonExecutable));
    const QFileInfo home(runtime->home);
    if (!home.isAbsolute() || !home.isDir())
        return std::unexpected(QStringLiteral("The bundled Python runtime was not found at %1").arg(runtime->home));
    // runVariables() joins these entries with colons, so "/a:b" would reach the interpreter as two
    // folders, "/a" and the relative "b".
    for (const QString &entry : runtime->importPath)
        if (!QFileInfo(entry).isAbsolute() || entry.contains(QLatin1Char(':')))
            return std::unexpected(QStringLiteral("The bundled Python runtime's import path “%1” is not a full path").arg(entry));
    return *runtime;
}

} // namespace

std::expected<HelperPythonEnvironment, QString>
HelperPythonEnvironment::resolve(const QString &projectPath, const QString &customInterpreterPath,
                                 const std::optional<QuelboHelperWire::InterpreterChoice> &choice)
{
    HelperPythonEnvironment environment;
    const QFileInfo project(projectPath);
    // A relative path is refused, since it would be looked up from the Helper's own working
    // directory.
    if (projectPath.isEmpty() || !project.isAbsolute() || !project.isDir())
        return std::unexpected(QStringLiteral("The project folder was not found at %1").arg(projectPath));
    // The .venv path and the trust check both use the cleaned form: "/work/./app/" becomes
    // "/work/app", and its environment "/work/app/.venv".
    environment.projectPath = QDir::cleanPath(projectPath);
    environment.venvPath = QDir(environment.projectPath).filePath(QStringLiteral(".venv"));
    const QFileInfo venvPython(QDir(environment.venvPath).filePath(QStringLiteral("bin/python")));
    // The check follows links, so a bin/python whose target is gone counts as no environment.
    environment.venvExists = venvPython.exists() && venvPython.isExecutable();
    environment.trusted = QuelboProjectTrust::isTrusted(environment.projectPath);

    const QString custom = customInterpreterPath.trimmed();
    const QString mode = choice ? choice->mode : QString();
    // An unknown mode is an error instead of falling back to another interpreter. This includes a
    // choice whose mode is empty; only a missing choice selects the default order.
    if (choice && mode != QLatin1String("embedded") && mode != QLatin1String("helperVirtualEnvironment")
        && mode != QLatin1String("custom"))
        return std::unexpected(QStringLiteral("Quelbo Helper does not know the interpreter mode “%1”.").arg(mode));
    if (mode == QLatin1String("embedded")) {
        // What the window's embedded runs have, never a .venv or the
        // system's packages: the user chose the bundled runtime.
        auto runtime = checkedBundledRuntime(choice->bundledRuntime);
        if (!runtime)
            return std::unexpected(runtime.error());
        environment.pythonExecutable = runtime->pythonExecutable;
        environment.bundledRuntime = *runtime;
        return environment;
    }
    // The path was trimmed above, so one made of spaces alone ends here too.
    if (mode == QLatin1String("custom") && custom.isEmpty())
        return std::unexpected(QStringLiteral("Custom interpreter is not configured"));
    // Without a choice, a given path is enough to select the custom interpreter. In
    // "helperVirtualEnvironment" mode the same path is ignored and control goes on to the .venv.
    if (!custom.isEmpty() && mode != QLatin1String("helperVirtualEnvironment")) {
        const QFileInfo interpreter(custom);
        if (!custom.startsWith(QLatin1Char('/')))
            return std::unexpected(QStringLiteral("Custom interpreter needs a full path, starting with “/”"));
        if (!interpreter.exists())
            return std::unexpected(QStringLiteral("Custom interpreter was not found at %1").arg(custom));
        // Asked before the executable bit, because folders usually carry that bit as well and
        // would pass that test.
        if (interpreter.isDir())
            return std::unexpected(QStringLiteral("Custom interpreter path is not a file"));
        if (!interpreter.isExecutable())
            return std::unexpected(QStringLiteral("Custom interpreter at %1 is not executable").arg(custom));
        environment.pythonExecutable = custom;
        environment.custom = true;
        return environment;
    }
    // Both conditions must hold. For an untrusted folder venvExists stays true while
    // virtualEnvironment stays empty, which lets describe() report a .venv that is present but not
    // used.
    if (environment.venvExists && environment.trusted) {
        environment.pythonExecutable = venvPython.filePath();
        environment.virtualEnvironment = environment.venvPath;
    } else {
        environment.pythonExecutable = systemPython();
    }
    return environment;
}

namespace {

// The interpreter and what points it at its libraries: the bundled runtime
// runs the system's executable with other variables and so other packages.
QString factsKey(const QString &python, const QStringList &environment)
{
    // The parts are separated by a null character, which neither a path nor a variable can
    // contain, so different inputs cannot run together into one key. helperEnvironmentList()
    // delivers the entries sorted by name, which gives equal variables equal keys. Others, such as
    // PATH, do not split the cache.
    QString key = python;
    for (const QString &entry : environment)
        if (entry.startsWith(QLatin1String("PYTHONHOME=")) || entry.startsWith(QLatin1String("PYTHONPATH="))
            || entry.startsWith(QLatin1String("VIRTUAL_ENV=")))
            key += QChar(0) + entry;
    return key;
}

// The facts are stored without "names", which withNames() adds to each answer. The stamp was taken
// before the probe started.
struct CachedFacts {
    QJsonObject facts; // version, purelib, paths
    QuelboInterpreterStamp stamp;
};

// Guards both maps below. It is not recursive: remember() takes it, so nobody may call remember()
// while holding it.
std::mutex factsLock;
std::map<QString, CachedFacts> factsCache;            // by factsKey()
// Weak, so that the map does not keep a finished process alive; the probe thread and the waiting
// callers own it. An expired entry reads as no probe running.
std::map<QString, std::weak_ptr<QuelboChildProcess>> probing; // by factsKey()

// One quick look at the interpreter: its version, site-packages and import
// path. Compiled into the program from python/interpreter_probe.py.
const QString &probeScript()
{
    // Read once, on first use; the language makes other threads wait until this initialization is
    // done.
    static const QString script = [] {
        QFile file(QStringLiteral(":/helper/interpreter_probe.py"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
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
        // "Name: requests" gives "requests": five characters are cut off and the space is trimmed.
        // A file without the header gives an empty name, which the caller skips.
        if (line.startsWith("Name:"))
            return QString::fromUtf8(line.mid(5)).trimmed();
    }
    return {};
}

// The distributions on an import path, found the way the interpreter's own
// metadata reader finds them: *.dist-info and *.egg-info entries.
QJsonArray distributionNames(const QJsonArray &folders)
{
    // Duplicates are found by exact spelling, so a distribution present in two folders is listed
    // once, but "Foo" and "foo" both stay and sort side by side.
    QSet<QString> seen;
    QStringList names;
    for (const QJsonValue &value : folders) {
        const QDir folder(value.toString());
        const QStringList entries =
            folder.entryList({QStringLiteral("*.dist-info"), QStringLiteral("*.egg-info")}, QDir::Dirs | QDir::Files);
        for (const QString &entry : entries) {
            const QString path = folder.filePath(entry);
            QString metadata = path;
            // A folder keeps its headers in a file inside it, METADATA or PKG-INFO by its suffix.
            // An .egg-info entry can also be a plain file, which is then read directly.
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

void remember(const QString &key, const QuelboInterpreterStamp &stamp, const QByteArray &output)
{
    // Output that is not a JSON object, or is an empty one, is not stored, so a later call can
    // probe again.
    const QJsonObject facts = QJsonDocument::fromJson(output).object();
    if (facts.isEmpty())
        return;
    std::lock_guard guard(factsLock);
    factsCache[key] = {facts, stamp};
}

// The cache-hit path calls this with factsLock held, so it must not take that lock itself.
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
    const QString key = factsKey(python, environment);
    // Taken before the look: a venv remade while the look runs is looked at again.
    const QuelboInterpreterStamp stamp = QuelboInterpreterStamp::of(python);
    {
        std::lock_guard guard(factsLock);
        auto it = factsCache.find(key);
        // An entry with another stamp is passed over here and overwritten by remember() once a new
        // probe has answered.
        if (it != factsCache.end() && it->second.stamp == stamp)
            return withNames(it->second.facts);
    }
    // One look at a time per interpreter: a second asker waits for the first.
    std::shared_ptr<QuelboChildProcess> process;
    {
        std::lock_guard guard(factsLock);
        if (auto it = probing.find(key); it != probing.end())
            process = it->second.lock();
    }
    if (!process) {
        QuelboChildProcess::Spec spec;
        spec.program = python;
        spec.arguments = {QStringLiteral("-c"), probeScript()};
        spec.workingDirectory = QStringLiteral("/"); // nothing of a project on the import path
        spec.environment = environment;
        // A failed start leaves both maps as they were, and the next call tries again.
        auto started = QuelboChildProcess::start(spec);
        if (!started)
            return std::nullopt;
        process = *started;
        {
            std::lock_guard guard(factsLock);
            probing[key] = process;
        }
        // Whoever waits, the answer is kept when it comes.
        QuelboGuardedThread::startDetached([process, key, stamp] {
            ::pthread_setname_np(::pthread_self(), "python-probe");
            // No time limit here, unlike the caller's wait below: an interpreter that needs 5
            // seconds misses a wait of 2200 ms, but its facts are then cached for later calls.
            process->waitFinished();
            if (process->exitCode() == 0)
                remember(key, stamp, process->allStdout());
            // Taken only after remember() has returned, since that function locks the same mutex
            // and would deadlock otherwise.
            std::lock_guard guard(factsLock);
            // Another probe may have been entered under this key in the meantime; comparing the
            // process keeps this thread from erasing that one's entry.
            if (auto it = probing.find(key); it != probing.end() && it->second.lock() == process)
                probing.erase(it);
        });
    }
    // Only this caller gives up; the process runs on, and the entry in probing lets the next
    // caller join it.
    if (!process->waitFinished(wait))
        return std::nullopt; // too slow for this answer; a later one gets it
    if (process->exitCode() != 0)
        return std::nullopt;
    const QJsonObject facts = QJsonDocument::fromJson(process->allStdout()).object();
    if (facts.isEmpty())
        return std::nullopt;
    // The probe thread stores the same output, but may not have got there yet. Storing it here as
    // well means a call that follows this one can already find it.
    remember(key, stamp, process->allStdout());
    return withNames(facts);
}

void helperForgetInterpreterFacts()
{
    // Probes under way are not stopped and still store their result after the cache has been
    // emptied.
    std::lock_guard guard(factsLock);
    factsCache.clear();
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
    // The map is ordered by name, so PYTHONHOME comes before PYTHONPATH and VIRTUAL_ENV;
    // factsKey() depends on this fixed order.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        list.append(it.key() + QLatin1Char('=') + it.value());
    return list;
}

QMap<QString, QString> HelperPythonEnvironment::runVariables() const
{
    // Only the additions, not a whole environment. Unbuffered output reaches a reading parent as
    // it is written, and the encoding does not depend on the locale.
    QMap<QString, QString> variables{{QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1")},
                                     {QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")}};
    if (bundledRuntime) {
        // As the application configures its embedded interpreter: its own
        // standard library and packages, no user site folder, UTF-8, and no
        // bytecode written into the application's folders.
        variables.insert(QStringLiteral("PYTHONHOME"), bundledRuntime->home);
        // Folders "/rt/lib" and "/rt/site" become "/rt/lib:/rt/site". checkedBundledRuntime() has
        // already refused entries containing a colon.
        variables.insert(QStringLiteral("PYTHONPATH"), bundledRuntime->importPath.join(QLatin1Char(':')));
        variables.insert(QStringLiteral("PYTHONNOUSERSITE"), QStringLiteral("1"));
        variables.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
        variables.insert(QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    }
    if (virtualEnvironment) {
        variables.insert(QStringLiteral("VIRTUAL_ENV"), *virtualEnvironment);
        const QString path = qEnvironmentVariable("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
        // The environment's bin folder goes first, so that a program started by name, such as pip,
        // is found there before the system's: "/work/app/.venv/bin:/usr/bin:/bin".
        variables.insert(QStringLiteral("PATH"), QDir(*virtualEnvironment).filePath(QStringLiteral("bin")) + ':' + path);
    }
    return variables;
}

QStringList HelperPythonEnvironment::childEnvironment(const QMap<QString, QString> &extra) const
{
    // Three layers, where the later one wins: the cleaned base, the run variables, then the
    // caller's extras.
    QMap<QString, QString> variables = helperBaseEnvironment();
    const auto run = runVariables();
    for (auto it = run.cbegin(); it != run.cend(); ++it)
        variables.insert(it.key(), it.value());
    // Kept aside before the extras can overwrite it. It is empty without a bundled runtime, and
    // then a caller's PYTHONPATH stands alone.
    const QString importPath = run.value(QStringLiteral("PYTHONPATH"));
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        variables.insert(it.key(), it.value());
    // A caller's import path (the project, a start-up module) comes first;
    // the bundled runtime's libraries stay behind it.
    if (!importPath.isEmpty() && extra.contains(QStringLiteral("PYTHONPATH")) && extra.value(QStringLiteral("PYTHONPATH")) != importPath) {
        const QString first = extra.value(QStringLiteral("PYTHONPATH"));
        // With "/work/app" from the caller and "/rt/lib" from the runtime this gives
        // "/work/app:/rt/lib". An empty path from the caller leaves "/rt/lib" without a leading
        // colon.
        variables.insert(QStringLiteral("PYTHONPATH"), first.isEmpty() ? importPath : first + QLatin1Char(':') + importPath);
    }
    return helperEnvironmentList(variables);
}

QJsonObject HelperPythonEnvironment::describe() const
{
    QuelboHelperWire::ProjectEnvironment described;
    described.ok = true;
    described.projectPath = projectPath;
    described.pythonExecutable = pythonExecutable;
    described.venvExists = venvExists;
    // Trust is left unset when there is no .venv or a custom interpreter is used, as it plays no
    // part in the choice then.
    if (venvExists && !custom)
        described.venvTrusted = trusted;
    described.virtualEnvironment = virtualEnvironment;
    described.runEnvironmentVariables = runVariables();
    if (bundledRuntime)
        described.bundledRuntime = true;

    // What the interpreter says of itself, each fact only when it reads as one.
    if (const auto facts = helperInterpreterFacts(pythonExecutable, childEnvironment(), std::chrono::milliseconds(2200))) {
        QuelboJson::Reader reader(*facts);
        reader.lenient("version", described.pythonVersion);
        reader.lenient("purelib", described.sitePackagesPath);
        reader.lenient("names", described.installedPackages);
    }
    return described.toJson();
}
