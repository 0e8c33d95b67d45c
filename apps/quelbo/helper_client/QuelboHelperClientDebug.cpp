/*
 * Starts, reads and closes debug sessions and builds the body of a debug message. The session
 * calls go through debugRequest, which gives them the same short limit and the same error code and
 * text. Starting a session checks the Helper's version first; reading and closing rely on the
 * session ID they are given.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"

QuelboHelperClient::Result<QJsonObject> QuelboHelperClient::debugRequest(const QString &path,
                                                                                         const QJsonObject &body) const
{
    const QuelboHelperFamilySupport::ObjectReplyTexts texts{
        QuelboExternalHelperErrorCode::debugFailed, QStringLiteral("Quelbo Helper could not complete the debug request"),
        false};
    auto reply = QuelboHelperFamilySupport::objectRequest(*this, path, body, 3, texts);
    // An error that is not one of the client's own is reported as unavailable, so callers see one
    // kind of error for an unreachable Helper.
    if (!reply && !reply.error().isHelperError())
        return std::unexpected(Error::unavailable());
    return reply;
}

QuelboHelperClient::Result<QuelboHelperClient::DebugSessionStart>
QuelboHelperClient::startDebugSession(const QUrl &projectFolder, const QUrl &workingDirectory,
                                              const std::optional<QString> &customInterpreterPath,
                                              const QString &bundledDebugpyPath) const
{
    // Checked before anything is sent, so a Helper that fails the check gets no start request.
    if (auto gate = requireHelperVersion(QStringLiteral("0.5.0")); !gate)
        return std::unexpected(gate.error());
    QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                     {QStringLiteral("workingDirectoryPath"), workingDirectory.path()},
                     {QStringLiteral("bundledDebugpyPath"), bundledDebugpyPath}};
    // The key is left out when there is no custom interpreter, not sent as null.
    if (customInterpreterPath)
        body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
    auto reply = debugRequest(QStringLiteral("v1/debug/start"), body);
    if (!reply)
        return std::unexpected(reply.error());
    auto started = DebugSessionStart::fromJson(*reply);
    if (!started)
        return std::unexpected(Error::invalidResponse());
    return *started;
}

QuelboHelperClient::Result<QuelboHelperClient::DebugOutput>
QuelboHelperClient::readDebugOutput(const QString &sessionID, qint64 cursor, qint64 stderrCursor) const
{
    // The wait asked of the Helper, 500 milliseconds, has to stay well below the limit
    // debugRequest sets, or a quiet session would end in an error. The cursors travel as doubles,
    // which hold whole numbers exactly up to 2^53.
    auto reply = debugRequest(QStringLiteral("v1/debug/read"), {{QStringLiteral("sessionID"), sessionID},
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

void QuelboHelperClient::closeDebugSession(const QString &sessionID) const
{
    // A session that already ended is as good as closed.
    (void)debugRequest(QStringLiteral("v1/debug/close"), {{QStringLiteral("sessionID"), sessionID}});
}

QJsonObject QuelboHelperClient::debugWriteBody(const QString &sessionID, const QByteArray &message)
{
    // A JSON string cannot carry arbitrary bytes, so the message goes as Base64: the bytes "abc"
    // become "YWJj". Base64 is plain ASCII, so fromLatin1 loses nothing.
    return {{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("message"), QString::fromLatin1(message.toBase64())}};
}
