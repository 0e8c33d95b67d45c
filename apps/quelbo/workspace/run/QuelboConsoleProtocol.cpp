/*
 * Builds the shell line that starts the interactive Python process and the input that drives it
 * afterwards. The launch line joins the interpreter's variables, the configuration's variables and
 * the bootstrap program, each quoted for the shell. The run, variables and edit commands are calls
 * to functions which that bootstrap defines, so they mean something only after it has run. Nothing
 * is kept between calls.
 */
#include "QuelboConsoleProtocol.h"

#include "apps/quelbo/runtime/QuelboPythonScripts.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>

#include <algorithm>

namespace {

// The carriage return is what the Enter key sends to a terminal; without it the command would sit
// unexecuted on the input line.
QByteArray typed(const QString &command)
{
    return (command + u'\r').toUtf8();
}

// Base64 output is plain ASCII without quotes, backslashes or line breaks, so it fits between the
// single quotes of a Python literal.
QString base64Json(const QJsonObject &object)
{
    return QString::fromLatin1(QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64());
}

} // namespace

namespace QuelboConsoleProtocol {

std::expected<QString, QString> bootstrapProgram()
{
    return QuelboPythonScripts::source(QStringLiteral("quelbo_console.py"));
}

QString consoleBootstrapCommand()
{
    // The reason for a failed read is lost here; a caller that wants to show it has to ask
    // bootstrapProgram().
    const auto program = bootstrapProgram();
    if (!program)
        return {};
    // Run isolated (-I), so this import is the standard library's.
    return QStringLiteral("exec(__import__('base64').b64decode('") + QString::fromLatin1(program->toUtf8().toBase64())
        + QStringLiteral("'))");
}

QByteArray bracketedPasteData(const QString &text)
{
    return (QStringLiteral("\x1b[200~") + text + QStringLiteral("\x1b[201~\r")).toUtf8();
}

// it's becomes 'it'\''s': the quotes close, an escaped quote follows, and the quotes open again.
QString shellQuoted(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

bool isEnvironmentVariableName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

QString interpreterAssignments(const QMap<QString, QString> &interpreterVariables)
{
    QStringList own;
    // QMap iterates in key order, which gives the sorted result without a separate sort.
    for (auto it = interpreterVariables.cbegin(); it != interpreterVariables.cend(); ++it)
        if (it.key().startsWith(QLatin1String("PYTHON")) && isEnvironmentVariableName(it.key()))
            own << it.key() + u'=' + shellQuoted(it.value());
    return own.join(u' ');
}

LaunchLine consoleLaunchLine(const std::optional<QuelboConfiguredExecution> &execution, const QString &interpreterPath,
                             const QMap<QString, QString> &interpreterVariables)
{
    LaunchLine launch;
    // Only the presence of the key counts, so an empty value also selects -s -P.
    const bool pointed = interpreterVariables.contains(QStringLiteral("PYTHONHOME"))
                         || interpreterVariables.contains(QStringLiteral("PYTHONPATH"));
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
    // The configuration's assignments follow the interpreter's, and env lets the later of two
    // assignments to one name win, so a configuration can override PYTHONPATH.
    QStringList parts{QStringLiteral("env"), interpreterAssignments(interpreterVariables), assignments.join(u' '),
                      shellQuoted(interpreterPath)};
    parts << (pointed ? QStringList{QStringLiteral("-s"), QStringLiteral("-P")} : QStringList{QStringLiteral("-I")}) << QStringLiteral("-i");
    // Missing assignments leave empty pieces that would add stray spaces. The quoted interpreter
    // path is never empty, as it has at least its two quotes.
    parts.removeAll(QString());
    // Python hands whatever follows the -c program to that program as arguments, so -c must come
    // after the other options.
    launch.line = parts.join(u' ') + QStringLiteral(" -c ") + shellQuoted(consoleBootstrapCommand());
    return launch;
}

QJsonObject runRequest(const QUrl &fileURL, const QuelboRunConfiguration &configuration, const QUrl &projectURL)
{
    QJsonObject environment;
    // Names are not checked as they are for the launch line, because JSON carries them and no
    // shell reads them.
    for (auto it = configuration.environmentVariables.cbegin(); it != configuration.environmentVariables.cend(); ++it)
        environment.insert(it.key(), it.value());
    const QString project = projectURL.toLocalFile();
    // An unset and an empty path both mean the project folder. In project /p, "src/../lib" becomes
    // /p/lib, while an absolute path is passed on unchanged.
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
