/*
 * Answers questions about the application from a dictionary fixed at construction. The
 * dictionary-backed getters go through infoValue(), which is virtual, so overriding it redirects
 * them together; osVersion() asks the system instead.
 */
#include "QuelboAppDetails.h"

#include "libs/utilities/QuelboAppInfo.h"

#include <QSysInfo>

QuelboAppDetails &QuelboAppDetails::shared()
{
    // The dictionary is copied from QuelboAppInfo::main() on the first call, so whatever main()
    // depends on must be in place by then.
    static QuelboAppDetails *info = new QuelboAppDetails(QuelboAppInfo::main().infoDictionary());
    return *info;
}

QuelboAppDetails::QuelboAppDetails(std::optional<QVariantMap> infoPlistDictionary)
    : infoPlistDictionary_(std::move(infoPlistDictionary))
{
}

std::optional<QString> QuelboAppDetails::infoValue(const QString &forKey) const
{
    // A temporary QuelboAppInfo applies its own rules here: without a dictionary, or with a value
    // that is not a string, the result is absent and the caller's fallback text appears.
    return QuelboAppInfo(infoPlistDictionary_).text(forKey);
}

QString QuelboAppDetails::appName() const
{
    // Only absence falls through to "CFBundleName": a display name that is present but empty is
    // returned as it is.
    if (auto name = infoValue(QStringLiteral("CFBundleDisplayName")))
        return *name;
    return infoValue(QStringLiteral("CFBundleName")).value_or(QStringLiteral("(unknown app name)"));
}

QString QuelboAppDetails::osVersion() const { return QStringLiteral("OS: ") + QSysInfo::prettyProductName(); }

QString QuelboAppDetails::version() const
{
    return infoValue(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("(unknown app version)"));
}

QString QuelboAppDetails::build() const
{
    return infoValue(QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("(unknown build number)"));
}

QString QuelboAppDetails::minimumOSVersion() const
{
    return infoValue(QStringLiteral("MinimumOSVersion")).value_or(QStringLiteral("(unknown minimum OSVersion)"));
}

QString QuelboAppDetails::copyrightNotice() const
{
    return infoValue(QStringLiteral("NSHumanReadableCopyright")).value_or(QStringLiteral("(unknown copyright notice)"));
}

QString QuelboAppDetails::bundleIdentifier() const
{
    return infoValue(QStringLiteral("CFBundleIdentifier")).value_or(QStringLiteral("(unknown bundle identifier)"));
}

QString QuelboAppDetails::developer() const { return QStringLiteral("Developer Name"); }
