/*
 * Turns the JSON body of a terminal request into calls on a session in the shared
 * HelperTerminalStore, and the result into a reply. A start request checks the folder and size,
 * builds the shell's environment, runs the shell and registers it; the identifier in its reply is
 * what later requests send as sessionID. Those requests look the session up first and share one
 * failure when it is not there. Only the store links one request to the next, and the shared
 * pointer it hands out keeps a session alive while a request still uses it.
 */
#include "apps/helper/HelperTerminalService.h"

#include "libs/helper_protocol/QuelboHelperTerminalTypes.h"

#include "apps/helper/HelperPythonEnvironment.h"
#include "apps/helper/HelperTerminalSession.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>

namespace {

constexpr const char *programShellPath = "/bin/bash";

// The path is later given to execve after a change of folder, with no search of PATH, so a
// relative SHELL would be looked up inside the terminal's own folder. It is refused, as is one
// that is not an executable file.
QString userShell()
{
    const QString shell = qEnvironmentVariable("SHELL");
    const QFileInfo info(shell);
    if (!shell.isEmpty() && info.isAbsolute() && info.isFile() && info.isExecutable())
        return shell;
    return QStringLiteral("/bin/bash");
}

std::shared_ptr<HelperTerminalSession> sessionFor(const QJsonObject &body)
{
    return HelperTerminalStore::shared().find(HelperBody::textOr(body, "sessionID"));
}

HelperReply unknownSession()
{
    return HelperReply::failure(QStringLiteral("The terminal session is not known to Quelbo Helper."));
}

// The presence tests come first because the comparisons dereference both optionals. The upper
// bounds also keep the values within the unsigned short that the session casts them to: 2000 by
// 1000 passes, 0 or 2001 columns does not.
bool validSize(std::optional<qint64> columns, std::optional<qint64> rows)
{
    return columns && rows && *columns >= 1 && *columns <= 2000 && *rows >= 1 && *rows <= 1000;
}

} // namespace

