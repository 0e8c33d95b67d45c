#pragma once

#include "QuelboAnalyticsEvent.h"

#include <QByteArray>
#include <QJsonObject>

// One recorded event as it goes on the wire and into the queue file.
struct QuelboAnalyticsEventPayload {
    int schemaVersion = 1;
    QString eventId;
    QString eventAt;
    QString bundleId;
    QString eventName;
    QString userId;
    QString installationId;
    std::optional<QString> identifierForVendor;
    std::optional<QString> sessionId;
    QuelboAnalyticsEnvironment environment = QuelboAnalyticsEnvironment::production;
    std::optional<QuelboAnalyticsDistributionChannel> distributionChannel;
    QString platform;
    std::optional<QString> appVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> sdkVersion;
    std::optional<QString> deviceFamily;
    std::optional<QString> osVersion;
    std::optional<QuelboAnalyticsProperties> properties;

    std::expected<QJsonObject, QuelboAnalyticsError> toJson() const;
    // Reads a payload whose member names are in snake case.
    static std::expected<QuelboAnalyticsEventPayload, QuelboAnalyticsError> fromJson(const QJsonObject &object);
    bool operator==(const QuelboAnalyticsEventPayload &) const = default;
};

// The body of one upload.
struct QuelboAnalyticsEventBatch {
    QList<QuelboAnalyticsEventPayload> events;

    std::expected<QByteArray, QuelboAnalyticsError> encoded() const;
    static std::expected<QuelboAnalyticsEventBatch, QuelboAnalyticsError> decode(const QByteArray &bytes);
};
