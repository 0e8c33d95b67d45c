/*
 * Turns a project's last package activity into display texts and maps it to and from JSON.
 * activityText stops at the first field that is set, while detailText gathers a line for each one.
 * Reading and writing run the same field list, so their keys cannot drift apart.
 */
#include "apps/quelbo/project/QuelboPackageManagerState.h"

QString QuelboPackageManagerState::activityText() const
{
    // An install outranks a selection, and a selection outranks a search: with query "num",
    // selection "numpy" and no install, the text is "Selected: numpy".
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
    // lastUsedHelper is false by default, so without this check a project with no install would
    // read as "without Helper".
    if (!lastInstalledPackageName)
        return std::nullopt;
    return QStringLiteral("Last package install: ") + *lastInstalledPackageName
        + (lastUsedHelper ? QStringLiteral(" via Helper") : QStringLiteral(" without Helper"));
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
        // Stays inside the install branch, since the backend describes that install alone.
        lines << QStringLiteral("Backend: ")
                + (lastUsedHelper ? QStringLiteral("Project .venv via Helper") : QStringLiteral("Installed without Quelbo Helper"));
    }
    if (lines.isEmpty())
        return QStringLiteral("No package manager activity recorded for this project.");
    return lines.join(QLatin1Char('\n'));
}

const auto quelboPackageManagerStateFields = [](auto &m, auto &v) {
    m.optional("lastSearchQuery", v.lastSearchQuery);
    m.optional("lastSelectedPackageName", v.lastSelectedPackageName);
    m.optional("lastInstalledPackageName", v.lastInstalledPackageName);
    // The fallbacks here and below repeat the member defaults in the struct; change both together.
    m.withDefault("lastUsedHelper", v.lastUsedHelper, false);
    m.withDefault("additionalIndexURLs", v.additionalIndexURLs, {});
};

std::expected<QuelboPackageManagerState, QuelboJsonError> QuelboPackageManagerState::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboPackageManagerState, QuelboJsonError>(object, quelboPackageManagerStateFields);
}

QJsonObject QuelboPackageManagerState::toJson() const
{
    return QuelboJson::write(*this, quelboPackageManagerStateFields);
}
