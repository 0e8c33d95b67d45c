#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"


namespace {

using Code = QuelboExternalHelperErrorCode;

constexpr double terminalTimeout = 3;

} // namespace

QuelboHelperTerminalClient::Result<QJsonObject> QuelboHelperTerminalClient::request(const QString &path,
                                                                                    const QJsonObject &body) const
{
    const QuelboHelperFamilySupport::ObjectReplyTexts texts{
        QuelboExternalHelperErrorCode::terminalFailed,
        QStringLiteral("Quelbo Helper could not complete the terminal request"), false};
    return QuelboHelperFamilySupport::sessionRequest(client_, path, body, terminalTimeout, texts);
}

QuelboHelperTerminalClient::Result<QuelboHelperTerminalClient::TerminalSession>
QuelboHelperTerminalClient::start(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory,
                                  int columns, int rows, bool loginShell) const
{
    QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                     {QStringLiteral("columns"), columns},
                     {QStringLiteral("rows"), rows},
                     {QStringLiteral("loginShell"), loginShell}};
    if (workingDirectory)
        body.insert(QStringLiteral("workingDirectoryPath"), workingDirectory->path());
    return QuelboHelperFamilySupport::recordReply<TerminalSession>(request(QStringLiteral("v1/terminal/start"), body));
}

QuelboHelperTerminalClient::Result<QuelboHelperTerminalClient::TerminalOutput>
QuelboHelperTerminalClient::read(const QString &sessionID, qint64 cursor) const
{
    return QuelboHelperFamilySupport::recordReply<TerminalOutput>(
        request(QStringLiteral("v1/terminal/read"), {{QStringLiteral("sessionID"), sessionID},
                                                     {QStringLiteral("cursor"), double(cursor)},
                                                     {QStringLiteral("waitMilliseconds"), 500}}));
}

QuelboHelperTerminalClient::Result<void> QuelboHelperTerminalClient::resize(const QString &sessionID, int columns,
                                                                            int rows) const
{
    auto reply = request(QStringLiteral("v1/terminal/resize"), {{QStringLiteral("sessionID"), sessionID},
                                                                {QStringLiteral("columns"), columns},
                                                                {QStringLiteral("rows"), rows}});
    if (!reply)
        return std::unexpected(reply.error());
    return {};
}

QuelboHelperTerminalClient::Result<void> QuelboHelperTerminalClient::interrupt(const QString &sessionID) const
{
    auto reply = request(QStringLiteral("v1/terminal/signal"),
                         {{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("signal"), QStringLiteral("interrupt")}});
    if (!reply)
        return std::unexpected(reply.error());
    return {};
}

void QuelboHelperTerminalClient::close(const QString &sessionID) const
{
    // A session the Helper no longer knows is as good as closed.
    (void)request(QStringLiteral("v1/terminal/close"), {{QStringLiteral("sessionID"), sessionID}});
}

QJsonObject QuelboHelperTerminalClient::writeBody(const QString &sessionID, const QString &input)
{
    return {{QStringLiteral("sessionID"), sessionID},
            {QStringLiteral("input"), QString::fromLatin1(input.toUtf8().toBase64())}};
}
