#include "apps/quelbo/helper_client/QuelboHelperDebugClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"

QuelboHelperDebugClient::Result<QJsonObject> QuelboHelperDebugClient::request(const QString &path,
                                                                              const QJsonObject &body) const
{
    const QuelboHelperFamilySupport::ObjectReplyTexts texts{
        QuelboExternalHelperErrorCode::debugFailed, QStringLiteral("Quelbo Helper could not complete the debug request"),
        false};
    auto reply = QuelboHelperFamilySupport::objectRequest(client_, path, body, 3, texts);
    if (!reply && !reply.error().isHelperError())
        return std::unexpected(Error::unavailable());
    return reply;
}

QuelboHelperDebugClient::Result<QuelboHelperDebugClient::DebugSessionStart>
QuelboHelperDebugClient::startSession(const QUrl &projectFolder, const QUrl &workingDirectory,
                                      const std::optional<QString> &customInterpreterPath,
                                      const QString &bundledDebugpyPath) const
{
    if (auto gate = client_.requireHelperVersion(QStringLiteral("0.5.0")); !gate)
        return std::unexpected(gate.error());
    QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                     {QStringLiteral("workingDirectoryPath"), workingDirectory.path()},
                     {QStringLiteral("bundledDebugpyPath"), bundledDebugpyPath}};
    if (customInterpreterPath)
        body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
    auto reply = request(QStringLiteral("v1/debug/start"), body);
    if (!reply)
        return std::unexpected(reply.error());
    auto started = DebugSessionStart::fromJson(*reply);
    if (!started)
        return std::unexpected(Error::invalidResponse());
    return *started;
}

QuelboHelperDebugClient::Result<QuelboHelperDebugClient::DebugOutput>
QuelboHelperDebugClient::readOutput(const QString &sessionID, qint64 cursor, qint64 stderrCursor) const
{
    auto reply = request(QStringLiteral("v1/debug/read"), {{QStringLiteral("sessionID"), sessionID},
                                                           {QStringLiteral("cursor"), double(cursor)},
                                                           {QStringLiteral("stderrCursor"), double(stderrCursor)},
                                                           {QStringLiteral("waitMilliseconds"), 500}});
    if (!reply)
        return std::unexpected(reply.error());
    auto output = DebugOutput::fromJson(*reply);
    if (!output)
        return std::unexpected(Error::invalidResponse());
    return *output;
}

void QuelboHelperDebugClient::closeSession(const QString &sessionID) const
{
    // A session that already ended is as good as closed.
    (void)request(QStringLiteral("v1/debug/close"), {{QStringLiteral("sessionID"), sessionID}});
}

QJsonObject QuelboHelperDebugClient::writeBody(const QString &sessionID, const QByteArray &message)
{
    return {{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("message"), QString::fromLatin1(message.toBase64())}};
}
