#pragma once

#include <QString>

// Why the local-history store could not record, list or read a snapshot.
// `path` is the file or folder concerned, `reason` the system's own words.
struct QuelboLocalHistoryError {
    enum class Kind {
        rootUnavailable,       // no Application Support folder to keep history in
        folderCreationFailed,  // a history folder could not be created
        snapshotWriteFailed,   // a snapshot file could not be written
        manifestWriteFailed,   // a "manifest.json" could not be written
        invalidContentHash,    // the name asked for is not a snapshot's content hash
        snapshotMissing,       // the snapshot file no longer exists (pruned, or removed outside)
        snapshotUnreadable,    // the snapshot file exists but could not be read as UTF-8 text
    };

    Kind kind = Kind::rootUnavailable;
    QString path;
    QString reason;

    // The user-facing message of the failure.
    QString errorDescription() const;
    bool operator==(const QuelboLocalHistoryError &) const = default;
};
