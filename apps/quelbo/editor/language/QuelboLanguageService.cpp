/*
 * Carries an editor's language request to the Helper or to the language server and brings both
 * kinds of reply into one Result, with failures turned into readable text. The two fetch methods
 * return futures and do not call each other: choosing a source, checking refusal beforehand and
 * trying the toolchain after a poor Helper reply are left to the caller, with
 * needsToolchainFallback as the test. The project snapshot is gathered in two stages, Helper
 * answers on a worker and then the store on the context's thread.
 */
#include "QuelboLanguageService.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperLanguageClient.h"
#include "apps/quelbo/helper_client/QuelboHelperLanguageRequests.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"
#include "libs/utilities/QuelboFuture.h"

#include <QJsonDocument>
#include <QPointer>

// URLs become local paths here. useHelper is not copied, as it is no part of the request body.
QuelboHelperWire::LanguageFeatureRequest QuelboLanguageService::Request::helperRequest() const
{
    QuelboHelperWire::LanguageFeatureRequest wire;
    wire.projectPath = projectURL.toLocalFile();
    wire.filePath = fileURL.toLocalFile();
    wire.content = content;
    wire.line = line;
    wire.column = column;
    wire.feature = feature;
    wire.newName = newName;
    wire.customInterpreterPath = customInterpreterPath;
    return wire;
}

QFuture<QuelboLanguageService::Result> QuelboLanguageService::fetchHelper(const Request &request)
{
    if (!client_)
        return QtFuture::makeReadyFuture<Result>(std::unexpected(QuelboExternalHelperError::unavailable().errorDescription()));
    QuelboHelperClient &client = *client_;
    // While it waits, the window asks the Helper how its checker is doing.
    auto pending = std::make_shared<QuelboHelperLanguageRequests::Pending>(request.projectURL.toLocalFile());
    // The continuation holds only the shared pending record, which therefore lives until the reply
    // is handled; it uses neither the service nor the request.
    return QuelboFuture::then(
        client.transport().dataAsync(client.language().featureRequest(request.helperRequest())),
        [pending](const QuelboHelperTransportResult &reply) -> Result {
            if (reply && reply->response.statusCode == 200)
                pending->answered();
            // Only a reply that arrived with another status stops here, 503 for example giving a
            // message with that number. A transport failure has no status and passes on to
            // featureResult, which supplies its error.
            if (reply && reply->response.statusCode != 200)
                return std::unexpected(QStringLiteral("Quelbo Helper answered with status %1.").arg(reply->response.statusCode));
            auto decoded = QuelboHelperLanguageClient::featureResult(reply);
            if (!decoded)
                return std::unexpected(decoded.error().errorDescription());
            return *decoded;
        });
}

// A reply can fail at three points, each with its own description: the server call, the decoding
// of its output, and the conversion to the wire record, whose error carries the server's stderr.
QFuture<QuelboLanguageService::Result> QuelboLanguageService::fetchToolchain(const Request &request)
{
    const int line = int(request.line);
    const int column = int(request.column);
    return QuelboFuture::then(
        QuelboLanguageServerClient::featureRequest(request.projectURL.toLocalFile(),
                                                          request.fileURL.toLocalFile(), request.content, line, column,
                                                          request.feature, request.newName),
        [](const QuelboLanguageServerClient::Result<QuelboLanguageServerClient::Reply> &reply)
            -> Result {
            if (!reply)
                return std::unexpected(reply.error().errorDescription());
            const auto object = QuelboLanguageServerClient::decodeFeatureReply(*reply);
            if (!object)
                return std::unexpected(object.error().errorDescription());
            auto decoded = QuelboHelperWire::LanguageFeatureResult::fromJson(*object);
            if (!decoded)
                return std::unexpected(
                    QuelboLanguageServerError::invalidResponse(reply->stderrText).errorDescription());
            return *decoded;
        });
}

QFuture<std::optional<QuelboProjectSnapshot>> QuelboLanguageService::projectSnapshot(QuelboProjectStore &store,
                                                                                     const std::optional<QUrl> &projectRoot,
                                                                                     QObject *context)
{
    using Status = std::optional<QuelboHelperClient::HelperStatus>;
    using Environment = std::optional<QuelboHelperEnvironmentClient::ProjectEnvironment>;
    QuelboHelperClient *helper = client_;
    // Read before the work is handed over, so that the worker gets a copy and never touches the
    // store.
    const std::optional<QString> custom = store.validatedCustomInterpreterPath();
    // The Helper's answers block: ask on the client's workers.
    const auto asked = !helper ? QtFuture::makeReadyFuture(std::pair{Status(), Environment()}) : helper->async([helper, projectRoot, custom] {
        const Status status = helper->status();
        Environment environment;
        if (projectRoot) {
            // A failed reply leaves the environment empty, and the snapshot is still built with
            // the status.
            if (auto reply = helper->environment().projectEnvironment(*projectRoot, false, custom))
                environment = *reply;
        }
        return std::pair{status, environment};
    });
    // The store may be destroyed while the Helper answers, so the continuation holds a guarded
    // pointer and checks it before use. Running on the context's thread keeps the store away from
    // the workers.
    const QPointer<QuelboProjectStore> storeRef(&store);
    return QuelboFuture::then(asked, context, [storeRef](const std::pair<Status, Environment> &answers) {
        if (!storeRef)
            return std::optional<QuelboProjectSnapshot>();
        return std::optional(storeRef->snapshot(answers.first, answers.second, QuelboEmbeddedPython::projectStoreRuntime()));
    });
}

// Looks at the content alone. Neither fetch method calls this, so a caller has to ask before it
// fetches.
std::optional<QString> QuelboLanguageService::refusal(const Request &request)
{
    return QuelboLanguageDocumentLimit::refusal(request.content);
}

bool QuelboLanguageService::needsToolchainFallback(const QString &feature,
                                                         const QuelboHelperWire::LanguageFeatureResult &result)
{
    // A failed reply counts as useless whatever the feature, completion included.
    if (!result.ok)
        return true;
    if (feature == QLatin1String("definition"))
        return result.definitions.isEmpty();
    // Hover text of nothing but whitespace counts as no answer.
    if (feature == QLatin1String("hover"))
        return !result.hover || result.hover->trimmed().isEmpty();
    if (feature == QLatin1String("references"))
        return result.references.isEmpty();
    if (feature == QLatin1String("rename"))
        return result.changedFiles.isEmpty();
    // For completion and any feature not named above, a successful reply stands even when it is
    // empty.
    return false;
}
