/*
 * Runs an outside command-line tool to its end and turns the outcome into values a service can
 * reply with. A caller passes a program to run, which blocks until the tool exits or its limit
 * passes and hands back a Finished with exit code and both output texts. That result then goes to
 * commandReply for the client, to jsonOutput for parsing, or to failureText for a message. An
 * unexpected value from run means the process could not be started; a tool that ran and failed
 * still arrives as a Finished.
 */
#include "apps/helper/HelperCommandLineTools.h"

#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperProcessRegistry.h"
#include "apps/helper/HelperPythonEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace HelperCommandLineTools {

QString find(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

std::expected<Finished, QString> run(const QString &program, const QStringList &arguments, const Options &options)
{
    // A request stopped before its tool starts yields a Finished, not an error, so commandReply
    // would report it as "ok" with exit code -15.
    if (HelperProcessRegistry::shared().isStopRequested(options.requestID))
        return Finished{-15, {}, QStringLiteral("Stopped.\n"), false};
    QuelboChildProcess::Spec spec;
    spec.program = program;
    spec.arguments = arguments;
    spec.workingDirectory = options.workingDirectory.isEmpty() ? QDir::homePath() : options.workingDirectory;
    QMap<QString, QString> variables = helperBaseEnvironment();
    // No tool may stop to ask a question nobody sees, page its output or colour it.
    variables.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    variables.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    variables.insert(QStringLiteral("AWS_PAGER"), QString());
    variables.insert(QStringLiteral("CLOUDSDK_CORE_DISABLE_PROMPTS"), QStringLiteral("1"));
    variables.insert(QStringLiteral("GH_PROMPT_DISABLED"), QStringLiteral("1"));
    variables.insert(QStringLiteral("GH_NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
    variables.insert(QStringLiteral("AZURE_CORE_NO_COLOR"), QStringLiteral("1"));
    variables.insert(QStringLiteral("AZURE_CORE_ONLY_SHOW_ERRORS"), QStringLiteral("1"));
    // Inserted last, so a caller's value replaces a default of the same name set above.
    for (auto it = options.variables.begin(); it != options.variables.end(); ++it)
        variables.insert(it.key(), it.value());
    spec.environment = helperEnvironmentList(variables);
    auto process = QuelboChildProcess::start(spec);
    if (!process)
        return std::unexpected(process.error());
    HelperProcessRegistry::shared().attach(options.requestID, *process);
    if (options.started)
        options.started(*process);
    bool timedOut = false;
    // After the stop, the second wait has no limit: exit code and output are read only once the
    // process has ended.
    if (!(*process)->waitFinished(options.limit)) {
        timedOut = true;
        (*process)->stop();
        (*process)->waitFinished();
    }
    HelperProcessRegistry::shared().detach(options.requestID, *process);
    Finished finished{(*process)->exitCode(), QString::fromUtf8((*process)->allStdout()),
                      QString::fromUtf8((*process)->allStderr()), timedOut};
    if (timedOut) {
        // Whole seconds, rounded down: a limit of 60000 ms reads as 60, one of 1500 ms as 1.
        finished.stderrText += QStringLiteral("\n%1 did not finish within %2 seconds and was stopped.")
                                   .arg(QFileInfo(program).fileName())
                                   .arg(options.limit.count() / 1000);
        // A tool may exit with 0 when told to stop; -1 keeps callers that check only the exit code
        // from taking a cut-off run for a success.
        if (finished.exitCode == 0)
            finished.exitCode = -1;
    }
    return finished;
}

HelperReply commandReply(const Finished &finished)
{
    // The leading true says only that the tool ran; a non-zero exit code leaves it true.
    return HelperReply::of(QuelboHelperWire::DockerCommandResponse{true, finished.exitCode, finished.stdoutText,
                                                                   finished.stderrText});
}

HelperReply missingToolReply(const QString &text)
{
    return HelperReply::of(QuelboHelperWire::DockerCommandResponse{false, 127, QString(), text});
}

HelperReply refusedCommandReply(const QString &text)
{
    return HelperReply::of(QuelboHelperWire::DockerCommandResponse{false, -1, QString(), text});
}

QJsonDocument jsonOutput(const Finished &finished)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(finished.stdoutText.toUtf8(), &error);
    // Empty output is a parse error too, so it also gives the null document.
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

QString failureText(const Finished &finished, const QString &fallback)
{
    // Whitespace alone counts as empty: with "\n" on standard error and "denied\n" on standard
    // output, the result is "denied". A timed-out run never reaches the fallback, since run adds
    // its own sentence to stderrText.
    for (const QString &text : {finished.stderrText, finished.stdoutText}) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}

} // namespace HelperCommandLineTools
