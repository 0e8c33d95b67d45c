/*
 * Picks the texts for a project's folder access from its status. The switch sets a title, a help
 * text and whether opening a project is offered; the title then fills both the overview and the
 * settings text. The status strip depends on the project name alone, whatever the status.
 */
#include "apps/quelbo/project/QuelboProjectAccessPresentation.h"

QuelboProjectAccessPresentation::QuelboProjectAccessPresentation(QuelboProjectAccessStatus s, const QString &projectName)
    : statusStripText(QStringLiteral("Project: ") + projectName), status(s)
{
    QString title;
    // There is no default case, so a status added without its own case would leave title and help
    // empty.
    switch (s) {
    case QuelboProjectAccessStatus::none:
        title = QStringLiteral("No project");
        help = QStringLiteral("Open a project folder to enable project tools.");
        showsOpenProjectAction = true;
        break;
    case QuelboProjectAccessStatus::active:
        title = QStringLiteral("Active folder access");
        help = QStringLiteral("The project folder is open in this session.");
        break;
    case QuelboProjectAccessStatus::bookmark:
        title = QStringLiteral("Bookmark restored");
        help = QStringLiteral("The project folder was restored from a security-scoped bookmark.");
        break;
    case QuelboProjectAccessStatus::savedPath:
        title = QStringLiteral("Path only");
        help = QStringLiteral("The project folder was restored from a saved path. Reopen it to persist sandbox-safe access.");
        // A folder is known here, yet opening is still offered, because a saved path alone does
        // not persist sandbox access.
        showsOpenProjectAction = true;
        break;
    case QuelboProjectAccessStatus::bookmarkMissing:
        title = QStringLiteral("Bookmark missing");
        help = QStringLiteral("The saved project bookmark could not be restored. Reopen the project folder to refresh access.");
        showsOpenProjectAction = true;
        break;
    }
    overviewText = title;
    settingsText = title;
}