namespace HelperTerminalService {

HelperReply start(const QJsonObject &body)
{
    const QString projectPath = HelperBody::textOr(body, "projectPath");
    QString directory = HelperBody::textOr(body, "workingDirectoryPath");
    if (directory.isEmpty())
        directory = projectPath;
    // A relative path would depend on the Helper's own current folder, so it is refused even if it
    // exists.
    if (directory.isEmpty() || !QFileInfo(directory).isAbsolute() || !QFileInfo(directory).isDir())
        return HelperReply::failure(QStringLiteral("The terminal's folder was not found at %1").arg(directory));
    const auto columns = HelperBody::integer(body, "columns");
    const auto rows = HelperBody::integer(body, "rows");
    if (!validSize(columns, rows))
        return HelperReply::failure(QStringLiteral("The terminal size is not valid."));

    QMap<QString, QString> variables = helperBaseEnvironment();
    variables.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    variables.insert(QStringLiteral("COLORTERM"), QStringLiteral("truecolor"));
    // Programs that trust COLUMNS and LINES over the terminal would keep the inherited size, also
    // after a resize.
    variables.remove(QStringLiteral("COLUMNS"));
    variables.remove(QStringLiteral("LINES"));
    // A project with a virtual environment gets it on PATH, as if activated.
    if (auto environment = HelperPythonEnvironment::resolve(projectPath, {}); environment && environment->virtualEnvironment) {
        const auto run = environment->runVariables();
        variables.insert(QStringLiteral("VIRTUAL_ENV"), run.value(QStringLiteral("VIRTUAL_ENV")));
        variables.insert(QStringLiteral("PATH"), run.value(QStringLiteral("PATH")));
    }

    HelperTerminalSession::Options options;
    options.shell = userShell();
    options.loginShell = HelperBody::flag(body, "loginShell");
    // PROMPT_COMMAND is a bash feature, so a login shell with another file name is not given it.
    if (options.loginShell && variables.contains(QStringLiteral("VIRTUAL_ENV"))
        && QFileInfo(options.shell).fileName() == QLatin1String("bash")) {
        // The system profile a login bash reads sets PATH afresh (Debian's
        // does): the environment goes back in front once, before the first
        // prompt, as activating it would.
        variables.insert(QStringLiteral("PROMPT_COMMAND"),
                         QStringLiteral("PATH=\"$VIRTUAL_ENV/bin:$PATH\"; unset PROMPT_COMMAND"));
    }
    // Without an executable at that path the user's shell stays, with no arguments and no ready
    // marker.
    if (!options.loginShell && QFileInfo(QString::fromLatin1(programShellPath)).isExecutable()) {
        // The application launches a program in this shell (the Python
        // Console, pdb) once it is ready: a known shell without start-up
        // files that says so before each prompt, with its line editor on.
        options.shell = QString::fromLatin1(programShellPath);
        options.arguments = {QStringLiteral("--noprofile"), QStringLiteral("--norc"), QStringLiteral("-i")};
        // This cannot overwrite the PROMPT_COMMAND set above: that one needs loginShell, this one
        // its absence.
        variables.insert(QStringLiteral("PROMPT_COMMAND"), QStringLiteral("printf '__QUELBO_SHELL_READY__'"));
        // Nobody types at this shell: its prompts (the default "bash-5.2$ "
        // or a PS1 exported by the user) would only stand in the program's
        // transcript before the program's own output.
        for (const char *prompt : {"PS0", "PS1", "PS2"})
            variables.insert(QString::fromLatin1(prompt), QString());
        // These variables name start-up files that bash can read, when run as sh or for a script,
        // whatever the two options above say.
        variables.remove(QStringLiteral("ENV"));
        variables.remove(QStringLiteral("BASH_ENV"));
    }
    options.workingDirectory = QDir::cleanPath(directory);
    options.columns = int(*columns);
    options.rows = int(*rows);
    options.environment = helperEnvironmentList(variables);
    auto session = HelperTerminalSession::start(options);
    if (!session)
        return HelperReply::failure(session.error());
    // The shell is already running when the store is asked. If the store refuses it, nothing else
    // would refer to the session, so it is closed here before the failure is returned.
    auto id = HelperTerminalStore::shared().add(*session);
    if (!id) {
        (*session)->close();
        return HelperReply::failure(id.error());
    }
    // "ok" beside the session's own keys, as every reply has it.
    QJsonObject reply = QuelboHelperWire::TerminalSession{*id, options.shell, options.workingDirectory}.toJson();
    return HelperReply::ok(reply);
}

HelperReply write(const QJsonObject &body)
{
    auto session = sessionFor(body);
    if (!session)
        return unknownSession();
    const auto bytes = HelperBody::base64(body, "input");
    if (!bytes)
        return HelperReply::failure(QStringLiteral("The input is not Base64 text."));
    if (auto written = session->write(*bytes); !written)
        return HelperReply::failure(written.error());
    return HelperReply::ok();
}

HelperReply read(const QJsonObject &body)
{
    auto session = sessionFor(body);
    if (!session)
        return unknownSession();
    // A request without a cursor starts at 0, and so gets the oldest output still kept.
    const qint64 cursor = HelperBody::integer(body, "cursor").value_or(0);
    // Bounds how long one request can hold its thread: -5 becomes 0, which does not wait, and
    // 60000 becomes 10000.
    const qint64 wait = std::clamp<qint64>(HelperBody::integer(body, "waitMilliseconds").value_or(0), 0, 10000);
    const auto output = session->read(cursor, std::chrono::milliseconds(wait));
    QuelboHelperWire::TerminalOutput reply;
    reply.data = output.bytes;
    reply.cursor = output.cursor;
    reply.running = output.running;
    reply.exitCode = output.exitCode;
    reply.truncated = output.truncated;
    return HelperReply::ok(reply.toJson());
}

HelperReply resize(const QJsonObject &body)
{
    auto session = sessionFor(body);
    if (!session)
        return unknownSession();
    const auto columns = HelperBody::integer(body, "columns");
    const auto rows = HelperBody::integer(body, "rows");
    if (!validSize(columns, rows))
        return HelperReply::failure(QStringLiteral("The terminal size is not valid."));
    if (auto resized = session->resize(int(*columns), int(*rows)); !resized)
        return HelperReply::failure(resized.error());
    return HelperReply::ok();
}

HelperReply signal(const QJsonObject &body)
{
    auto session = sessionFor(body);
    if (!session)
        return unknownSession();
    // Requests name a signal instead of sending its number, which limits them to these five.
    static const QMap<QString, int> known{{QStringLiteral("interrupt"), SIGINT},
                                            {QStringLiteral("terminate"), SIGTERM},
                                            {QStringLiteral("kill"), SIGKILL},
                                            {QStringLiteral("hangup"), SIGHUP},
                                            {QStringLiteral("quit"), SIGQUIT}};
    const QString name = HelperBody::textOr(body, "signal");
    // Tested before the lookup because value() gives 0 for an unknown name, and kill() with signal
    // 0 delivers nothing yet reports success.
    if (!known.contains(name))
        return HelperReply::failure(QStringLiteral("Quelbo Helper does not know the signal “%1”.").arg(name));
    if (auto sent = session->signal(known.value(name)); !sent)
        return HelperReply::failure(sent.error());
    return HelperReply::ok();
}

HelperReply close(const QJsonObject &body)
{
    // Taken out of the store before it is closed, so a second close of the same identifier finds
    // nothing and new requests cannot reach a session that is ending.
    auto session = HelperTerminalStore::shared().take(HelperBody::textOr(body, "sessionID"));
    if (!session)
        return unknownSession();
    // Closed outright instead of by dropping the pointer, since another request may hold one too.
    // A read still waiting on the session wakes when its shell ends.
    session->close();
    return HelperReply::ok();
}

} // namespace HelperTerminalService
