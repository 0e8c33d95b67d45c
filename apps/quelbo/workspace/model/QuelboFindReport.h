#pragma once

#include "QuelboFindFile.h"

#include <QList>
#include <QString>

// The result of one project-wide search: the files with matches in the
// file browser's order of their relative paths, at most 300 matches in all.
struct QuelboFindReport {
    QString query;
    QList<QuelboFindFile> files;
    qint64 matchCount = 0;
    bool truncated = false; // the count reached 300

    static const QuelboFindReport &empty();
    // "7 matches in 3 files", each occurrence counted (a line may hold
    // several); says nothing of truncation.
    QString summary() const;
    qint64 occurrenceCount() const;
    bool operator==(const QuelboFindReport &) const = default;
};
