#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperAWSAzureTypes.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"
#include "libs/helper_protocol/QuelboHelperGCloudTypes.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The cloud requests of the Helper client: Google Cloud, AWS and Azure.
class QuelboHelperCloudClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    // The reply of a cloud CLI command (the same record Docker commands answer with).
    using DockerCommandResponse = QuelboHelperWire::DockerCommandResponse;

    // --- Google Cloud ---------------------------------------------------------
    using GCloudStatus = QuelboHelperWire::GCloudStatus;
    using GCloudProject = QuelboHelperWire::GCloudProject;
    using GCloudRunService = QuelboHelperWire::GCloudRunService;
    using GCloudComputeInstance = QuelboHelperWire::GCloudComputeInstance;
    using GCloudSQLInstance = QuelboHelperWire::GCloudSQLInstance;

    Result<GCloudStatus> gcloudStatus() const;
    // The command reply when it succeeded (sign-in and sign-out go through it).
    Result<DockerCommandResponse> gcloudRequest(const QString &method, const QString &path,
                                                const std::optional<QJsonObject> &body, double timeout) const;
    // What the running sign-in of this request has printed so far.
    Result<DockerCommandResponse> gcloudSignInOutput(const QString &requestID) const;
    // Asks the Helper to end the tool that the request with this identifier runs.
    Result<void> stopRequest(const QString &requestID) const;
    Result<QList<GCloudProject>> gcloudProjects() const;
    Result<void> selectGCloudProject(const QString &projectID) const;
    Result<QList<GCloudRunService>> gcloudRunServices() const;
    Result<QList<GCloudComputeInstance>> gcloudComputeInstances() const;
    Result<QList<GCloudSQLInstance>> gcloudSQLInstances() const;
    static Result<void> checkGCloudStatusCode(qint64 statusCode);

    // --- AWS and Azure --------------------------------------------------------
    using AWSStatus = QuelboHelperWire::AWSStatus;
    using AzureStatus = QuelboHelperWire::AzureStatus;
    using AzureSubscription = QuelboHelperWire::AzureSubscription;
    using CloudResource = QuelboHelperWire::CloudResource;

    Result<AWSStatus> awsStatus(const std::optional<QString> &profile, const std::optional<QString> &region) const;
    Result<AzureStatus> azureStatus() const;
    // provider is "AWS" or "Azure"; it picks the failure case and update text.
    Result<QList<CloudResource>> cloudResources(const QString &method, const QString &path,
                                                const std::optional<QJsonObject> &body,
                                                const QString &provider) const;
    Result<void> azureRequest(const QString &method, const QString &path, const std::optional<QJsonObject> &body,
                              double timeout, const QString &provider) const;
    Result<void> selectAzureSubscription(const QString &subscriptionID) const;
    static QJsonObject awsRequestBody(const std::optional<QString> &profile, const std::optional<QString> &region);

private:
    // The request for a path, carrying the body when there is one.
    QuelboHelperTransportResult sendRequest(const QString &method, const QString &path,
                                            const std::optional<QJsonObject> &body, double timeout) const;
};
