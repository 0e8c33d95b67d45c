/*
 * Builds a profiler script, has the Helper run it, and reads the report back out of the printed
 * text. runProfiler() does this on a pool thread and returns a future: profilerScript() makes the
 * script, the Helper runs it to its end, and profilerResult() cuts the JSON report from between
 * two markers and checks it. Text in front of the report, with the error text after it, becomes
 * the output of the result. A step that fails ends the chain with an error for the caller.
 */
#include "QuelboProjectToolExecutor.h"

#include "QuelboPythonScripts.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace QuelboProjectToolExecutor {

namespace {

// What quelbo_profiler.py prints around its report.
const QString kBeginMarker = QStringLiteral("__QUELBO_PROFILE_BEGIN__");
const QString kEndMarker = QStringLiteral("__QUELBO_PROFILE_END__");

// JSON has one number type, so counts are checked here: 3.0 gives 3, while 3.5, a string or a
// missing member gives nullopt.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble() || std::floor(value.toDouble()) != value.toDouble())
        return std::nullopt;
    return static_cast<qint64>(value.toDouble());
}

QuelboProjectToolError decodingError(const QString &detail)
{
    return {QuelboProjectToolErrorCode::decodingFailed, 0, QStringLiteral("The profiler report could not be read: ") + detail,
            {}, {}, {}};
}

// Empty texts are left out, so an empty stream adds no blank line; the texts themselves are not
// trimmed.
QString trimmedJoin(const QStringList &texts)
{
    QStringList parts;
    for (const QString &text : texts)
        if (!text.isEmpty())
            parts.append(text);
    return parts.join(QLatin1Char('\n'));
}

} // namespace

// exit_status goes into the call as a bare Python name, so the file that defines it has to be
// among the sources in front of the call.
std::expected<QString, QString> profilerScript(const QString &targetPath, const QString &workingDirectory,
                                               const QStringList &arguments)
{
    const QJsonObject request{{QStringLiteral("path"), targetPath},
                              {QStringLiteral("workingDirectory"), workingDirectory},
                              {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
    // One file for the Helper to run: the exit-status function, the profiler
    // and the call that hands the request to it.
    return QuelboPythonScripts::withCall({QStringLiteral("quelbo_exit_status.py"), QStringLiteral("quelbo_profiler.py")},
                                         QStringLiteral("_quelbo_profile"), request, QStringLiteral(", exit_status"));
}

Result<ProfilerRunResult> profilerResult(const QString &stdoutText, const QString &stderrText)
{
    // Both markers are needed, and the end marker is searched for only behind the begin marker.
    const qsizetype begin = stdoutText.indexOf(kBeginMarker);
    const qsizetype end = begin < 0 ? -1 : stdoutText.indexOf(kEndMarker, begin + kBeginMarker.size());
    if (begin < 0 || end < 0) {
        // Without a report the printed text is the best explanation there is, such as a traceback,
        // so it becomes the message.
        QString message = trimmedJoin({stdoutText, stderrText});
        if (message.isEmpty())
            message = QStringLiteral("The profiler did not return a report.");
        return std::unexpected(QuelboProjectToolError::helper(
            QuelboExternalHelperError::make(QuelboExternalHelperErrorCode::installFailed, message)));
    }
    // With the 24-character begin marker at 5 and the end marker at 129, the report is the 100
    // characters from 29 on.
    const QString reportText = stdoutText.mid(begin + kBeginMarker.size(), end - begin - kBeginMarker.size());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reportText.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(decodingError(parseError.errorString()));
    const QJsonObject payload = document.object();
    const QJsonValue duration = payload.value(QStringLiteral("duration"));
    const auto totalCalls = wholeNumber(payload.value(QStringLiteral("totalCalls")));
    const auto primitiveCalls = wholeNumber(payload.value(QStringLiteral("primitiveCalls")));
    const auto exitCode = wholeNumber(payload.value(QStringLiteral("exitCode")));
    const QJsonValue entries = payload.value(QStringLiteral("entries"));
    // These members are checked before a result is built, so the dereferences below cannot meet an
    // empty optional.
    if (!duration.isDouble() || !totalCalls || !primitiveCalls || !exitCode || !entries.isArray())
        return std::unexpected(decodingError(QStringLiteral("a member is missing or of the wrong type")));

    ProfilerRunResult result;
    for (const QJsonValue &item : entries.toArray()) {
        // One bad entry rejects the whole report; an empty list is accepted and gives a result
        // without entries.
        auto entry = item.isObject() ? QuelboProfilerEntry::fromJson(item.toObject()) : std::nullopt;
        if (!entry)
            return std::unexpected(decodingError(QStringLiteral("an entry is malformed")));
        result.entries.append(*entry);
    }
    // What was printed in front of the report; text behind the end marker is not kept.
    QString output = stdoutText.left(begin).trimmed();
    if (!stderrText.isEmpty()) {
        if (!output.isEmpty())
            output += QLatin1Char('\n');
        output += stderrText.trimmed();
    }
    result.output = output;
    result.duration = duration.toDouble();
    result.totalCalls = *totalCalls;
    result.primitiveCalls = *primitiveCalls;
    result.exitCode = *exitCode;
    return result;
}

QFuture<Result<ProfilerRunResult>> runProfiler(QuelboHelperClient &helper, const QString &projectPath,
                                               const QString &targetPath, const QuelboRunConfiguration &configuration,
                                               const std::optional<QString> &customInterpreterPath,
                                               const std::optional<QString> &requestID)
{
    // The lambda copies its parameters but only the address of the Helper, so the Helper has to
    // outlive the future's work.
    QuelboHelperClient *client = &helper;
    return QtConcurrent::run(QuelboApplicationThreadPool::current(), [=]() -> Result<ProfilerRunResult> {
        // A blank or unset directory falls back to the project: "  " gives projectPath. The
        // request below still carries the configured value unchanged.
        const QString configured = configuration.workingDirectoryPath.value_or(QString()).trimmed();
        const QString workingDirectory = configured.isEmpty() ? projectPath : configured;
        auto script = profilerScript(targetPath, workingDirectory, configuration.arguments);
        if (!script)
            return std::unexpected(QuelboProjectToolError::file(script.error()));
        QuelboRunRequestConfiguration request;
        request.arguments = configuration.arguments;
        request.workingDirectoryPath = configuration.workingDirectoryPath;
        request.environmentVariables = configuration.environmentVariables;
        request.scriptRelativePath = configuration.scriptRelativePath;
        request.moduleName = configuration.moduleName;
        auto run = client->runs().runPythonBuffered(*script, QUrl::fromLocalFile(projectPath),
                                                    QStringLiteral("quelbo_profiler.py"), request, false,
                                                    customInterpreterPath, requestID);
        if (!run)
            return std::unexpected(QuelboProjectToolError::helper(run.error()));
        return profilerResult(run->first, run->second);
    });
}

} // namespace QuelboProjectToolExecutor
