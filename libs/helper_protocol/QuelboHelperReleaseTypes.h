#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// One entry of the Helper release feed.
struct HelperRelease {
    qint64 schemaVersion = 0;
    QString channel;
    QString version;
    QString publishedAt;
    QUrl downloadURL;
    QString sha256;
    qint64 size = 0;
    QString minimumMacOSVersion;
    std::optional<bool> mandatory;

    bool isMandatory() const { return mandatory.value_or(false); }
    // True when this release is an update for the installed version (none
    // installed, or a blank version, counts as older than any release).
    bool isNewerThanInstalled(const std::optional<QString> &installedVersion) const;

    static std::expected<HelperRelease, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace QuelboHelperWire
