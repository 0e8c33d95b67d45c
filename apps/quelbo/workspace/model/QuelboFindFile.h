#pragma once

#include "QuelboFindMatch.h"

#include <QList>
#include <QString>
#include <QUrl>

// One file's matches, in line order (at least one, at most 40).
struct QuelboFindFile {
    QUrl url; // as the listing gave it
    QString name;
    QString relativePath;
    QList<QuelboFindMatch> matches;
    bool operator==(const QuelboFindFile &) const = default;
};
