#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"

namespace {

constexpr double terminalTimeout = 3;

} // namespace

QuelboHelperClient::Result<QJsonObject> QuelboHelperClient::terminalRequest(const QString &path,
                                                                                            const QJsonObject &body) const
{
    const QuelboHelperFamilySupport::ObjectReplyTexts texts{
        QuelboExternalHelperErrorCode::terminalFailed,
        QStringLiteral("Quelbo Helper could not complete the terminal request"), false};
    auto reply = QuelboHelperFamilySupport::objectRequest(*this, path, body, terminalTimeout, texts);
    // A terminal that cannot be reached in time, or that answers nonsense,
    // is a Helper that is not there.
    if (!reply && !reply.error().isHelperError())
        return std::unexpected(Error::unavailable());
    return reply;
}

QuelboHelperClient::Result<QuelboHelperClient::TerminalSession>
QuelboHelperClient::startTerminal(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory,
                                          int columns, int rows, bool loginShell) const
{
    return startTerminalSession(projectFolder, workingDirectory, columns, rows, loginShell, false);
}

QuelboHelperClient::Result<QuelboHelperClient::TerminalSession>
QuelboHelperClient::startTerminalSession(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory,
                                                 int columns, int rows, bool loginShell, bool commandShell) const
{
    QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                     {QStringLiteral("columns"), columns},
                     {QStringLiteral("rows"), rows},
                     {QStringLiteral("loginShell"), loginShell}};
    if (workingDirectory)
        body.insert(QStringLiteral("workingDirectoryPath"), workingDirectory->path());
    if (commandShell)
        body.insert(QStringLiteral("commandShell"), true);
    auto reply = terminalRequest(QStringLiteral("v1/terminal/start"), body);
    if (!reply)
        return std::unexpected(reply.error());
    auto session = TerminalSession::fromJson(*reply);
    if (!session)
        return std::unexpected(Error::invalidResponse());
    return *session;
}

QuelboHelperClient::Result<QuelboHelperClient::TerminalOutput>
QuelboHelperClient::readTerminal(const QString &sessionID, qint64 cursor) const
{
    auto reply = terminalRequest(QStringLiteral("v1/terminal/read"), {{QStringLiteral("sessionID"), sessionID},
                                                                      {QStringLiteral("cursor"), double(cursor)},
                                                                      {QStringLiteral("waitMilliseconds"), 500}});
    if (!reply)
        return std::unexpected(reply.error());
    auto output = TerminalOutput::fromJson(*reply);
    if (!output)
        return std::unexpected(Error::invalidResponse());
    return *output;
}

QuelboHelperClient::Result<void> QuelboHelperClient::resizeTerminal(const QString &sessionID,
                                                                                    int columns, int rows) const
{
    auto reply = terminalRequest(QStringLiteral("v1/terminal/resize"), {{QStringLiteral("sessionID"), sessionID},
                                                                        {QStringLiteral("columns"), columns},
                                                                        {QStringLiteral("rows"), rows}});
    if (!reply)
        return std::unexpected(reply.error());
    return {};
}

QuelboHelperClient::Result<void> QuelboHelperClient::interruptTerminal(const QString &sessionID) const
{
    auto reply = terminalRequest(QStringLiteral("v1/terminal/signal"),
                                 {{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("signal"), QStringLiteral("interrupt")}});
    if (!reply)
        return std::unexpected(reply.error());
    return {};
}

void QuelboHelperClient::closeTerminal(const QString &sessionID) const
{
    // A session the Helper no longer knows is as good as closed.
    (void)terminalRequest(QStringLiteral("v1/terminal/close"), {{QStringLiteral("sessionID"), sessionID}});
}

QJsonObject QuelboHelperClient::terminalWriteBody(const QString &sessionID, const QString &input)
{
    return {{QStringLiteral("sessionID"), sessionID},
            {QStringLiteral("input"), QString::fromLatin1(input.toUtf8().toBase64())}};
}
