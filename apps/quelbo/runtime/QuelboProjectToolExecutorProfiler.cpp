#include "QuelboProjectToolExecutor.h"

#include "QuelboToolThreadPool.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace QuelboProjectToolExecutor {

namespace {

const QString kBeginMarker = QStringLiteral("__QUELBO_PROFILE_BEGIN__");
const QString kEndMarker = QStringLiteral("__QUELBO_PROFILE_END__");

// The profiler script around the base64 request; its globals start with
// "_quelbo_". The report goes out between the markers on one line, after the
// program's own output.
const char *kProfilerHead = R"PY(import base64, cProfile, json, os, pstats, runpy, sys, traceback
_quelbo_request = json.loads(base64.b64decode(')PY";

const char *kProfilerMiddle = R"PY(').decode('utf-8'))
_quelbo_profiler = cProfile.Profile()
_quelbo_exit_code = 0
_quelbo_previous_cwd = os.getcwd()
_quelbo_previous_argv = list(sys.argv)
try:
    os.chdir(_quelbo_request['workingDirectory'])
    sys.path.insert(0, _quelbo_request['workingDirectory'])
    sys.argv = [_quelbo_request['path']] + list(_quelbo_request['arguments'])
    _quelbo_profiler.enable()
    try:
        runpy.run_path(_quelbo_request['path'], run_name='__main__')
    except SystemExit as _quelbo_exit:
        if isinstance(_quelbo_exit.code, int):
            _quelbo_exit_code = _quelbo_exit.code
        elif _quelbo_exit.code:
            _quelbo_exit_code = 1
            print(_quelbo_exit.code, file=sys.stderr)
    except BaseException:
        _quelbo_exit_code = 1
        traceback.print_exc()
finally:
    _quelbo_profiler.disable()
    _quelbo_stats = pstats.Stats(_quelbo_profiler)
    _quelbo_rows = []
    for (_file, _line, _function), (_primitive, _calls, _total, _cumulative, _callers) in _quelbo_stats.stats.items():
        _quelbo_rows.append({'file': _file, 'line': _line, 'function': _function, 'calls': _calls,
                             'primitiveCalls': _primitive, 'totalTime': _total, 'cumulativeTime': _cumulative})
    _quelbo_payload = {'duration': _quelbo_stats.total_tt, 'totalCalls': _quelbo_stats.total_calls,
                       'primitiveCalls': _quelbo_stats.prim_calls, 'exitCode': _quelbo_exit_code,
                       'entries': _quelbo_rows}
    sys.stderr.flush()
    print(')PY";

const char *kProfilerJoin = R"PY(' + json.dumps(_quelbo_payload, ensure_ascii=False) + ')PY";

const char *kProfilerTail = R"PY(')
    sys.stdout.flush()
    os.chdir(_quelbo_previous_cwd)
    sys.argv = _quelbo_previous_argv
)PY";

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

QString trimmedJoin(const QStringList &texts)
{
    QStringList parts;
    for (const QString &text : texts)
        if (!text.isEmpty())
            parts.append(text);
    return parts.join(QLatin1Char('\n'));
}

} // namespace

std::expected<QString, QString> profilerScript(const QString &targetPath, const QString &workingDirectory,
                                               const QStringList &arguments)
{
    const QJsonObject request{{QStringLiteral("path"), targetPath},
                              {QStringLiteral("workingDirectory"), workingDirectory},
                              {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
    const QByteArray encoded = QJsonDocument(request).toJson(QJsonDocument::Compact).toBase64();
    return QString::fromUtf8(kProfilerHead) + QString::fromLatin1(encoded) + QString::fromUtf8(kProfilerMiddle)
        + kBeginMarker + QString::fromUtf8(kProfilerJoin) + kEndMarker + QString::fromUtf8(kProfilerTail);
}

Result<ProfilerRunResult> profilerResult(const QString &stdoutText, const QString &stderrText)
{
    const qsizetype begin = stdoutText.indexOf(kBeginMarker);
    const qsizetype end = begin < 0 ? -1 : stdoutText.indexOf(kEndMarker, begin + kBeginMarker.size());
    if (begin < 0 || end < 0) {
        QString message = trimmedJoin({stdoutText, stderrText});
        if (message.isEmpty())
            message = QStringLiteral("The profiler did not return a report.");
        return std::unexpected(QuelboProjectToolError::helper(
            QuelboExternalHelperError::make(QuelboExternalHelperErrorCode::installFailed, message)));
    }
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
    if (!duration.isDouble() || !totalCalls || !primitiveCalls || !exitCode || !entries.isArray())
        return std::unexpected(decodingError(QStringLiteral("a member is missing or of the wrong type")));

    ProfilerRunResult result;
    for (const QJsonValue &item : entries.toArray()) {
        auto entry = item.isObject() ? QuelboProfilerEntry::fromJson(item.toObject()) : std::nullopt;
        if (!entry)
            return std::unexpected(decodingError(QStringLiteral("an entry is malformed")));
        result.entries.append(*entry);
    }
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

QFuture<Result<ProfilerRunResult>> runProfiler(const QString &projectPath, const QString &targetPath,
                                               const QuelboRunConfiguration &configuration,
                                               const std::optional<QString> &customInterpreterPath)
{
    return QtConcurrent::run(quelboToolThreadPool(), [=]() -> Result<ProfilerRunResult> {
        const QString configured = configuration.workingDirectoryPath.value_or(QString()).trimmed();
        const QString workingDirectory = configured.isEmpty() ? projectPath : configured;
        auto script = profilerScript(targetPath, workingDirectory, configuration.arguments);
        if (!script)
            return std::unexpected(decodingError(script.error()));
        QuelboRunRequestConfiguration request;
        request.arguments = configuration.arguments;
        request.workingDirectoryPath = configuration.workingDirectoryPath;
        request.environmentVariables = configuration.environmentVariables;
        request.scriptRelativePath = configuration.scriptRelativePath;
        request.moduleName = configuration.moduleName;
        auto run = helperClient().runPythonBuffered(*script, QUrl::fromLocalFile(projectPath),
                                                    QStringLiteral("quelbo_profiler.py"), request, false,
                                                    customInterpreterPath);
        if (!run)
            return std::unexpected(QuelboProjectToolError::helper(run.error()));
        return profilerResult(run->first, run->second);
    });
}

} // namespace QuelboProjectToolExecutor
