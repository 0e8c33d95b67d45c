#include "apps/quelbo/helper_client/QuelboHelperCloudClient.h"

#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "libs/utilities/QuelboJson.h"

namespace {

using Code = QuelboExternalHelperErrorCode;
using Error = QuelboExternalHelperError;

// The first non-empty of the trimmed standard error and standard output.
QString firstOutput(const QuelboHelperWire::DockerCommandResponse &reply, const QString &fallback)
{
    for (const QString &text : {reply.stderrText, reply.stdoutText}) {
        const QString trimmed = QuelboHelperText::trimmed(text);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}

Code providerCase(const QString &provider)
{
    return provider == QLatin1String("AWS") ? Code::awsFailed : Code::azureFailed;
}

std::optional<Error> providerStatusError(const QString &provider, qint64 status)
{
    const QuelboHelperFamilyTexts texts{
        providerCase(provider),
        provider + QStringLiteral(" Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then try again."),
        QString(), 200};
    return quelboHelperStatusError(QuelboHelperReplyPolicy::versionedWithUpdateText, status, {}, texts);
}

template <typename T>
std::expected<T, Error> decodeReply(const QByteArray &body)
{
    auto decoded = QuelboJson::decode<T>(body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    return *decoded;
}

template <typename T>
std::expected<T, Error> fromParsed(std::expected<T, QString> parsed)
{
    if (!parsed)
        return std::unexpected(Error::decodingFailed(parsed.error()));
    return std::move(*parsed);
}

// The body of a reply that arrived with a status `statusError` accepts,
// decoded as T.
template <typename T, typename StatusError>
std::expected<T, Error> decodeAcceptedReply(const QuelboHelperTransportResult &reply, StatusError statusError)
{
    if (!reply)
        return std::unexpected(reply.error());
    if (std::optional<Error> error = statusError(reply->response.statusCode))
        return std::unexpected(*error);
    return decodeReply<T>(reply->body);
}

std::optional<Error> gcloudStatusError(qint64 status)
{
    auto checked = QuelboHelperCloudClient::checkGCloudStatusCode(status);
    if (!checked)
        return checked.error();
    return std::nullopt;
}

auto providerStatusCheck(const QString &provider)
{
    return [provider](qint64 status) { return providerStatusError(provider, status); };
}

// A Google Cloud listing: the command's standard output read by `parse`.
template <typename T>
std::expected<QList<T>, Error> gcloudListing(const QuelboHelperCloudClient &client, const QString &path,
                                             std::expected<QList<T>, QString> (*parse)(const QByteArray &))
{
    auto reply = client.gcloudRequest(QStringLiteral("GET"), path, std::nullopt, 125);
    if (!reply)
        return std::unexpected(reply.error());
    return fromParsed(parse(reply->stdoutText.toUtf8()));
}

} // namespace

QuelboHelperTransportResult QuelboHelperCloudClient::sendRequest(const QString &method, const QString &path,
                                                                 const std::optional<QJsonObject> &body,
                                                                 double timeout) const
{
    return client_.send(body ? client_.makeJsonRequest(path, method, *body, timeout)
                             : client_.makeRequest(path, method, timeout));
}

// --- Google Cloud ---------------------------------------------------------------

QuelboHelperCloudClient::Result<QuelboHelperCloudClient::DockerCommandResponse>
QuelboHelperCloudClient::gcloudSignInOutput(const QString &requestID) const
{
    return gcloudRequest(QStringLiteral("POST"), QStringLiteral("v1/gcloud/login/output"),
                         QJsonObject{{QStringLiteral("requestID"), requestID}}, 5);
}

QuelboHelperCloudClient::Result<void> QuelboHelperCloudClient::stopRequest(const QString &requestID) const
{
    auto reply = sendRequest(QStringLiteral("POST"), QStringLiteral("v1/process/stop"), QJsonObject{{QStringLiteral("requestID"), requestID}}, 5);
    if (!reply)
        return std::unexpected(reply.error());
    return {};
}

QuelboHelperCloudClient::Result<QuelboHelperCloudClient::GCloudStatus> QuelboHelperCloudClient::gcloudStatus() const
{
    return decodeAcceptedReply<GCloudStatus>(
        sendRequest(QStringLiteral("POST"), QStringLiteral("v1/gcloud/status"), std::nullopt, 35), gcloudStatusError);
}

QuelboHelperCloudClient::Result<QuelboHelperCloudClient::DockerCommandResponse>
QuelboHelperCloudClient::gcloudRequest(const QString &method, const QString &path,
                                       const std::optional<QJsonObject> &body, double timeout) const
{
    auto command = decodeAcceptedReply<DockerCommandResponse>(sendRequest(method, path, body, timeout), gcloudStatusError);
    if (!command || command->isSuccessful())
        return command;
    return std::unexpected(
        Error::make(Code::gcloudFailed, firstOutput(*command, QStringLiteral("Google Cloud CLI command failed."))));
}

QuelboHelperCloudClient::Result<QList<QuelboHelperCloudClient::GCloudProject>>
QuelboHelperCloudClient::gcloudProjects() const
{
    return gcloudListing(*this, QStringLiteral("v1/gcloud/projects"), QuelboHelperWire::parseGCloudProjects);
}

QuelboHelperCloudClient::Result<void> QuelboHelperCloudClient::selectGCloudProject(const QString &projectID) const
{
    auto reply = gcloudRequest(QStringLiteral("POST"), QStringLiteral("v1/gcloud/project/select"),
                               QJsonObject{{QStringLiteral("projectID"), projectID}}, 65);
    if (!reply)
        return std::unexpected(reply.error());
    return {};
}

QuelboHelperCloudClient::Result<QList<QuelboHelperCloudClient::GCloudRunService>>
QuelboHelperCloudClient::gcloudRunServices() const
{
    return gcloudListing(*this, QStringLiteral("v1/gcloud/cloud-run/services"),
                         QuelboHelperWire::parseGCloudRunServices);
}

QuelboHelperCloudClient::Result<QList<QuelboHelperCloudClient::GCloudComputeInstance>>
QuelboHelperCloudClient::gcloudComputeInstances() const
{
    return gcloudListing(*this, QStringLiteral("v1/gcloud/compute/instances"),
                         QuelboHelperWire::parseGCloudComputeInstances);
}

QuelboHelperCloudClient::Result<QList<QuelboHelperCloudClient::GCloudSQLInstance>>
QuelboHelperCloudClient::gcloudSQLInstances() const
{
    return gcloudListing(*this, QStringLiteral("v1/gcloud/sql/instances"), QuelboHelperWire::parseGCloudSQLInstances);
}

QuelboHelperCloudClient::Result<void> QuelboHelperCloudClient::checkGCloudStatusCode(qint64 statusCode)
{
    if (statusCode == 200)
        return {};
    if (statusCode == 401)
        return std::unexpected(Error::unauthorized());
    if (statusCode == 404)
        return std::unexpected(Error::make(
            QuelboExternalHelperErrorCode::gcloudFailed,
            QStringLiteral("GCP Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then try again.")));
    return std::unexpected(Error::invalidResponse());
}

// --- AWS and Azure ----------------------------------------------------------------

QJsonObject QuelboHelperCloudClient::awsRequestBody(const std::optional<QString> &profile,
                                                    const std::optional<QString> &region)
{
    return QuelboJson::Writer().set("profile", profile).set("region", region).object();
}

QuelboHelperCloudClient::Result<QuelboHelperCloudClient::AWSStatus>
QuelboHelperCloudClient::awsStatus(const std::optional<QString> &profile, const std::optional<QString> &region) const
{
    auto status = decodeAcceptedReply<AWSStatus>(
        sendRequest(QStringLiteral("POST"), QStringLiteral("v1/aws/status"), awsRequestBody(profile, region), 65),
        providerStatusCheck(QStringLiteral("AWS")));
    // An installed CLI that could not reach AWS is a failure, not a signed-out profile.
    if (status && status->installed && !status->ok)
        return std::unexpected(Error::make(Code::awsFailed, status->message.value_or(QStringLiteral("AWS could not be reached."))));
    return status;
}

QuelboHelperCloudClient::Result<QuelboHelperCloudClient::AzureStatus> QuelboHelperCloudClient::azureStatus() const
{
    return decodeAcceptedReply<AzureStatus>(
        sendRequest(QStringLiteral("POST"), QStringLiteral("v1/azure/status"), std::nullopt, 65),
        providerStatusCheck(QStringLiteral("Azure")));
}

QuelboHelperCloudClient::Result<QList<QuelboHelperCloudClient::CloudResource>>
QuelboHelperCloudClient::cloudResources(const QString &method, const QString &path,
                                        const std::optional<QJsonObject> &body, const QString &provider) const
{
    auto list = decodeAcceptedReply<QuelboHelperWire::CloudResourceListResponse>(sendRequest(method, path, body, 125),
                                                                                 providerStatusCheck(provider));
    if (!list)
        return std::unexpected(list.error());
    if (list->ok)
        return list->resources;
    return std::unexpected(
        Error::make(providerCase(provider), list->message.value_or(QStringLiteral("Resource discovery failed."))));
}

QuelboHelperCloudClient::Result<void>
QuelboHelperCloudClient::azureRequest(const QString &method, const QString &path,
                                      const std::optional<QJsonObject> &body, double timeout,
                                      const QString &provider) const
{
    auto command = decodeAcceptedReply<DockerCommandResponse>(sendRequest(method, path, body, timeout),
                                                              providerStatusCheck(provider));
    if (!command)
        return std::unexpected(command.error());
    if (command->isSuccessful())
        return {};
    return std::unexpected(Error::make(providerCase(provider), firstOutput(*command, QStringLiteral("Command failed."))));
}

QuelboHelperCloudClient::Result<void>
QuelboHelperCloudClient::selectAzureSubscription(const QString &subscriptionID) const
{
    return azureRequest(QStringLiteral("POST"), QStringLiteral("v1/azure/subscription/select"),
                        QJsonObject{{QStringLiteral("subscriptionID"), subscriptionID}}, 65, QStringLiteral("Azure"));
}
