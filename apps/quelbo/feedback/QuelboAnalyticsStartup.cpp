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
    const QuelboSettingsStore &defaults = QuelboSettingsStore::standard();
    // Made once per process, as the endpoint may not change under the library.
    static const QUrl endpoint(defaults.string(endpointKey, QStringLiteral(QUELBO_ANALYTICS_ENDPOINT)));
    return {endpoint, defaults.string(apiKeyKey, QStringLiteral(QUELBO_ANALYTICS_API_KEY))};
}

QuelboAnalyticsConfiguration quelboAnalyticsConfiguration(const QuelboAnalyticsService &service)
{
    QuelboAnalyticsConfiguration configuration;
    configuration.endpoint = service.endpoint;
    configuration.apiKey = service.apiKey;
    configuration.environment = QuelboAnalyticsEnvironment::production;
    configuration.distributionChannel = QuelboAnalyticsDistributionChannel::developerID;
    configuration.keychainService = QStringLiteral("com.mivra.analytics.developer-id");
    configuration.logger = std::make_shared<QuelboAnalyticsLogSink>();
    return configuration;
}

void configureAnalytics(QuelboAnalytics &library, const QuelboAnalyticsService &service)
{
    auto configured = library.configure(quelboAnalyticsConfiguration(service));
    if (!configured)
        ALog().error(QStringLiteral("[MivraLite] configuration failed: ") + describeAnalyticsFailure(configured.error()));
    else
        ALog().base(QStringLiteral("[MivraLite] configured distribution_channel=developer_id"));
}

void configureAnalytics()
{
    configureAnalytics(QuelboAnalytics::shared(), QuelboAnalyticsService::current());
}
