/*
 * Turns the AWS and Azure reply types into JSON and back. Each type has one field list that names
 * its keys once; fromJson hands it to QuelboJson::read and toJson hands the same list to
 * QuelboJson::write, so the key names of the two directions cannot drift apart. The lists are
 * generic lambdas, which lets one list fill a mutable value on reading and take a const one on
 * writing.
 */
#include "libs/helper_protocol/QuelboHelperAWSAzureTypes.h"

#include "libs/utilities/QuelboJson.h"

namespace QuelboHelperWire {


// A member left out of this list is lost in both directions, and changing a key here changes the
// wire format for reader and writer at once.
const auto awsStatusFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("installed", v.installed);
    m.optional("version", v.version);
    m.optional("activeProfile", v.activeProfile);
    m.optional("region", v.region);
    m.optional("accountID", v.accountID);
    m.optional("principalARN", v.principalARN);
    m.required("profiles", v.profiles);
    m.optional("message", v.message);
};

std::expected<AWSStatus, QString> AWSStatus::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<AWSStatus>(object, awsStatusFields);
}

QJsonObject AWSStatus::toJson() const
{
    return QuelboJson::write(*this, awsStatusFields);
}

const auto azureSubscriptionFields = [](auto &m, auto &v) {
    m.required("id", v.id);
    m.required("name", v.name);
    m.required("state", v.state);
    m.required("isDefault", v.isDefault);
};

std::expected<AzureSubscription, QString> AzureSubscription::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<AzureSubscription>(object, azureSubscriptionFields);
}

QJsonObject AzureSubscription::toJson() const
{
    return QuelboJson::write(*this, azureSubscriptionFields);
}

const auto azureStatusFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("installed", v.installed);
    m.optional("version", v.version);
    m.optional("signedInUser", v.signedInUser);
    m.optional("activeSubscriptionID", v.activeSubscriptionID);
    m.optional("activeSubscriptionName", v.activeSubscriptionName);
    // Holds AzureSubscription values, whose own keys are in the list above.
    m.required("subscriptions", v.subscriptions);
    m.optional("message", v.message);
};

std::expected<AzureStatus, QString> AzureStatus::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<AzureStatus>(object, azureStatusFields);
}

QJsonObject AzureStatus::toJson() const
{
    return QuelboJson::write(*this, azureStatusFields);
}

// No key is optional here: a resource with nothing to say in detail or state has to carry the key
// all the same.
const auto cloudResourceFields = [](auto &m, auto &v) {
    m.required("id", v.id);
    m.required("name", v.name);
    m.required("detail", v.detail);
    m.required("state", v.state);
    m.required("healthy", v.healthy);
};

std::expected<CloudResource, QString> CloudResource::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<CloudResource>(object, cloudResourceFields);
}

QJsonObject CloudResource::toJson() const
{
    return QuelboJson::write(*this, cloudResourceFields);
}

const auto cloudResourceListResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("resources", v.resources);
    // The one optional key; resources is required even when there is nothing to list.
    m.optional("message", v.message);
};

std::expected<CloudResourceListResponse, QString> CloudResourceListResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<CloudResourceListResponse>(object, cloudResourceListResponseFields);
}

QJsonObject CloudResourceListResponse::toJson() const
{
    return QuelboJson::write(*this, cloudResourceListResponseFields);
}

} // namespace QuelboHelperWire
