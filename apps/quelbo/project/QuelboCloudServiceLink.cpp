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

std::expected<QuelboCloudServiceLink, QuelboJsonError> QuelboCloudServiceLink::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboCloudServiceLink l;
    l.provider = r.requiredEnum<Provider>(QStringLiteral("provider"), &providerFromRaw);
    l.service = r.requiredEnum<Service>(QStringLiteral("service"), &serviceFromRaw);
    l.resourceID = r.required<QString>(QStringLiteral("resourceID"));
    l.displayName = r.required<QString>(QStringLiteral("displayName"));
    l.scopeID = r.optional<QString>(QStringLiteral("scopeID"));
    l.region = r.optional<QString>(QStringLiteral("region"));
    l.url = r.optional<QString>(QStringLiteral("url"));
    if (!r.ok())
        return std::unexpected(r.error());
    return l;
}

QJsonObject QuelboCloudServiceLink::toJson() const
{
    return quelbo_json::Writer()
        .put(QStringLiteral("provider"), providerRaw(provider))
        .put(QStringLiteral("service"), serviceRaw(service))
        .put(QStringLiteral("resourceID"), resourceID)
        .put(QStringLiteral("displayName"), displayName)
        .putOptional(QStringLiteral("scopeID"), scopeID)
        .putOptional(QStringLiteral("region"), region)
        .putOptional(QStringLiteral("url"), url)
        .object();
}
