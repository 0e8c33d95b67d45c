#pragma once

#include "QuelboAnalyticsEvent.h"

#include <QByteArray>
#include <QJsonObject>

// One recorded event as it goes on the wire and into the queue file.
struct MivraEventPayload {
    int schemaVersion = 1;
    QString eventId;
    QString eventAt;
    QString bundleId;
    QString eventName;
    QString userId;
    QString installationId;
    std::optional<QString> identifierForVendor;
    std::optional<QString> sessionId;
    MivraEnvironment environment = MivraEnvironment::production;
    std::optional<MivraDistributionChannel> distributionChannel;
    QString platform;
    std::optional<QString> appVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> sdkVersion;
    std::optional<QString> deviceFamily;
    std::optional<QString> osVersion;
    std::optional<MivraProperties> properties;

    std::expected<QJsonObject, MivraError> toJson() const;
    // Reads a payload whose member names are in snake case.
    static std::expected<MivraEventPayload, MivraError> fromJson(const QJsonObject &object);
    bool operator==(const MivraEventPayload &) const = default;
};

// The body of one upload.
struct MivraEventBatch {
    QList<MivraEventPayload> events;

    std::expected<QByteArray, MivraError> encoded() const;
    static std::expected<MivraEventBatch, MivraError> decode(const QByteArray &bytes);
};
