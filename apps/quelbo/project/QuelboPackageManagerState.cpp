#include "apps/quelbo/project/QuelboPackageManagerState.h"

QString QuelboPackageManagerState::activityText() const
{
    if (lastInstalledPackageName)
        return QStringLiteral("Last install: ") + *lastInstalledPackageName;
    if (lastSelectedPackageName)
        return QStringLiteral("Selected: ") + *lastSelectedPackageName;
    if (lastSearchQuery)
        return QStringLiteral("Search: ") + *lastSearchQuery;
    return QStringLiteral("No package activity");
}

std::optional<QString> QuelboPackageManagerState::lastInstallText() const
{
    if (!lastInstalledPackageName)
        return std::nullopt;
    return QStringLiteral("Last package install: ") + *lastInstalledPackageName + QStringLiteral(" via ")
        + (lastUsedHelper ? QStringLiteral("Helper") : QStringLiteral("Sandbox"));
}

QString QuelboPackageManagerState::detailText() const
{
    QStringList lines;
    if (lastSearchQuery)
        lines << QStringLiteral("Last search: ") + *lastSearchQuery;
    if (lastSelectedPackageName)
        lines << QStringLiteral("Last selected: ") + *lastSelectedPackageName;
    if (lastInstalledPackageName) {
        lines << QStringLiteral("Last installed: ") + *lastInstalledPackageName;
        lines << QStringLiteral("Backend: ")
                + (lastUsedHelper ? QStringLiteral("Project .venv via Helper") : QStringLiteral("Sandbox package area"));
    }
    if (lines.isEmpty())
        return QStringLiteral("No package manager activity recorded for this project.");
    return lines.join(QLatin1Char('\n'));
}

std::expected<QuelboPackageManagerState, QuelboJsonError> QuelboPackageManagerState::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboPackageManagerState s;
    s.lastSearchQuery = r.optional<QString>(QStringLiteral("lastSearchQuery"));
    s.lastSelectedPackageName = r.optional<QString>(QStringLiteral("lastSelectedPackageName"));
    s.lastInstalledPackageName = r.optional<QString>(QStringLiteral("lastInstalledPackageName"));
    s.lastUsedHelper = r.withDefault<bool>(QStringLiteral("lastUsedHelper"), false);
    s.additionalIndexURLs = r.listWithDefault<QString>(QStringLiteral("additionalIndexURLs"));
    if (!r.ok())
        return std::unexpected(r.error());
    return s;
}

QJsonObject QuelboPackageManagerState::toJson() const
{
    return quelbo_json::Writer()
        .putOptional(QStringLiteral("lastSearchQuery"), lastSearchQuery)
        .putOptional(QStringLiteral("lastSelectedPackageName"), lastSelectedPackageName)
        .putOptional(QStringLiteral("lastInstalledPackageName"), lastInstalledPackageName)
        .put(QStringLiteral("lastUsedHelper"), lastUsedHelper)
        .putList(QStringLiteral("additionalIndexURLs"), additionalIndexURLs)
        .object();
}
