/*
 * Sends debug-session operations to the Helper as JSON bodies under v1/debug. Starting, attaching,
 * reading and closing share one request method, so they report failures with the same error case
 * and text; all but closing then turn the reply object into a typed record. The version is checked
 * only when a session starts, and the later calls name their session by sessionID. Building a
 * write body is separate and sends nothing.
 */
#include "apps/quelbo/helper_client/QuelboHelperDebugClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"

QuelboHelperDebugClient::Result<QJsonObject> QuelboHelperDebugClient::request(const QString &path,
                                                                              const QJsonObject &body) const
{
    const QuelboHelperFamilySupport::ObjectReplyTexts texts{
        QuelboExternalHelperErrorCode::debugFailed, QStringLiteral("Quelbo Helper could not complete the debug request"),
        false};
    return QuelboHelperFamilySupport::sessionRequest(client_, path, body, 3, texts);
}

QuelboHelperDebugClient::Result<QuelboHelperDebugClient::DebugSessionStart>
QuelboHelperDebugClient::startSession(const QUrl &projectFolder, const QUrl &workingDirectory,
                                      const std::optional<QString> &customInterpreterPath,
                                      const QString &bundledDebugpyPath) const
{
    // The gate comes first, so a Helper that fails it is never sent a start request and the caller
    // gets the gate's own error.
    if (auto gate = client_.requireHelperVersion(QStringLiteral("0.5.0")); !gate)
        return std::unexpected(gate.error());
    QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                     {QStringLiteral("workingDirectoryPath"), workingDirectory.path()},
                     {QStringLiteral("bundledDebugpyPath"), bundledDebugpyPath}};
    // Without a custom interpreter the key is absent from the body, not null or empty.
    if (customInterpreterPath)
        body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
    return QuelboHelperFamilySupport::recordReply<DebugSessionStart>(request(QStringLiteral("v1/debug/start"), body));
}

QuelboHelperDebugClient::Result<QuelboHelperDebugClient::DebugSessionStart>
QuelboHelperDebugClient::attachChildSession(const QString &sessionID, int port) const
{
    return QuelboHelperFamilySupport::recordReply<DebugSessionStart>(
        request(QStringLiteral("v1/debug/attach"), {{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("port"), port}}));
}

QuelboHelperDebugClient::Result<QuelboHelperDebugClient::DebugOutput>
QuelboHelperDebugClient::readOutput(const QString &sessionID, qint64 cursor, qint64 stderrCursor) const
{
    // Both cursors go out as doubles, which hold whole numbers exactly up to 2^53.
    return QuelboHelperFamilySupport::recordReply<DebugOutput>(
        request(QStringLiteral("v1/debug/read"), {{QStringLiteral("sessionID"), sessionID},
                                                  {QStringLiteral("cursor"), double(cursor)},
                                                  {QStringLiteral("stderrCursor"), double(stderrCursor)},
                                                  {QStringLiteral("waitMilliseconds"), 500}}));
}

void QuelboHelperDebugClient::closeSession(const QString &sessionID) const
{
    // A session that already ended is as good as closed.
    (void)request(QStringLiteral("v1/debug/close"), {{QStringLiteral("sessionID"), sessionID}});
}

QJsonObject QuelboHelperDebugClient::writeBody(const QString &sessionID, const QByteArray &message)
{
    // Base64 output is plain ASCII, so fromLatin1 loses nothing whatever bytes the message holds:
    // the two bytes {} become e30=.
    return {{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("message"), QString::fromLatin1(message.toBase64())}};
}
