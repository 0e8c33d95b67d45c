/*
 * Derives the display texts once from a copied state, so a changed state needs a new presentation.
 */
#include "apps/quelbo/project/QuelboPackageManagerPresentation.h"

QuelboPackageManagerPresentation::QuelboPackageManagerPresentation(const QuelboPackageManagerState &s)
    : summary(s.activityText()), help(s.detailText()), state(s)
{
    if (s.lastInstalledPackageName)
        backendText = s.lastUsedHelper ? QStringLiteral("Project .venv via Helper") : QStringLiteral("Installed without Quelbo Helper");
}
