#pragma once

#include <QString>

#include <optional>

// How the project folder is reachable in this session.
enum class QuelboProjectAccessStatus { none, active, bookmark, savedPath, bookmarkMissing };

// The texts the project views show for a project's folder access.
struct QuelboProjectAccessPresentation {
    QString overviewText;
    QString settingsText;
    QString statusStripText;
    QString help;
    bool showsOpenProjectAction = false;
    std::optional<QuelboProjectAccessStatus> status;

    QuelboProjectAccessPresentation(QuelboProjectAccessStatus status, const QString &projectName);
};
