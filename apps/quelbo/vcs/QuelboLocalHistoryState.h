#pragma once

#include "QuelboGitWorkingTreeDiff.h"
#include "QuelboLocalHistorySnapshot.h"
#include "QuelboPaneState.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What a loaded local-history pane holds: the file's snapshots and, once it
// is ready, the comparison of the selected one with the editor's text.
struct QuelboLocalHistoryListing {
    QUrl fileURL;
    QString path;
    QList<QuelboLocalHistorySnapshot> snapshots;  // newest first
    std::optional<QString> selectedID;            // a snapshot's content hash; absent for an empty list
    QString currentContent;                       // the editor's text when the history was opened
    std::optional<QuelboGitWorkingTreeDiff> diff; // absent while being prepared
    bool operator==(const QuelboLocalHistoryListing &) const = default;
};

// The state of a file's local-history pane.
struct QuelboLocalHistoryState : QuelboPaneState<QuelboLocalHistoryState, QuelboLocalHistoryListing> {
    using Loaded = QuelboLocalHistoryListing;
};
