#include "QuelboConsoleProtocol.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>

#include <algorithm>

namespace {

// The console's side of the protocol. Every helper name starts with "__" so
// that none of them is ever listed among the user's variables.
const char *const bootstrapSource = R"PY(def __quelbo_safe_repr(value):
    try:
        text = repr(value)
    except Exception as error:
        return "<%s: %s>" % (type(error).__name__, error)
    return text[:240]

def __quelbo_vars(local_scope=None):
    import inspect
    import json
    def row(name, value, scope):
        if inspect.isroutine(value):
            category = "function"
        elif inspect.isclass(value):
            category = "class"
        elif inspect.ismodule(value):
            category = "module"
        else:
            category = "value"
        return {"name": name, "type": type(value).__name__, "value": __quelbo_safe_repr(value),
                "scope": scope, "category": category}
    scope = globals()
    rows = [row(name, scope[name], "global") for name in sorted(scope) if not name.startswith("__")]
    if local_scope:
        rows += [row(name, local_scope[name], "local") for name in sorted(local_scope) if not name.startswith("__")]
    print("__QUELBO_VARIABLES_BEGIN__" + json.dumps(rows, ensure_ascii=False) + "__QUELBO_VARIABLES_END__")

def __quelbo_set_var(encoded_payload):
    import base64
    import json
    payload = json.loads(base64.b64decode(encoded_payload).decode("utf-8"))
    scope = globals()
    scope[payload["name"]] = eval(payload["expression"], scope, scope)
    __quelbo_vars()

def __quelbo_run(encoded_payload):
    import base64
    import builtins
    import json
    import os
    import sys
    payload = json.loads(base64.b64decode(encoded_payload).decode("utf-8"))
    os.chdir(payload["workingDirectory"])
    os.environ.update(payload.get("environment") or {})
    path = payload["path"]
    scope = globals()
    scope["__file__"] = path
    sys.argv = [path] + list(payload.get("arguments") or [])
    original_input = builtins.input
    def __quelbo_input(prompt=""):
        frame = sys._getframe(1)
        if frame is not None:
            __quelbo_vars(frame.f_locals)
        else:
            __quelbo_vars()
        frame = None
        return original_input(prompt)
    builtins.input = __quelbo_input
    print("__QUELBO_EXECUTION_BEGIN__")
    try:
        with open(path, "rb") as handle:
            code = compile(handle.read(), path, "exec")
        exec(code, scope, scope)
    finally:
        builtins.input = original_input
        __quelbo_vars()
        print("__QUELBO_EXECUTION_END__")

print("__QUELBO_CONSOLE_READY__", flush=True)
)PY";

QByteArray typed(const QString &command)
{
    return (command + u'\r').toUtf8();
}

QString base64Json(const QJsonObject &object)
{
    return QString::fromLatin1(QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64());
}

} // namespace

namespace QuelboConsoleProtocol {

QString bootstrapProgram()
{
    return QString::fromUtf8(bootstrapSource);
}

QString consoleBootstrapCommand()
{
    return QStringLiteral("exec(__import__('base64').b64decode('") + QString::fromLatin1(bootstrapProgram().toUtf8().toBase64())
        + QStringLiteral("'))");
}

QByteArray bracketedPasteData(const QString &text)
{
    return (QStringLiteral("\x1b[200~") + text + QStringLiteral("\x1b[201~\r")).toUtf8();
}

QString shellQuoted(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

bool isEnvironmentVariableName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

LaunchLine consoleLaunchLine(const std::optional<QuelboConfiguredExecution> &execution, const QString &interpreterPath)
{
    LaunchLine launch;
    QStringList names;
    if (execution)
        names = execution->configuration.environmentVariables.keys();
    std::sort(names.begin(), names.end());
    QStringList assignments;
    for (const QString &name : names) {
        if (!isEnvironmentVariableName(name)) {
            launch.skippedNames << name;
            continue;
        }
        assignments << name + u'=' + shellQuoted(execution->configuration.environmentVariables.value(name));
    }
    QStringList parts{QStringLiteral("env"), assignments.join(u' '), shellQuoted(interpreterPath), QStringLiteral("-i")};
    parts.removeAll(QString());
    launch.line = parts.join(u' ') + QStringLiteral(" -c ") + shellQuoted(consoleBootstrapCommand());
    return launch;
}

QJsonObject runRequest(const QUrl &fileURL, const QuelboRunConfiguration &configuration, const QUrl &projectURL)
{
    QJsonObject environment;
    for (auto it = configuration.environmentVariables.cbegin(); it != configuration.environmentVariables.cend(); ++it)
        environment.insert(it.key(), it.value());
    const QString project = projectURL.toLocalFile();
    QString workingDirectory = configuration.workingDirectoryPath.value_or(QString());
    if (workingDirectory.isEmpty())
        workingDirectory = project;
    else if (QDir::isRelativePath(workingDirectory))
        workingDirectory = QDir::cleanPath(project + u'/' + workingDirectory);
    return QJsonObject{{QStringLiteral("path"), fileURL.toLocalFile()},
                       {QStringLiteral("workingDirectory"), workingDirectory},
                       {QStringLiteral("arguments"), QJsonArray::fromStringList(configuration.arguments)},
                       {QStringLiteral("environment"), environment}};
}

QByteArray runCommand(const QJsonObject &request)
{
    return typed(QStringLiteral("__quelbo_run('") + base64Json(request) + QStringLiteral("')"));
}

QByteArray variablesCommand()
{
    return typed(QStringLiteral("__quelbo_vars()"));
}

QByteArray setVariableCommand(const QString &name, const QString &expression)
{
    return typed(QStringLiteral("__quelbo_set_var('")
                 + base64Json(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("expression"), expression}})
                 + QStringLiteral("')"));
}

} // namespace QuelboConsoleProtocol
