#include "QuelboAppDetails.h"

#include "libs/utilities/QuelboAppInfo.h"

#include <QSysInfo>

ZoMacAppInfo &ZoMacAppInfo::shared()
{
    static ZoMacAppInfo *info = new ZoMacAppInfo(ZoBundle::main().infoDictionary());
    return *info;
}

ZoMacAppInfo::ZoMacAppInfo(std::optional<QVariantMap> infoPlistDictionary)
    : infoPlistDictionary_(std::move(infoPlistDictionary))
{
}

std::optional<QString> ZoMacAppInfo::infoValue(const QString &forKey) const
{
    return ZoBundle(infoPlistDictionary_).text(forKey);
}

QString ZoMacAppInfo::appName() const
{
    if (auto name = infoValue(QStringLiteral("CFBundleDisplayName")))
        return *name;
    return infoValue(QStringLiteral("CFBundleName")).value_or(QStringLiteral("(unknown app name)"));
}

QString ZoMacAppInfo::osVersion() const { return QStringLiteral("macOS: ") + QSysInfo::prettyProductName(); }

QString ZoMacAppInfo::version() const
{
    return infoValue(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("(unknown app version)"));
}

QString ZoMacAppInfo::build() const
{
    return infoValue(QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("(unknown build number)"));
}

QString ZoMacAppInfo::minimumOSVersion() const
{
    return infoValue(QStringLiteral("MinimumOSVersion")).value_or(QStringLiteral("(unknown minimum OSVersion)"));
}

QString ZoMacAppInfo::copyrightNotice() const
{
    return infoValue(QStringLiteral("NSHumanReadableCopyright")).value_or(QStringLiteral("(unknown copyright notice)"));
}

QString ZoMacAppInfo::bundleIdentifier() const
{
    return infoValue(QStringLiteral("CFBundleIdentifier")).value_or(QStringLiteral("(unknown bundle identifier)"));
}

QString ZoMacAppInfo::developer() const { return QStringLiteral("Developer Name"); }
