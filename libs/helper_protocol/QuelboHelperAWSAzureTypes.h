/*
 * Value types that carry AWS and Azure status and resource listings between the Helper and its
 * client. Each reads itself from a JSON object, giving the value or an error text, and writes
 * itself back. The std::optional members may be missing from the JSON, while the plain ones are
 * required there.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// Reply of "v1/aws/status".
struct AWSStatus {
    bool ok = false;
    bool installed = false;
    // An empty optional means the reply gave no value, which is not the same as an empty string.
    std::optional<QString> version;
    std::optional<QString> activeProfile;
    std::optional<QString> region;
    std::optional<QString> accountID;
    std::optional<QString> principalARN;
    QList<QString> profiles;
    std::optional<QString> message;

    static std::expected<AWSStatus, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct AzureSubscription {
    QString id;
    QString name;
    QString state;
    bool isDefault = false;

    static std::expected<AzureSubscription, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const AzureSubscription &) const = default;
};

// Reply of "v1/azure/status".
struct AzureStatus {
    bool ok = false;
    bool installed = false;
    std::optional<QString> version;
    std::optional<QString> signedInUser;
    // The ID and the name are optional separately, so code that shows one must not take the other
    // for granted.
    std::optional<QString> activeSubscriptionID;
    std::optional<QString> activeSubscriptionName;
    QList<AzureSubscription> subscriptions;
    std::optional<QString> message;

    static std::expected<AzureStatus, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// One listed resource of either provider, as the Helper reduced it.
struct CloudResource {
    QString id;
    QString name;
    QString detail;
    QString state;
    // False until a reply says otherwise, so a default-made resource does not count as healthy.
    bool healthy = false;

    static std::expected<CloudResource, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const CloudResource &) const = default;
};

struct CloudResourceListResponse {
    bool ok = false;
    QList<CloudResource> resources;
    std::optional<QString> message;

    static std::expected<CloudResourceListResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace QuelboHelperWire
