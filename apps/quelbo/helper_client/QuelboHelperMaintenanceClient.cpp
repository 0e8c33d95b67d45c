/*
 * Sends the Helper's upkeep commands and reads its release feed. The commands run synchronously:
 * postCommand builds and sends the request, and judgeCommand turns the reply into a typed result
 * or an error worded by the texts each command supplies. The technical status has its own path
 * with the diagnostic policy and one optional retry. The release feed is asynchronous and bypasses
 * the Helper: latestRelease fetches it on the application's thread and offers a release only if
 * isAcceptableRelease passes it.
 */
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"

#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboHttpClient.h"
#include "libs/utilities/QuelboJson.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPromise>

#include <chrono>
#include <thread>

#ifndef QUELBO_HELPER_RELEASE_HOST
// Can be set at build time. The feed address uses it, and isAcceptableRelease then expects
// downloads from the feed's host.
#define QUELBO_HELPER_RELEASE_HOST "storage.googleapis.com"
#endif

namespace {

const QString releaseFolder = QStringLiteral("/quelbo-helper-releases/releases/");

bool isLoopbackHost(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSha256Text(const QString &text)
{
    // SHA-256 is 256 bits, 4 to a hex digit, hence 64 characters.
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                         || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return false;
    }
    return true;
}

// Success needs both the status the command expects and a decoded body with ok set; Reply must
// therefore have an ok member. Any other status is worded by the command policy from the body and
// the texts.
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
    return std::unexpected(*quelboHelperStatusError(QuelboHelperReplyPolicy::command, status, reply->body, texts));
}

// POSTs a maintenance command, with the JSON body when there is one, and
// judges the reply.
template <typename Reply>
QuelboHelperClient::Result<Reply> postCommand(const QuelboHelperClient &client, const QString &path,
                                              const QuelboHelperFamilyTexts &texts,
                                              const std::optional<QJsonObject> &body = std::nullopt)
{
    const QString post = QStringLiteral("POST");
    return judgeCommand<Reply>(
        client.send(body ? client.makeJsonRequest(path, post, *body, 3) : client.makeRequest(path, post, 3)), texts);
}

} // namespace

QuelboHelperMaintenanceClient::Result<QuelboHelperMaintenanceClient::HelperTechnicalStatus>
QuelboHelperMaintenanceClient::technicalStatus() const
{
    const auto reply = client_.send(client_.makeRequest(QStringLiteral("v1/helper/technical-status"), QString(), 3));
    if (!reply)
        return std::unexpected(reply.error());
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::diagnostic, reply->response.statusCode))
        return std::unexpected(*error);
    auto decoded = QuelboJson::decode<HelperTechnicalStatus>(reply->body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    return *decoded;
}

QuelboHelperMaintenanceClient::Result<QuelboHelperMaintenanceClient::HelperTechnicalStatus>
QuelboHelperMaintenanceClient::technicalStatusWithRetry() const
{
    // Tries again once, and only after an error that counts as transient. The pause blocks the
    // calling thread for 250 ms, and the second outcome is returned whatever it is.
    auto first = technicalStatus();
    if (first || !isTransientHelperError(first.error()))
        return first;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return technicalStatus();
}

QuelboHelperMaintenanceClient::Result<QuelboHelperMaintenanceClient::HelperUninstallResponse>
QuelboHelperMaintenanceClient::uninstallHelper() const
{
    // The last value in the texts is the status that counts as accepted: 202 for uninstall and
    // restart, 200 for the MCP switch.
    auto reply = postCommand<HelperUninstallResponse>(
        client_, QStringLiteral("v1/helper/uninstall"),
        {QuelboExternalHelperErrorCode::uninstallFailed,
         QStringLiteral("Update Quelbo Helper before uninstalling it from the app."),
         QStringLiteral("Quelbo Helper could not start its uninstaller."), 202});
    // It stops before its folder is gone: the ending is no reason to start it again.
    if (reply)
        client_.transport().holdStarts();
    return reply;
}

