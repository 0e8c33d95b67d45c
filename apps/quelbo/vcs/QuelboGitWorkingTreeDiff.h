#pragma once

#include "QuelboGitDiffRow.h"

#include <QList>
#include <QString>
#include <QUrl>

// A side-by-side comparison of two versions of one text file: the original
// (git HEAD, or a local-history snapshot) on the left, the working version on
// the right. Built once, then an immutable value that may cross threads.
struct QuelboGitWorkingTreeDiff {
    QUrl fileURL;
    QString path;
    QString originalPath;
    QList<QuelboGitDiffRow> rows;
    qint64 removedLines = 0;
    qint64 addedLines = 0;
    // Longest line of either text in user-perceived characters.
    qint64 longestLineLength = 0;

    QuelboGitWorkingTreeDiff() = default;
    // Lines are split at line feeds only; a shortest line difference pairs
    // them into rows. Pure, never fails, callable from any thread.
    QuelboGitWorkingTreeDiff(const QUrl &fileURL, const QString &path, const QString &originalPath,
                             const QString &originalText, const QString &workingText);

    bool operator==(const QuelboGitWorkingTreeDiff &) const = default;
};
