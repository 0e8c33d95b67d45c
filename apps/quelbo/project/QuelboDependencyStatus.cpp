#include "apps/quelbo/project/QuelboDependencyStatus.h"

#include "apps/quelbo/project/QuelboProjectManifestReaders.h"
#include "apps/quelbo/project/QuelboProjectStructure.h"

std::optional<QuelboDependencyStatus> QuelboDependencyStatus::make(const QuelboProjectStructure *structure,
                                                                   const QStringList &installedPackages)
{
    if (!structure || structure->declaredDependencies.isEmpty())
        return std::nullopt;
    QSet<QString> installed;
    for (const QString &name : installedPackages)
        installed.insert(QuelboProjectManifestReaders::normalizedName(name));
    QuelboDependencyStatus status;
    status.declaredCount = structure->declaredDependencies.size();
    for (const QString &declared : structure->declaredDependencies) {
        const auto name = QuelboProjectManifestReaders::requirementName(declared);
        if (!name)
            continue;
        if (installed.contains(QuelboProjectManifestReaders::normalizedName(*name)))
            ++status.installedCount;
        else
            status.missingDependencies << declared;
    }
    return status;
}

QString QuelboDependencyStatus::summaryText() const
{
    if (declaredCount <= 0)
        return QStringLiteral("None declared");
    const qint64 installed = missingDependencies.isEmpty() ? declaredCount : installedCount;
    return QStringLiteral("%1/%2 installed").arg(installed).arg(declaredCount);
}
