#pragma once

#include <QString>

// One matching line of a project-wide search.
struct QuelboFindMatch {
    QString id; // the file's path, "#", the line number
    qint64 line = 1;
    // Where the occurrence starts in its line (1-based, in UTF-16 units) and
    // how long it is, so opening it can select it.
    qint64 column = 1;
    qint64 length = 0;
    QString snippet;
    // How often the query occurs in the line, apart (as Replace counts them).
    qint64 occurrences = 1;
    bool operator==(const QuelboFindMatch &) const = default;
};
