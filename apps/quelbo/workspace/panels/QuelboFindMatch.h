#pragma once

#include <QString>

// One matching line of a project-wide search.
struct QuelboFindMatch {
    QString id; // the file's path, "#", the line number
    qint64 line = 1;
    QString snippet;
    bool operator==(const QuelboFindMatch &) const = default;
};
