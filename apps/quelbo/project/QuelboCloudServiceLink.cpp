#include "apps/quelbo/project/QuelboCloudServiceLink.h"

QString QuelboCloudServiceLink::id() const
{
    return providerRaw(provider) + QLatin1Char(':') + serviceRaw(service) + QLatin1Char(':') + resourceID;
}

QString QuelboCloudServiceLink::providerRaw(Provider p)
{
    switch (p) {
    case Provider::googleCloud:
        return QStringLiteral("googleCloud");
    case Provider::amazonWebServices:
        return QStringLiteral("amazonWebServices");
    case Provider::microsoftAzure:
        return QStringLiteral("microsoftAzure");
    }
    return {};
}

std::optional<QuelboCloudServiceLink::Provider> QuelboCloudServiceLink::providerFromRaw(const QString &raw)
{
    for (auto p : {Provider::googleCloud, Provider::amazonWebServices, Provider::microsoftAzure})
        if (providerRaw(p) == raw)
            return p;
    return std::nullopt;
}

QString QuelboCloudServiceLink::serviceRaw(Service s)
{
    switch (s) {
    case Service::cloudRun:
        return QStringLiteral("cloudRun");
    case Service::appRunner:
        return QStringLiteral("appRunner");
    case Service::containerApps:
        return QStringLiteral("containerApps");
    }
    return {};
}

std::optional<QuelboCloudServiceLink::Service> QuelboCloudServiceLink::serviceFromRaw(const QString &raw)
{
    for (auto s : {Service::cloudRun, Service::appRunner, Service::containerApps})
        if (serviceRaw(s) == raw)
            return s;
    return std::nullopt;
}

bool QuelboCloudServiceLink::hasKnownEnumValues(const QJsonObject &object)
{
    const QJsonValue p = object.value(QStringLiteral("provider"));
    const QJsonValue s = object.value(QStringLiteral("service"));
    if (p.isString() && !providerFromRaw(p.toString()))
        return false;
    if (s.isString() && !serviceFromRaw(s.toString()))
        return false;
    return true;
}

const auto quelboCloudServiceLinkFields = [](auto &m, auto &v) {
    m.required("provider", v.provider, QuelboJson::enumeration(&QuelboCloudServiceLink::providerRaw, &QuelboCloudServiceLink::providerFromRaw));
    m.required("service", v.service, QuelboJson::enumeration(&QuelboCloudServiceLink::serviceRaw, &QuelboCloudServiceLink::serviceFromRaw));
    m.required("resourceID", v.resourceID);
    m.required("displayName", v.displayName);
    m.optional("scopeID", v.scopeID);
    m.optional("region", v.region);
    m.optional("url", v.url);
};

std::expected<QuelboCloudServiceLink, QuelboJsonError> QuelboCloudServiceLink::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboCloudServiceLink, QuelboJsonError>(object, quelboCloudServiceLinkFields);
}

QJsonObject QuelboCloudServiceLink::toJson() const
{
    return QuelboJson::write(*this, quelboCloudServiceLinkFields);
}
