#pragma once

#include "QuelboFindFile.h"

#include <QList>
#include <QString>

// The result of one project-wide search: the files with matches, sources
// first (QuelboFindFileOrder), at most 300 matching lines in all.
struct QuelboFindReport {
    QString query;
    QList<QuelboFindFile> files;
    qint64 matchCount = 0;
    bool truncated = false; // the count reached the limit

    // The matching lines a search lists at most.
    static constexpr qint64 matchLimit = 300;

    static const QuelboFindReport &empty();
    // "7 matches in 3 files", each occurrence counted (a line may hold
    // several); says nothing of truncation.
    QString summary() const;
    // The results' header: the summary, or for a search that stopped at
    // its limit "343+ matches, stopped at 300 lines in 31 files", since
    // more lies past what was counted.
    QString heading() const;
    // What the foot of a stopped list says.
    static QString truncatedNote();
    qint64 occurrenceCount() const;
    bool operator==(const QuelboFindReport &) const = default;
};
