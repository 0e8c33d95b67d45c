#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Readable facts about the running application from its bundle's information
// dictionary, each with a fallback text when the dictionary lacks it.
class QuelboAppDetails {
public:
    // The shared instance over the main bundle, created on first use.
    static QuelboAppDetails &shared();

    explicit QuelboAppDetails(std::optional<QVariantMap> infoPlistDictionary);
    virtual ~QuelboAppDetails() = default;

    const std::optional<QVariantMap> &infoPlistDictionary() const { return infoPlistDictionary_; }

    virtual QString appName() const;
    virtual QString osVersion() const;
    virtual QString version() const;
    virtual QString build() const;
    virtual QString minimumOSVersion() const;
    virtual QString copyrightNotice() const;
    virtual QString bundleIdentifier() const;
    virtual QString developer() const;

private:
    virtual std::optional<QString> infoValue(const QString &forKey) const;

    std::optional<QVariantMap> infoPlistDictionary_;
};
