#pragma once

#include <QUrl>

// Where the visual debugger stopped: a file and its 1-based line.
struct QuelboDebugLocation {
    QUrl url;
    qint64 line = 1;

    bool operator==(const QuelboDebugLocation &) const = default;
};
