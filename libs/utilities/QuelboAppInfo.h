#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// An application bundle's information dictionary (keys such as
// "CFBundleName", "CFBundleShortVersionString", "CFBundleVersion").
class QuelboAppInfo {
public:
    // The running application's bundle, read once: "Info.json" in the
    // resource folder when one ships, else what the application object says
    // (name, display name, version).
    static const QuelboAppInfo &main();

    explicit QuelboAppInfo(std::optional<QVariantMap> infoDictionary);

    const std::optional<QVariantMap> &infoDictionary() const { return info_; }
    // The key's value when it is text; absent when missing or of another kind.
    std::optional<QString> text(const QString &key) const;

    // The main bundle's "CFBundleName", whichever bundle is asked; empty when missing.
    QString appName() const;
    std::optional<QString> releaseVersionNumber() const; // "CFBundleShortVersionString"
    std::optional<QString> buildVersionNumber() const;   // "CFBundleVersion"

private:
    std::optional<QVariantMap> info_;
};
