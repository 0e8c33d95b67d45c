/*
 * Runs a project's tests or one of its files under coverage through the Helper and returns exit
 * code, output and coverage data as one result. The run's request ID is made active first, then
 * the project environment is looked up and checked for the needed packages, and only then is the
 * request sent. The same ID goes into the request body and is used at the end to tell whether the
 * run was stopped. Whatever the outcome, the ID is cleared before the result is returned.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QSet>

QuelboHelperClient::Result<QuelboHelperClient::CoverageRunResult>
QuelboHelperClient::runCoverage(const QUrl &projectFolder, const std::optional<QUrl> &currentFile,
                                        bool usePytest, const std::optional<QString> &customInterpreterPath)
{
    const QString requestID = QuelboHelperFamilySupport::newRequestID();
    setActiveRunID(requestID);
    // The work sits in a lambda so that each early return still reaches the two cleanup calls
    // after it. A return from the method itself would leave the ID registered as the active run.
    auto result = [&]() -> Result<CoverageRunResult> {
        const auto environment = projectEnvironment(projectFolder, false, customInterpreterPath);
        if (!environment)
            return std::unexpected(environment.error());
        // Names are compared in lower case, so "Coverage" counts as "coverage". A missing package
        // list is treated as empty, and the coverage check below then fails.
        QSet<QString> installed;
        for (const QString &name : environment->installedPackages.value_or(QList<QString>{}))
            installed.insert(name.toLower());
        auto installFailed = [](const char *text) {
            return std::unexpected(Error::make(QuelboExternalHelperErrorCode::installFailed, QString::fromUtf8(text)));
        };
        if (!installed.contains(QStringLiteral("coverage")))
            return installFailed("coverage.py is not installed in the project environment. Install the test tools, "
                                 "then run coverage again.");
        if (usePytest && !installed.contains(QStringLiteral("pytest")))
            return installFailed("pytest is not installed in the project environment. Install the test tools, then "
                                 "run coverage again.");
        // Without pytest a single file is what gets run, so there must be one. With pytest the
        // file is optional, but it is still checked and sent when given.
        if (!usePytest && !currentFile)
            return installFailed("Open a Python file or install pytest before running coverage.");

        QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                         {QStringLiteral("usePytest"), usePytest},
                         {QStringLiteral("requestID"), requestID}};
        if (currentFile) {
            // A sibling folder sharing the name's start, a link out of the
            // project, or the project itself, is outside.
            const auto relative = QuelboPathContainment::relativePath(currentFile->path(), projectFolder.path());
            if (!relative || relative->isEmpty())
                return std::unexpected(Error::invalidResponse());
            body.insert(QStringLiteral("currentFilePath"), *relative);
        }
        if (customInterpreterPath)
            body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);

        const auto reply = send(makeJsonRequest(QStringLiteral("v1/project/coverage"), QStringLiteral("POST"), body, 1800));
        if (!reply)
            return std::unexpected(reply.error());
        if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::versioned, reply->response.statusCode))
            return std::unexpected(*error);
        auto decoded = QuelboJson::decode<RunResponse>(reply->body);
        if (!decoded)
            return std::unexpected(Error::decodingFailed(decoded.error()));
        // The result holds a 32-bit exit code. A value such as 2147483648 is refused here, because
        // the cast below would turn it into a negative number.
        if (decoded->exitCode < std::numeric_limits<qint32>::min() || decoded->exitCode > std::numeric_limits<qint32>::max())
            return std::unexpected(Error::invalidResponse());

        // Blank streams are left out, so a run that wrote only to stderr gets no leading line
        // break. The parts that stay are joined untrimmed.
        QList<QString> parts;
        for (const QString &part : {decoded->stdoutText, decoded->stderrText}) {
            if (!part.trimmed().isEmpty())
                parts.append(part);
        }
        // A run whose tests fail is a result; the reply's "ok" is not read.
        return CoverageRunResult{qint32(decoded->exitCode),
                                 parts.join(QLatin1Char('\n')),
                                 decoded->pythonExecutable.value_or(environment->pythonExecutable),
                                 decoded->virtualEnvironment ? decoded->virtualEnvironment
                                                             : environment->virtualEnvironment,
                                 stoppedRunIDs().contains(requestID),
                                 decoded->coverageJSON};
    }();
    clearActiveRunIfEquals(requestID);
    // Must follow the lambda, which has looked the ID up among the stopped runs for its result.
    takeStoppedRun(requestID);
    return result;
}
