#pragma once

#include "QuelboLocalHistoryError.h"
#include "QuelboLocalHistorySnapshot.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>

class QThreadPool;

// Keeps a copy of every saved version of every file a project window saves,
// so the user can list them later and compare one with the file's current
// text. On disk, under the root folder: one folder per project (named by the
// hash of its path), in it one folder per file (named by the hash of the
// file's path relative to the project), holding "manifest.json" (newest
// first) and one "<sha-256>.snapshot" file per distinct content.
//
// Every operation that touches the disk runs on one serial worker (a pool
// of one thread), handed in by whoever makes the stores: the windows of one
// process share one, so they never interleave their read-modify-write of a
// manifest. A store made without one owns its own, and its release waits
// for the work queued on it. The futures finish on the worker; continue
// with `QuelboFuture::then(future, context, ...)` to come back to the main
// thread. A store on a shared worker may be released while its work is
// queued: the work still runs, and the worker's owner waits for it.
class QuelboLocalHistoryStore final {
public:
    static constexpr qint64 maximumSnapshotsPerFile = 50;
    // A content of exactly this many UTF-8 bytes is still recorded.
    static constexpr qint64 maximumSnapshotBytes = 2'097'152;
    // Total size of the root folder above which pruning deletes the oldest snapshots.
    static constexpr qint64 maximumHistoryBytes = 104'857'600;
    static constexpr double maximumSnapshotAge = 7'776'000; // seconds: 90 days
    // Pruning runs after the first recorded save of a store, then after every 20th.
    static constexpr qint64 pruningInterval = 20;

    template <class T>
    using Result = std::expected<T, QuelboLocalHistoryError>;

    // Without a root folder the history lives in Application Support, under
    // "ZeveroRode/LocalHistory".
    // The worker must run one task at a time and outlive the store.
    explicit QuelboLocalHistoryStore(std::optional<QUrl> rootURL = std::nullopt, QThreadPool *worker = nullptr);
    ~QuelboLocalHistoryStore();
    QuelboLocalHistoryStore(const QuelboLocalHistoryStore &) = delete;
    QuelboLocalHistoryStore &operator=(const QuelboLocalHistoryStore &) = delete;

    const std::optional<QUrl> &rootURL() const;

    // Stores the saved text as the file's newest snapshot. A text over
    // `maximumSnapshotBytes` is silently not recorded; an identical text
    // only moves to the front with a new date; the 51st version drops the
    // oldest. Pruning of the whole root folder is queued after the record
    // finishes, so a save awaiting this never waits for it. A label says who
    // wrote a version that was not a save (none: a save); recording a text
    // again gives it the new label.
    QFuture<Result<void>> record(const QString &content, const QUrl &fileURL, const QUrl &projectRoot,
                                 const QString &label = {});

    // The file's snapshots, newest first, every `content` absent. A file
    // never recorded gives an empty list and creates nothing.
    QFuture<Result<QList<QuelboLocalHistorySnapshot>>> snapshots(const QUrl &fileURL, const QUrl &projectRoot);

    // The text of one listed snapshot, read on the store's worker. Fails with
    // `snapshotMissing` when its file has gone (the list is then stale).
    QFuture<Result<QString>> snapshotContent(const QString &contentHash, const QUrl &fileURL, const QUrl &projectRoot);

    // Folder URLs (with a trailing "/"); computing them creates nothing.
    QUrl rootDirectory() const;
    QUrl historyDirectory(const QUrl &fileURL, const QUrl &projectRoot) const;
    // The snapshot file of a content hash: "<hash>.snapshot" in the history
    // directory. Refuses anything but 64 lower-case hexadecimal digits, so
    // a name can never leave that folder.
    Result<QUrl> snapshotFileURL(const QString &contentHash, const QUrl &fileURL, const QUrl &projectRoot) const;

    // The file's path relative to the project folder, or its whole
    // standardized path when it lies outside (a sibling folder that merely
    // shares the project folder's name as a prefix is outside).
    static QString relativePath(const QUrl &fileURL, const QUrl &projectRoot);

private:
    struct State;
    std::shared_ptr<State> state_;
    // Last, so it goes first: its queued work still finds the store's state.
    std::unique_ptr<QThreadPool> ownWorker_;
};
