/*
 * Runs Python for a caller on another thread and turns the captured text into an exit code and
 * trimmed output. runModule() builds a script with moduleRunnerScript(), and runScript() posts it
 * to the main thread and blocks on a semaphore until a result or the time limit arrives. The two
 * threads share one PendingRun, held by shared pointers so that it outlives whichever side
 * finishes first. processOutputFromCapture() then reads the exit code from a marker line, since
 * the captured text is all it is given.
 */
#include "QuelboProjectToolExecutor.h"

#include "QuelboEmbeddedPython.h"
#include "QuelboPythonScripts.h"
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

// The line quelbo_module_runner.py ends with.
const QRegularExpression &markerExpression()
{
    // Multiline mode lets ^ and $ match at each line, so the marker is found wherever it stands.
    // The trailing class allows a carriage return but no newline, so the line's newline stays
    // outside the match.
    static const QRegularExpression expression(QStringLiteral("^__QUELBO_EXIT_CODE__=(-?\\d+)[ \\t\\r]*$"),
                                               QRegularExpression::MultilineOption);
    return expression;
}

// Shared by the waiting thread and the main thread. lock guards all fields except finished, a
// semaphore that is released once result is stored.
struct PendingRun {
    std::mutex lock;
    std::optional<QuelboEmbeddedPython::RunResult> result;
    std::optional<QFuture<QuelboEmbeddedPython::RunResult>> future;
    quint64 toolRunId = 0;
    bool abandoned = false;
    QSemaphore finished;
};

} // namespace

// Fails only when the runner's Python file cannot be read; the error is the message to show.
std::expected<QString, QString> moduleRunnerScript(const QString &module, const QStringList &arguments,
                                                   const QString &projectPath, bool addsProjectToImportPath)
{
    const QJsonObject request{{QStringLiteral("module"), module},
                              {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                              {QStringLiteral("projectPath"), projectPath},
                              {QStringLiteral("addsProjectToImportPath"), addsProjectToImportPath}};
    return QuelboPythonScripts::withCall({QStringLiteral("quelbo_module_runner.py")}, QStringLiteral("_quelbo_run_module"),
                                         request);
}

ProcessOutput processOutputFromCapture(const QString &stdoutText, const QString &stderrText)
{
    ProcessOutput output;
    // Used when no marker gives a code: any error text then counts as failure.
    output.exitCode = stderrText.isEmpty() ? 0 : 1;
    QString text = stdoutText;
    // The last marker wins: module output may hold lines of the same form.
    QRegularExpressionMatch last;
    for (auto it = markerExpression().globalMatch(text); it.hasNext();)
        last = it.next();
    if (last.hasMatch()) {
        bool ok = false;
        const int code = last.captured(1).toInt(&ok);
        // A number too large for int leaves the code chosen above, but the marker line is still
        // removed.
        if (ok)
            output.exitCode = code;
        // Takes the line's own newline too, so no blank line is left. For "a", the marker with 3,
        // and "b" on three lines, the code is 3 and the text becomes "a" and "b" on two lines.
        qsizetype end = last.capturedEnd(0);
        if (end < text.size() && text.at(end) == QLatin1Char('\n'))
            ++end;
        text.remove(last.capturedStart(0), end - last.capturedStart(0));
    }
    output.stdoutText = text.trimmed();
    output.stderrText = stderrText;
    return output;
}

Result<ProcessOutput> runScript(const QString &script, double timeoutSeconds, const std::optional<QString> &projectPath)
{
    // Waiting on the main thread would block the event loop that has to start the run, so the
    // semaphore could never be released.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return std::unexpected(QuelboProjectToolError{QuelboProjectToolErrorCode::embeddedRunFailed, 1,
                                                      QStringLiteral("Tool runs cannot wait on the main thread."),
                                                      {}, {}, {}});
    auto pending = std::make_shared<PendingRun>();
    // The interpreter is driven from the main thread; this thread only waits.
    QMetaObject::invokeMethod(app, [pending, script, projectPath] {
        quint64 toolRunId = 0;
        QFuture<QuelboEmbeddedPython::RunResult> future =
            QuelboEmbeddedPython::shared().runToolScript(script, projectPath, &toolRunId);
        {
            // Timeout and start can meet in either order. If the timeout came first, abandoned is
            // set and the run is cancelled here; otherwise the future and id are stored, and the
            // timeout branch finds them.
            std::lock_guard guard(pending->lock);
            if (pending->abandoned) {
                future.cancel();
                QuelboEmbeddedPython::shared().stopToolScript(toolRunId);
                return;
            }
            pending->future = future;
            pending->toolRunId = toolRunId;
        }
        QuelboFuture::then(future, [pending](const QuelboEmbeddedPython::RunResult &result) {
            {
                // Stored before the semaphore is released, so the waiting thread finds it when it
                // wakes.
                std::lock_guard guard(pending->lock);
                pending->result = result;
            }
            pending->finished.release();
        });
    }, Qt::QueuedConnection);

    // 60 seconds become 60000 ms; the value is capped below because tryAcquire() takes an int.
    const qint64 limitMs = qint64(timeoutSeconds * 1000.0);
    if (!pending->finished.tryAcquire(1, int(std::min<qint64>(limitMs, std::numeric_limits<int>::max())))) {
        // Only this run is interrupted (or dropped while it waits); the
        // user's program and a Helper run are not touched.
        {
            std::lock_guard guard(pending->lock);
            pending->abandoned = true;
            if (pending->future)
                pending->future->cancel();
            // Only this run: a tool worker's run is stopped there.
            if (const quint64 id = pending->toolRunId; id != 0)
                QMetaObject::invokeMethod(app, [id] { QuelboEmbeddedPython::shared().stopToolScript(id); }, Qt::QueuedConnection);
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
    const auto script = moduleRunnerScript(module, arguments, projectPath, addsProjectToImportPath);
    if (!script)
        return std::unexpected(
            QuelboProjectToolError{QuelboProjectToolErrorCode::embeddedRunFailed, 1, script.error(), {}, {}, {}});
    return runScript(*script, 60, projectPath);
}

} // namespace QuelboProjectToolExecutor
