#pragma once

#include "apps/helper/HelperReply.h"

// Google Cloud, AWS and Azure through their command-line tools (gcloud, aws,
// az): status, sign-in and sign-out where the application offers them,
// projects or subscriptions, and resource lists.
namespace HelperCloudService {

HelperReply gcloudStatus(const QJsonObject &body);
HelperReply gcloudLogin(const QJsonObject &body);
// What a running sign-in has printed so far, by its request's identifier.
HelperReply gcloudLoginOutput(const QJsonObject &body);
HelperReply gcloudLogout(const QJsonObject &body);
HelperReply gcloudProjects(const QJsonObject &body);
HelperReply gcloudSelectProject(const QJsonObject &body);
HelperReply gcloudRunServices(const QJsonObject &body);
HelperReply gcloudComputeInstances(const QJsonObject &body);
HelperReply gcloudSQLInstances(const QJsonObject &body);

HelperReply awsStatus(const QJsonObject &body);
HelperReply awsEC2Instances(const QJsonObject &body);
HelperReply awsAppRunnerServices(const QJsonObject &body);
HelperReply awsRDSInstances(const QJsonObject &body);

HelperReply azureStatus(const QJsonObject &body);
HelperReply azureLogin(const QJsonObject &body);
HelperReply azureLogout(const QJsonObject &body);
HelperReply azureSelectSubscription(const QJsonObject &body);
HelperReply azureVirtualMachines(const QJsonObject &body);
HelperReply azureContainerApps(const QJsonObject &body);
HelperReply azureSQLServers(const QJsonObject &body);

} // namespace HelperCloudService
