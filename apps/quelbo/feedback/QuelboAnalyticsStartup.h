#pragma once

#include "libs/analytics/QuelboAnalytics.h"

// The analytics service this build reports to: its HTTPS root and the
// application's write key, from the user defaults "Quelbo.Analytics.Endpoint"
// and "Quelbo.Analytics.APIKey", else from the build settings. An empty key
// leaves analytics unconfigured: no events, and the feedback screen says so.
struct QuelboAnalyticsService {
    QUrl endpoint;
    QString apiKey; // never logged

    static inline const QString endpointKey = QStringLiteral("Quelbo.Analytics.Endpoint");
    static inline const QString apiKeyKey = QStringLiteral("Quelbo.Analytics.APIKey");
    static QuelboAnalyticsService current();
};

// What the application configures the library with: production, developer
// ID and its own Keychain service.
QuelboAnalyticsConfiguration quelboAnalyticsConfiguration(const QuelboAnalyticsService &service);

// Configures the process-wide library once, at launch, on the main thread;
// the outcome is logged once the identities have been read, and launching
// goes on meanwhile. Without a key the library stays
// unconfigured and one information line says analytics is off.
void configureAnalytics();
// The same with a given facade and service (tests use their own).
void configureAnalytics(QuelboAnalytics &library, const QuelboAnalyticsService &service);
