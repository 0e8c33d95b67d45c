#include "QuelboAnalyticsStartup.h"

#include "QuelboFeedbackLogging.h"

#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/feedback/QuelboFeedbackLogging.h"

#include <QCoreApplication>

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
    return configuration;
}

void configureAnalytics(QuelboAnalytics &library, const QuelboAnalyticsService &service)
{
    // A build without a key runs without analytics by design: one plain line,
    // not an error at each launch.
    if (service.apiKey.trimmed().isEmpty()) {
        ALog(quelboFeedbackLog()).log(QStringLiteral("[MivraLite] Analytics is off: this build names no analytics key"),
                   QuelboLogLevel::info);
        return;
    }
    // The library reads its identities from the secret store first; the
    // outcome is logged once it is known (at once when it is refused).
    QuelboFuture::then(library.configure(quelboAnalyticsConfiguration(service)), QCoreApplication::instance(),
                       [](const QuelboAnalyticsResult<void> &configured) {
        if (!configured)
            ALog(quelboFeedbackLog()).log(QStringLiteral("[MivraLite] configuration failed: ") + describeAnalyticsFailure(configured.error()),
                       QuelboLogLevel::error);
        else
            ALog(quelboFeedbackLog()).log(QStringLiteral("[MivraLite] configured distribution_channel=developer_id"), QuelboLogLevel::base);
    });
}

void configureAnalytics()
{
    configureAnalytics(QuelboAnalytics::shared(), QuelboAnalyticsService::current());
}
