#include "QuelboHelperStatusPresentation.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"

#include <QStringList>

std::optional<QString> QuelboHelperStatusPresentation::connectedVersion(const QuelboProjectSnapshot &snapshot)
{
    if (!snapshot.helperAvailable || !snapshot.helperVersion)
        return std::nullopt;
    const QString trimmed = snapshot.helperVersion->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QuelboHelperStatusPresentation::QuelboHelperStatusPresentation(const QuelboProjectSnapshot &snapshot)
{
    const std::optional<QString> version = connectedVersion(snapshot);
    overviewText = version ? QStringLiteral("On ") + *version : snapshot.helperStatus;
    QStringList lines;
    if (!snapshot.helperAvailable) {
        lines << QStringLiteral("Quelbo Helper is not connected.") << QStringLiteral("The embedded runtime still works without Helper.");
    } else {
        lines << QStringLiteral("Quelbo Helper is connected.");
        if (version)
            lines << QStringLiteral("Version: ") + *version;
    }
    switch (snapshot.interpreterMode) {
    case QuelboInterpreterMode::embedded:
        lines << QStringLiteral("Embedded Python runs inside Quelbo; full project pip support requires Helper-backed modes.");
        break;
    case QuelboInterpreterMode::helperVirtualEnvironment:
        lines << QStringLiteral("Project .venv creation, dependency installs, project tasks, and project package tools use the optional Helper.");
        break;
    case QuelboInterpreterMode::custom:
        lines << QStringLiteral("Custom Python interpreters run through the optional Helper.");
        break;
    }
    lines << QStringLiteral("The Helper is optional, user-installed, and not bundled with Quelbo.");
    help = lines.join(QLatin1Char('\n'));
    statusStripText = QStringLiteral("Helper: ") + overviewText;
    sidebarBadgeText = QStringLiteral("Helper ") + snapshot.helperStatus;
    versionText = version;
    isAvailable = snapshot.helperAvailable;
}
