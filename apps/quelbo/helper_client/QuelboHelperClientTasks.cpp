#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "libs/utilities/QuelboJson.h"

QuelboHelperClient::Result<QuelboHelperClient::ProjectTaskResult>
QuelboHelperClient::runProjectTask(const QString &task, const QUrl &projectFolder,
                                           const QList<QString> &arguments, bool tracked,
                                           const std::optional<QString> &customInterpreterPath)
{
    const QString requestID = QuelboHelperFamilySupport::newRequestID();
    if (tracked)
        setActiveRunID(requestID);
    auto result = [&]() -> Result<ProjectTaskResult> {
        QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                         {QStringLiteral("task"), task},
                         {QStringLiteral("arguments"), QuelboJson::toValue(arguments)},
                         {QStringLiteral("requestID"), requestID}};
        if (customInterpreterPath)
            body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
        const auto reply = send(makeJsonRequest(QStringLiteral("v1/project/task"), QStringLiteral("POST"), body, 1800));
        if (!reply)
            return std::unexpected(reply.error());
        if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::strict, reply->response.statusCode))
            return std::unexpected(*error);
        auto decoded = QuelboJson::decode<RunResponse>(reply->body);
        if (!decoded)
            return std::unexpected(Error::decodingFailed(decoded.error()));
        // A task that failed in the Helper is still a result.
        return ProjectTaskResult{decoded->ok,
                                 decoded->exitCode,
                                 decoded->stdoutText,
                                 decoded->stderrText,
                                 decoded->pythonExecutable,
                                 decoded->virtualEnvironment,
                                 tracked && takeStoppedRun(requestID)};
    }();
    if (tracked)
        clearActiveRunIfEquals(requestID);
    return result;
}
