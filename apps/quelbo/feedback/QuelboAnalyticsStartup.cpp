#include "QuelboAnalyticsStartup.h"

#include "QuelboAnalyticsLogSink.h"

#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"

#ifndef QUELBO_ANALYTICS_ENDPOINT
#define QUELBO_ANALYTICS_ENDPOINT ""
#endif
#ifndef QUELBO_ANALYTICS_API_KEY
#define QUELBO_ANALYTICS_API_KEY ""
#endif

QuelboAnalyticsService QuelboAnalyticsService::current()
{
    const QuelboUserDefaults &defaults = QuelboUserDefaults::standard();
    // Made once per process, as the endpoint may not change under the library.
    static const QUrl endpoint(defaults.string(endpointKey, QStringLiteral(QUELBO_ANALYTICS_ENDPOINT)));
    return {endpoint, defaults.string(apiKeyKey, QStringLiteral(QUELBO_ANALYTICS_API_KEY))};
}

MivraConfiguration quelboAnalyticsConfiguration(const QuelboAnalyticsService &service)
{
    MivraConfiguration configuration;
    configuration.endpoint = service.endpoint;
    configuration.apiKey = service.apiKey;
    configuration.environment = MivraEnvironment::production;
    configuration.distributionChannel = MivraDistributionChannel::developerID;
    configuration.keychainService = QStringLiteral("com.mivra.analytics.developer-id");
    configuration.logger = std::make_shared<QuelboMivraLiteLogger>();
    return configuration;
}

void configureAnalytics(ZoMivraLite &library, const QuelboAnalyticsService &service)
{
    auto configured = library.configure(quelboAnalyticsConfiguration(service));
    if (!configured)
        ALog().xerror(QStringLiteral("[MivraLite] configuration failed: ") + describeMivraFailure(configured.error()));
    else
        ALog().xbase(QStringLiteral("[MivraLite] configured distribution_channel=developer_id"));
}

void configureAnalytics()
{
    configureAnalytics(ZoMivraLite::shared(), QuelboAnalyticsService::current());
}
