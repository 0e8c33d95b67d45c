#pragma once

#include "apps/quelbo/workspace/model/QuelboConfiguredExecution.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// What the application types into the Python Console's shell and what the
// console's bootstrap prints back. Payloads travel as Base64 of compact JSON,
// so nothing typed needs quoting of its own.
namespace QuelboConsoleProtocol {

inline const QString shellReadyMarker = QStringLiteral("__QUELBO_SHELL_READY__");
inline const QString consoleReadyMarker = QStringLiteral("__QUELBO_CONSOLE_READY__");
inline const QString executionBeginMarker = QStringLiteral("__QUELBO_EXECUTION_BEGIN__");
inline const QString executionEndMarker = QStringLiteral("__QUELBO_EXECUTION_END__");
inline const QString variablesBeginMarker = QStringLiteral("__QUELBO_VARIABLES_BEGIN__");
inline const QString variablesEndMarker = QStringLiteral("__QUELBO_VARIABLES_END__");
// After the variables of a failed edit: {"name", "message"}.
inline const QString variableErrorBeginMarker = QStringLiteral("__QUELBO_VARIABLE_ERROR__");
inline const QString variableErrorEndMarker = QStringLiteral("__QUELBO_VARIABLE_ERROR_END__");
// A line editor switching bracketed paste on.
inline const QString bracketedPasteOn = QStringLiteral("\x1b[?2004h");

// The Python program that defines __quelbo_safe_repr, __quelbo_vars,
// __quelbo_set_var and __quelbo_run and then prints the ready marker; or,
// when its file cannot be read, the message to show.
std::expected<QString, QString> bootstrapProgram();
// exec(__import__('base64').b64decode('…')) carrying the bootstrap; empty
// when bootstrapProgram() fails.
QString consoleBootstrapCommand();
// ESC [200~ text ESC [201~ CR, as UTF-8: the shell takes it as one input.
QByteArray bracketedPasteData(const QString &text);

// 'value' with each ' written as '\''.
QString shellQuoted(const QString &value);
// A name the shell takes as a variable name (others could run as commands).
bool isEnvironmentVariableName(const QString &name);
// NAME='value' for each PYTHON… variable an interpreter needs, sorted by name.
QString interpreterAssignments(const QMap<QString, QString> &interpreterVariables);
struct LaunchLine {
    QString line;
    QStringList skippedNames; // not variable names, so left out
};
// env [NAME='value' ...] 'python' -I -i -c '<bootstrap command>'; the
// assignments sorted by name. The interpreter's own variables (the bundled
// runtime's PYTHONHOME and PYTHONPATH) come first and, since isolated mode
// would ignore them, such an interpreter starts with -s -P instead of -I.
LaunchLine consoleLaunchLine(const std::optional<QuelboConfiguredExecution> &execution, const QString &interpreterPath,
                             const QMap<QString, QString> &interpreterVariables = {});

// {"path", "workingDirectory", "arguments", "environment"} for a console run;
// a relative working directory is taken inside the project.
QJsonObject runRequest(const QUrl &fileURL, const QuelboRunConfiguration &configuration, const QUrl &projectURL);
// The typed commands, each ending in a carriage return.
QByteArray runCommand(const QJsonObject &request);
QByteArray variablesCommand();
QByteArray setVariableCommand(const QString &name, const QString &expression);

} // namespace QuelboConsoleProtocol
