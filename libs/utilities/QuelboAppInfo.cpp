/*
 * Builds the main information dictionary once and looks up text in it or in a dictionary the
 * caller supplies. An absent dictionary and a missing key look the same to callers of text().
 */
#include "QuelboAppInfo.h"

#include "libs/platform/QuelboResources.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<QVariantMap> readMainInfo()
{
    // The file wins as a whole: once it parses to an object, nothing from the application object
    // is merged in, even for keys it lacks.
    QFile file(QuelboResources::path(QStringLiteral("Info.json")));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (document.isObject())
            return document.object().toVariantMap();
    }
    if (!QCoreApplication::instance())
        return std::nullopt;
    // This fallback never sets "CFBundleVersion", so buildVersionNumber() is then absent. Empty
    // values are left out so that callers see them as missing.
    QVariantMap info;
    if (!QCoreApplication::applicationName().isEmpty())
        info.insert(QStringLiteral("CFBundleName"), QCoreApplication::applicationName());
    // A GUI application's display name, read as a property so this library
    // needs Qt Core only; a plain QCoreApplication has none.
    const QString displayName = QCoreApplication::instance()->property("applicationDisplayName").toString();
    if (!displayName.isEmpty())
        info.insert(QStringLiteral("CFBundleDisplayName"), displayName);
    if (!QCoreApplication::applicationVersion().isEmpty())
        info.insert(QStringLiteral("CFBundleShortVersionString"), QCoreApplication::applicationVersion());
    return info;
}

} // namespace

const QuelboAppInfo &QuelboAppInfo::main()
{
    // The first call fixes the result for the life of the process, so the application's name and
    // version must be set before it.
    static const QuelboAppInfo *bundle = new QuelboAppInfo(readMainInfo());
    return *bundle;
}

QuelboAppInfo::QuelboAppInfo(std::optional<QVariantMap> infoDictionary) : info_(std::move(infoDictionary)) {}

std::optional<QString> QuelboAppInfo::text(const QString &key) const
{
    if (!info_)
        return std::nullopt;
    const auto it = info_->constFind(key);
    // No conversion takes place: a JSON number 42 counts as absent, while "42" is returned.
    if (it == info_->constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

QString QuelboAppInfo::appName() const { return main().text(QStringLiteral("CFBundleName")).value_or(QString()); }

std::optional<QString> QuelboAppInfo::releaseVersionNumber() const { return text(QStringLiteral("CFBundleShortVersionString")); }

std::optional<QString> QuelboAppInfo::buildVersionNumber() const { return text(QStringLiteral("CFBundleVersion")); }
