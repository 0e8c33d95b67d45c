/*
 * Fills the package texts from the best information the snapshot has. A dependency status wins and
 * ends the constructor early; otherwise the installed package count is used if packages were
 * inspected, and a hint to refresh if not.
 */
#include "QuelboPackageStatusPresentation.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"

QuelboPackageStatusPresentation::QuelboPackageStatusPresentation(const QuelboProjectSnapshot &snapshot)
{
    dependencyStatus = snapshot.dependencyStatus;
    if (const auto &status = dependencyStatus) {
        // With 3 of 5 declared dependencies installed the pair is "3/5", so the strip reads "Deps:
        // 3/5" and the sidebar value "3/5".
        const QString pair = QStringLiteral("%1/%2").arg(status->installedCount).arg(status->declaredCount);
        overviewTitle = QStringLiteral("Dependency status");
        overviewValue = status->summaryText();
        statusStripText = QStringLiteral("Deps: ") + pair;
        sidebarLabel = QStringLiteral("Deps");
        sidebarValue = pair;
        help = status->missingDependencies.isEmpty() ? QStringLiteral("No missing declared dependencies.")
                                                     : QStringLiteral("Missing: ") + summarizedNameList(status->missingDependencies);
        return;
    }
    overviewTitle = QStringLiteral("Packages");
    sidebarLabel = QStringLiteral("Packages");
    // The flag, not the count, tells whether anyone looked: an inspected environment with no
    // packages shows "0", while one not yet inspected shows "Not inspected" and "-".
    if (snapshot.packagesInspected) {
        overviewValue = QString::number(snapshot.packageCount);
        statusStripText = QStringLiteral("Packages: ") + overviewValue;
        sidebarValue = overviewValue;
        help = QStringLiteral("Installed packages in the active project environment.");
    } else {
        overviewValue = QStringLiteral("Not inspected");
        statusStripText = QStringLiteral("Packages: Not inspected");
        sidebarValue = QStringLiteral("-");
        help = QStringLiteral("Connect Quelbo Helper and refresh project status to inspect packages in the active project environment.");
    }
}
