#include "QuelboProjectToolExecutor.h"

#include "QuelboEmbeddedPython.h"
#include "libs/utilities/QuelboFuture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <mutex>

namespace QuelboProjectToolExecutor {

namespace {

// The module-runner script; the base64 request stands between the two pieces.
// Its globals start with "_quelbo_". Modules first imported by the run are
// dropped afterwards (extension modules stay: they cannot be loaded twice),
// so a second run after an edit imports the edited code. Tools that replace
// __main__ (coverage's runner does) get the console's own back.
const char *kModuleScriptHead = R"PY(import base64, json, os, runpy, sys, traceback
_quelbo_request = json.loads(base64.b64decode(')PY";

const char *kModuleScriptTail = R"PY(').decode('utf-8'))
_quelbo_previous_cwd = os.getcwd()
_quelbo_previous_argv = list(sys.argv)
_quelbo_previous_path = list(sys.path)
_quelbo_previous_modules = set(sys.modules)
_quelbo_previous_main = sys.modules.get('__main__')
_quelbo_exit_code = 0
try:
    os.chdir(_quelbo_request['projectPath'])
    if _quelbo_request['addsProjectToImportPath']:
        sys.path.insert(0, _quelbo_request['projectPath'])
    else:
        sys.path[:] = [_quelbo_entry for _quelbo_entry in sys.path
                       if _quelbo_entry not in ('', _quelbo_request['projectPath'])]
    sys.argv = [_quelbo_request['module']] + list(_quelbo_request['arguments'])
    runpy.run_module(_quelbo_request['module'], run_name='__main__', alter_sys=True)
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
    try:
        os.chdir(_quelbo_previous_cwd)
    except OSError:
        pass
    sys.argv = _quelbo_previous_argv
    sys.path[:] = _quelbo_previous_path
    if _quelbo_previous_main is not None:
        sys.modules['__main__'] = _quelbo_previous_main
    for _quelbo_name in [_quelbo_key for _quelbo_key in list(sys.modules) if _quelbo_key not in _quelbo_previous_modules]:
        _quelbo_origin = getattr(getattr(sys.modules.get(_quelbo_name), '__spec__', None), 'origin', None) or ''
        if not _quelbo_origin.endswith('.so'):
            sys.modules.pop(_quelbo_name, None)
    sys.stderr.flush()
    # On a line of its own even after output without a final newline
    # (coverage's JSON report ends without one).
    print('\n__QUELBO_EXIT_CODE__=' + str(_quelbo_exit_code))
    sys.stdout.flush()
)PY";

const QRegularExpression &markerExpression()
{
    static const QRegularExpression expression(QStringLiteral("^__QUELBO_EXIT_CODE__=(-?\\d+)[ \\t\\r]*$"),
                                               QRegularExpression::MultilineOption);
    return expression;
}

struct PendingRun {
    std::mutex lock;
    std::optional<QuelboEmbeddedPython::RunResult> result;
    std::optional<QFuture<QuelboEmbeddedPython::RunResult>> future;
    bool abandoned = false;
    QSemaphore finished;
};

} // namespace

QString moduleRunnerScript(const QString &module, const QStringList &arguments, const QString &projectPath,
                           bool addsProjectToImportPath)
{
    const QJsonObject request{{QStringLiteral("module"), module},
                              {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                              {QStringLiteral("projectPath"), projectPath},
                              {QStringLiteral("addsProjectToImportPath"), addsProjectToImportPath}};
    const QByteArray encoded = QJsonDocument(request).toJson(QJsonDocument::Compact).toBase64();
    return QString::fromUtf8(kModuleScriptHead) + QString::fromLatin1(encoded) + QString::fromUtf8(kModuleScriptTail);
}

ProcessOutput processOutputFromCapture(const QString &stdoutText, const QString &stderrText)
{
    ProcessOutput output;
    output.exitCode = stderrText.isEmpty() ? 0 : 1;
    QString text = stdoutText;
    // The last marker wins: module output may hold lines of the same form.
    QRegularExpressionMatch last;
    for (auto it = markerExpression().globalMatch(text); it.hasNext();)
        last = it.next();
    if (last.hasMatch()) {
        bool ok = false;
        const int code = last.captured(1).toInt(&ok);
        if (ok)
            output.exitCode = code;
        qsizetype end = last.capturedEnd(0);
        if (end < text.size() && text.at(end) == QLatin1Char('\n'))
            ++end;
        text.remove(last.capturedStart(0), end - last.capturedStart(0));
    }
    output.stdoutText = text.trimmed();
    output.stderrText = stderrText;
    return output;
}

Result<ProcessOutput> runScript(const QString &script, double timeoutSeconds)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return std::unexpected(QuelboProjectToolError{QuelboProjectToolErrorCode::embeddedRunFailed, 1,
                                                      QStringLiteral("Tool runs cannot wait on the main thread."),
                                                      {}, {}, {}});
    auto pending = std::make_shared<PendingRun>();
    // The interpreter is driven from the main thread; this thread only waits.
    QMetaObject::invokeMethod(app, [pending, script] {
        QFuture<QuelboEmbeddedPython::RunResult> future =
            QuelboEmbeddedPython::shared().runCode(script, false, std::nullopt, std::nullopt, false, {}, {});
        {
            std::lock_guard guard(pending->lock);
            if (pending->abandoned) {
                future.cancel();
                return;
            }
            pending->future = future;
        }
        QuelboFuture::then(future, [pending](const QuelboEmbeddedPython::RunResult &result) {
            {
                std::lock_guard guard(pending->lock);
                pending->result = result;
            }
            pending->finished.release();
        });
    }, Qt::QueuedConnection);

    const qint64 limitMs = qint64(timeoutSeconds * 1000.0);
    if (!pending->finished.tryAcquire(1, int(std::min<qint64>(limitMs, std::numeric_limits<int>::max())))) {
        // Only this run is interrupted (or dropped while it waits); the
        // user's program and a Helper run are not touched.
        {
            std::lock_guard guard(pending->lock);
            pending->abandoned = true;
            if (pending->future)
                pending->future->cancel();
        }
        return std::unexpected(QuelboProjectToolError{
            QuelboProjectToolErrorCode::embeddedTimedOut, 2,
            QStringLiteral("The embedded Python interpreter did not answer within ")
                + QString::number(static_cast<qint64>(timeoutSeconds)) + QStringLiteral("s."),
            {}, {}, {}});
    }
    std::lock_guard guard(pending->lock);
    if (!pending->result || !*pending->result) {
        const QString detail = pending->result ? embeddedPythonErrorMessage(pending->result->error())
                                               : QStringLiteral("The embedded run ended without a result.");
        return std::unexpected(QuelboProjectToolError{QuelboProjectToolErrorCode::embeddedRunFailed, 1, detail, {}, {}, {}});
    }
    return processOutputFromCapture((*pending->result)->stdoutText, (*pending->result)->stderrText);
}

Result<ProcessOutput> runModule(const QString &module, const QStringList &arguments, const QString &projectPath,
                                bool addsProjectToImportPath)
{
    return runScript(moduleRunnerScript(module, arguments, projectPath, addsProjectToImportPath), 60);
}

} // namespace QuelboProjectToolExecutor
