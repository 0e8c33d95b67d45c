/*
 * Sends the commands that uninstall or restart the Helper or turn its MCP setting on or off. Each
 * method pairs its request with a set of texts: the error code, two messages and the one status
 * that counts as success. judgeCommand then turns the reply into the typed answer or an error.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/utilities/QuelboJson.h"

namespace {

// Reply must be decodable by QuelboJson and have an "ok" member. A transport error is passed on
// unchanged, and success needs both the accepted status and "ok" true.
template <typename Reply>
QuelboHelperClient::Result<Reply> judgeCommand(const QuelboHelperTransportResult &reply,
                                                       const QuelboHelperFamilyTexts &texts)
{
    if (!reply)
        return std::unexpected(reply.error());
    const qint64 status = reply->response.statusCode;
    if (status == texts.acceptedStatus) {
        auto decoded = QuelboJson::decode<Reply>(reply->body);
        if (decoded && decoded->ok)
            return *decoded;
        // A reply that does not decode or says "ok" false is read as an error body.
        return std::unexpected(quelboHelperCommandError(reply->body, texts));
    }
    // The optional is dereferenced directly, so the command policy has to yield an error for each
    // status that gets here, meaning any but texts.acceptedStatus.
    return std::unexpected(*quelboHelperStatusError(QuelboHelperReplyPolicy::command, status, reply->body, texts));
}

} // namespace

QuelboHelperClient::Result<QuelboHelperClient::HelperUninstallResponse>
QuelboHelperClient::uninstallHelper() const
{
    // 202 is HTTP's "Accepted": the command was taken on but need not be finished, so success here
    // does not mean the Helper is already gone.
    const QuelboHelperFamilyTexts texts{QuelboExternalHelperErrorCode::uninstallFailed,
                                        QStringLiteral("Update Quelbo Helper before uninstalling it from the app."),
                                        QStringLiteral("Quelbo Helper could not start its uninstaller."), 202};
    return judgeCommand<HelperUninstallResponse>(
        send(makeRequest(QStringLiteral("v1/helper/uninstall"), QStringLiteral("POST"), 3)), texts);
}

QuelboHelperClient::Result<QuelboHelperClient::HelperRestartResponse>
QuelboHelperClient::restartHelper() const
{
    const QuelboHelperFamilyTexts texts{QuelboExternalHelperErrorCode::restartFailed,
                                        QStringLiteral("Update Quelbo Helper before restarting it from the app."),
                                        QStringLiteral("Quelbo Helper could not restart."), 202};
    return judgeCommand<HelperRestartResponse>(
        send(makeRequest(QStringLiteral("v1/helper/restart"), QStringLiteral("POST"), 3)), texts);
}

QuelboHelperClient::Result<QuelboHelperClient::MCPControlResponse>
QuelboHelperClient::setMCPEnabled(bool enabled) const
{
    // This command is answered with 200, unlike the two above. With 202 in its place a normal
    // reply would be judged as an error.
    const QuelboHelperFamilyTexts texts{
        QuelboExternalHelperErrorCode::mcpFailed,
        QStringLiteral("Update to Quelbo Helper 0.3.3 or later to manage MCP independently."),
        QStringLiteral("Quelbo Helper could not change the MCP setting."), 200};
    const MCPEnabledPayload payload{enabled};
    return judgeCommand<MCPControlResponse>(
        send(makeJsonRequest(QStringLiteral("v1/mcp/enabled"), QStringLiteral("POST"), payload.toJson(), 3)), texts);
}
