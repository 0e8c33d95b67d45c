#pragma once

#include "libs/utilities/QuelboJson.h"

// One cloud resource linked to a project.
struct QuelboCloudServiceLink {
    enum class Provider { googleCloud, amazonWebServices, microsoftAzure };
    enum class Service { cloudRun, appRunner, containerApps };

    Provider provider = Provider::googleCloud;
    Service service = Service::cloudRun;
    QString resourceID;
    QString displayName;
    std::optional<QString> scopeID;
    std::optional<QString> region;
    std::optional<QString> url;

    // provider:service:resourceID
    QString id() const;

    static QString providerRaw(Provider p);
    static std::optional<Provider> providerFromRaw(const QString &raw);
    static QString serviceRaw(Service s);
    static std::optional<Service> serviceFromRaw(const QString &raw);

    // True when the object names a provider and a service this version knows
    // (or leaves them out, which the decoder then reports); lists use it to
    // drop links written by a newer version instead of failing the document.
    static bool hasKnownEnumValues(const QJsonObject &object);

    static std::expected<QuelboCloudServiceLink, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const QuelboCloudServiceLink &) const = default;
};
