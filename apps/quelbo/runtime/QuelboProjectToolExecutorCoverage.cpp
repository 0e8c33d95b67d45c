/*
 * Measures test or script coverage for a project on the application's thread pool. A usable Helper
 * does the whole job; otherwise the bundled coverage module is run three times in the project
 * folder, to collect data, to print the text report and to produce JSON. The order matters,
 * because both reports read the data that the first run leaves behind. Their outputs are then
 * merged into one CoverageRunResult.
 */
#include "QuelboProjectToolExecutor.h"

#include "QuelboToolchain.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace QuelboProjectToolExecutor {

// Passed to the run and to both reports alike, so that the text and the JSON leave out the same
// files.
const QString coverageOmitOption = QStringLiteral(
    "--omit=*/.venv/*,*/venv/*,*/.env/*,*/env/*,*/.quelbo-packages/*,*/.quelbo-run/*,*/site-packages/*,"
    "*/dist-packages/*,*/build/*,*/dist/*");

namespace {

Result<CoverageRunResult> runCoverageNow(QuelboHelperClient &helper, const QString &projectPath, const std::optional<QString> &currentFilePath,
                                         bool usePytest, const std::optional<QString> &customInterpreterPath,
                                         const std::optional<QString> &requestID)
{
    if (helperIsUsable(helper)) {
        const std::optional<QUrl> currentFile =
            currentFilePath ? std::optional<QUrl>(QUrl::fromLocalFile(*currentFilePath)) : std::nullopt;
        auto result = helper.runs().runCoverage(QUrl::fromLocalFile(projectPath), currentFile, usePytest,
                                                 customInterpreterPath, requestID);
        // Once the Helper is usable its answer is final: an error is returned and not retried with
        // the bundled module, unlike in transformWithRuff.
        if (!result)
            return std::unexpected(QuelboProjectToolError::helper(result.error()));
        return *result;
    }
    if (!QuelboToolchain::isAvailable(QuelboToolchainCapability::coverage))
        return std::unexpected(unavailableError(QuelboToolchainCapability::coverage));
    // The bundled run uses the embedded interpreter and cannot honour a chosen one, so it reports
    // the Helper as unavailable instead of measuring with another Python.
    if (customInterpreterPath)
        return std::unexpected(QuelboProjectToolError::helper(QuelboExternalHelperError::unavailable()));

    QStringList target;
    // Pytest wins over the current file; the file is used only without pytest, and having neither
    // is an error.
    if (usePytest)
        target = {QStringLiteral("-m"), QStringLiteral("pytest")};
    else if (currentFilePath)
        target = {*currentFilePath};
    else
        return std::unexpected(QuelboProjectToolError::helper(QuelboExternalHelperError::make(
            QuelboExternalHelperErrorCode::installFailed, QStringLiteral("Open a Python file before running coverage."))));

    const QString module = QStringLiteral("coverage");
    auto run = runModule(module, QStringList{QStringLiteral("run"), QStringLiteral("--source=."), coverageOmitOption} + target,
                         projectPath, true);
    // Only a failure to run the module stops here. A nonzero exit code, as from failing tests,
    // still goes on to the reports.
    if (!run)
        return std::unexpected(run.error());
    auto report = runModule(module, {QStringLiteral("report"), QStringLiteral("-m"), coverageOmitOption}, projectPath, true);
    if (!report)
        return std::unexpected(report.error());
    // The JSON report is a bonus: its failure only leaves it out.
    auto json = runModule(module, {QStringLiteral("json"), QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-"),
                                   coverageOmitOption},
                          projectPath, true);

    CoverageRunResult result;
    // The report's failure takes precedence: run 1 and report 0 give 1, while run 1 and report 2
    // give 2.
    result.exitCode = report->exitCode != 0 ? report->exitCode : run->exitCode;
    QStringList parts;
    for (const QString &text : {run->stdoutText, run->stderrText, report->stdoutText, report->stderrText})
        if (!text.isEmpty())
            parts.append(text);
    result.output = parts.join(QLatin1Char('\n'));
    result.pythonExecutable = QStringLiteral("Bundled Python 3.11");
    result.virtualEnvironment = std::nullopt;
    result.wasStopped = false;
    if (json && json->exitCode == 0)
        result.coverageJSON = json->stdoutText;
    return result;
}

} // namespace

QFuture<Result<CoverageRunResult>> runCoverage(QuelboHelperClient &helper, const QString &projectPath,
                                               const std::optional<QString> &currentFilePath, bool usePytest,
                                               const std::optional<QString> &customInterpreterPath,
                                               const std::optional<QString> &requestID)
{
    // A pointer is captured so that the client is not copied; it must stay alive until the future
    // finishes.
    QuelboHelperClient *client = &helper;
    return QtConcurrent::run(QuelboApplicationThreadPool::current(), [=] {
        return runCoverageNow(*client, projectPath, currentFilePath, usePytest, customInterpreterPath, requestID);
    });
}

} // namespace QuelboProjectToolExecutor
