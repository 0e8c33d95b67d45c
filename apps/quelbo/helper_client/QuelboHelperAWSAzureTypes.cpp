/*
 * Converts the AWS, Azure and cloud resource messages between JSON objects and C++ structs. Each
 * fromJson lets a Reader fill a local struct and ends the chain with result, which yields either
 * the struct or an error text; each toJson builds the object with a Writer. The two directions
 * share nothing but the key strings, so a key renamed, added or dropped in one must change in the
 * other too, or the message no longer survives a round trip.
 */
#include "apps/quelbo/helper_client/QuelboHelperAWSAzureTypes.h"

#include "apps/quelbo/helper_client/QuelboHelperJson.h"

namespace QuelboHelperWire {

using QuelboHelperJson::Reader;
using QuelboHelperJson::Writer;

std::expected<AWSStatus, QString> AWSStatus::fromJson(const QJsonObject &object)
{
    AWSStatus s;
    return Reader(object)
        .required("ok", s.ok)
        .required("installed", s.installed)
        .optional("version", s.version)
        .optional("activeProfile", s.activeProfile)
        .optional("region", s.region)
        .optional("accountID", s.accountID)
        .optional("principalARN", s.principalARN)
        .required("profiles", s.profiles)
        .optional("message", s.message)
        .result(s);
}

QJsonObject AWSStatus::toJson() const
{
    // Optional members go to set just like the required ones; no check for an unset value is made
    // here, so what becomes of one is up to the Writer.
    return Writer()
        .set("ok", ok)
        .set("installed", installed)
        .set("version", version)
        .set("activeProfile", activeProfile)
        .set("region", region)
        .set("accountID", accountID)
        .set("principalARN", principalARN)
        .set("profiles", profiles)
        .set("message", message)
        .object();
}

std::expected<AzureSubscription, QString> AzureSubscription::fromJson(const QJsonObject &object)
{
    AzureSubscription s;
    return Reader(object)
        .required("id", s.id)
        .required("name", s.name)
        .required("state", s.state)
        .required("isDefault", s.isDefault)
        .result(s);
}

QJsonObject AzureSubscription::toJson() const
{
    return Writer().set("id", id).set("name", name).set("state", state).set("isDefault", isDefault).object();
}

std::expected<AzureStatus, QString> AzureStatus::fromJson(const QJsonObject &object)
{
    AzureStatus s;
    // The active subscription comes as two separate optional keys, ID and name, beside the
    // required list; nothing here checks that the ID occurs in that list.
    return Reader(object)
        .required("ok", s.ok)
        .required("installed", s.installed)
        .optional("version", s.version)
        .optional("signedInUser", s.signedInUser)
        .optional("activeSubscriptionID", s.activeSubscriptionID)
        .optional("activeSubscriptionName", s.activeSubscriptionName)
        .required("subscriptions", s.subscriptions)
        .optional("message", s.message)
        .result(s);
}

QJsonObject AzureStatus::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("installed", installed)
        .set("version", version)
        .set("signedInUser", signedInUser)
        .set("activeSubscriptionID", activeSubscriptionID)
        .set("activeSubscriptionName", activeSubscriptionName)
        .set("subscriptions", subscriptions)
        .set("message", message)
        .object();
}

std::expected<CloudResource, QString> CloudResource::fromJson(const QJsonObject &object)
{
    CloudResource r;
    // detail and state are required as well, so a sender with nothing to say there still has to
    // include both keys.
    return Reader(object)
        .required("id", r.id)
        .required("name", r.name)
        .required("detail", r.detail)
        .required("state", r.state)
        .required("healthy", r.healthy)
        .result(r);
}

QJsonObject CloudResource::toJson() const
{
    return Writer().set("id", id).set("name", name).set("detail", detail).set("state", state).set("healthy", healthy).object();
}

std::expected<CloudResourceListResponse, QString> CloudResourceListResponse::fromJson(const QJsonObject &object)
{
    CloudResourceListResponse r;
    // ok is read as plain data: a false value is no decoding error, so the caller has to look at
    // the flag itself.
    return Reader(object)
        .required("ok", r.ok)
        .required("resources", r.resources)
        .optional("message", r.message)
        .result(r);
}

QJsonObject CloudResourceListResponse::toJson() const
{
    return Writer().set("ok", ok).set("resources", resources).set("message", message).object();
}

} // namespace QuelboHelperWire