QuelboHelperMaintenanceClient::Result<QuelboHelperMaintenanceClient::HelperRestartResponse>
QuelboHelperMaintenanceClient::restartHelper() const
{
    return postCommand<HelperRestartResponse>(
        client_, QStringLiteral("v1/helper/restart"),
        {QuelboExternalHelperErrorCode::restartFailed,
         QStringLiteral("Update Quelbo Helper before restarting it from the app."),
         QStringLiteral("Quelbo Helper could not restart."), 202});
}

QuelboHelperMaintenanceClient::Result<QuelboHelperMaintenanceClient::MCPControlResponse>
QuelboHelperMaintenanceClient::setMCPEnabled(bool enabled) const
{
    return postCommand<MCPControlResponse>(
        client_, QStringLiteral("v1/mcp/enabled"),
        {QuelboExternalHelperErrorCode::mcpFailed,
         QStringLiteral("Update to Quelbo Helper 0.3.3 or later to manage MCP independently."),
         QStringLiteral("Quelbo Helper could not change the MCP setting."), 200},
        MCPEnabledPayload{enabled}.toJson());
}

QUrl QuelboHelperMaintenanceClient::stableReleaseFeedURL()
{
    static const QUrl url = [] {
        QUrl u;
        u.setScheme(QStringLiteral("https"));
        u.setHost(QStringLiteral(QUELBO_HELPER_RELEASE_HOST));
        u.setPath(QStringLiteral("/quelbo-helper-releases/channels/stable.json"));
        return u;
    }();
    return url;
}

bool QuelboHelperMaintenanceClient::isAcceptableRelease(const HelperRelease &release, const QUrl &feedURL)
{
    const QUrl &download = release.downloadURL;
    // A path that climbs out of the release folder ("releases/../x") does not count as inside it.
    const bool staysInFolder = download.adjusted(QUrl::NormalizePathSegments).path() == download.path();
    // The download must be https on the feed's own host, even when the feed itself came over http
    // from loopback. An empty file or another schema version is refused.
    return release.schemaVersion == 1 && isSha256Text(release.sha256) && release.channel == QLatin1String("stable")
           && release.size > 0 && download.scheme() == QLatin1String("https") && !download.host().isEmpty()
           && download.host() == feedURL.host() && download.path().startsWith(releaseFolder) && staysInFolder;
}

QFuture<std::optional<QuelboHelperMaintenanceClient::HelperRelease>>
QuelboHelperMaintenanceClient::latestRelease(const QUrl &feedURL)
{
    // Shared because QPromise can only be moved, while finish is copied into the lambdas below.
    auto promise = std::make_shared<QPromise<std::optional<HelperRelease>>>();
    QFuture<std::optional<HelperRelease>> future = promise->future();
    promise->start();
    // Every route must end here, or the caller's future never finishes.
    auto finish = [promise](std::optional<HelperRelease> release) {
        promise->addResult(std::move(release));
        promise->finish();
    };

    // The feed is only read over https; plain http only from this machine.
    const bool secure = feedURL.scheme() == QLatin1String("https")
                        || (feedURL.scheme() == QLatin1String("http") && isLoopbackHost(feedURL.host()));
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application there is no thread to send from, so this reads as no release.
    if (!secure || !application) {
        finish(std::nullopt);
        return future;
    }

    // The HTTP client answers through the application thread's event loop.
    QMetaObject::invokeMethod(application, [feedURL, finish] {
        // Runs at once when the caller is already on the application's thread and is queued there
        // otherwise, so the caller must not block that thread while it waits for the future.
        QuelboHttpRequest request;
        request.url = feedURL;
        request.timeoutMs = 3000;
        request.followSameOriginRedirects = true;
        QuelboFuture::then(QuelboHttpClient::send(request), [feedURL, finish](const QuelboHttpClient::Result &answer) {
            // Stays empty on a failed request, a status other than 200, a body that does not
            // decode or a refused release; the caller cannot tell these apart.
            std::optional<HelperRelease> accepted;
            if (answer && answer->status == 200) {
                auto release = QuelboJson::decode<HelperRelease>(answer->body);
                if (release && isAcceptableRelease(*release, feedURL))
                    accepted = std::move(*release);
            }
            finish(std::move(accepted));
        });
    });
    return future;
}
