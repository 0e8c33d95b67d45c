#include "apps/helper/HelperPythonEnvironment.h"

#include "apps/helper/HelperChildProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace {

// One quick look at the interpreter: version, site-packages and the names of
// its distributions.
const char *probeScript = R"PY(
import json, platform, sysconfig
names = None
try:
    from importlib import metadata
    names = sorted({d.metadata["Name"] for d in metadata.distributions() if d.metadata["Name"]}, key=str.lower)
except Exception:
    pass
print(json.dumps({"version": platform.python_version(), "purelib": sysconfig.get_paths()["purelib"], "names": names}))
)PY";

} // namespace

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
    QJsonObject object{{QStringLiteral("ok"), true},
                       {QStringLiteral("projectPath"), projectPath},
                       {QStringLiteral("pythonExecutable"), pythonExecutable},
                       {QStringLiteral("venvExists"), venvExists}};
    if (virtualEnvironment)
        object.insert(QStringLiteral("virtualEnvironment"), *virtualEnvironment);
    QJsonObject variables;
    const auto run = runVariables();
    for (auto it = run.cbegin(); it != run.cend(); ++it)
        variables.insert(it.key(), it.value());
    object.insert(QStringLiteral("runEnvironmentVariables"), variables);

    HelperChildProcess::Spec spec;
    spec.program = pythonExecutable;
    spec.arguments = {QStringLiteral("-c"), QString::fromUtf8(probeScript)};
    spec.workingDirectory = projectPath;
    spec.environment = childEnvironment();
    auto process = HelperChildProcess::start(spec);
    if (!process)
        return object;
    // The application waits three seconds for this answer: a slow
    // interpreter leaves the optional facts out rather than the whole reply.
    if (!(*process)->waitFinished(std::chrono::milliseconds(2200))) {
        (*process)->stop();
        return object;
    }
    const QJsonObject facts = QJsonDocument::fromJson((*process)->allStdout()).object();
    if (facts.value(QStringLiteral("version")).isString())
        object.insert(QStringLiteral("pythonVersion"), facts.value(QStringLiteral("version")));
    if (facts.value(QStringLiteral("purelib")).isString())
        object.insert(QStringLiteral("sitePackagesPath"), facts.value(QStringLiteral("purelib")));
    if (facts.value(QStringLiteral("names")).isArray())
        object.insert(QStringLiteral("installedPackages"), facts.value(QStringLiteral("names")));
    return object;
}
