#pragma once

#include "apps/quelbo/workspace/model/QuelboFindReport.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

// The project-wide text search and the project's file listing. Pure
// functions of their arguments and the disk; they hold no state, skip what
// they cannot read without a word, and stop early when asked to.
class QuelboProjectSearch {
public:
    QuelboProjectSearch() = delete;

    static constexpr qint64 matchLimit = QuelboFindReport::matchLimit;
    static constexpr qint64 fileMatchLimit = 40;
    static constexpr qint64 sizeLimit = 1048576;
    static constexpr qint64 binarySniffLength = 8192;
    static constexpr int snippetLength = 180;

    using Cancelled = std::function<bool()>;

    // Folders never entered at any depth (exact names).
    static const QSet<QString> &skippedDirectoryNames();
    // Extensions (lower-cased) of files never read.
    static const QSet<QString> &binaryExtensions();
    // Not skipped by name, not ".quelbo…", not "….egg-info".
    static bool isEnterableFolder(const QString &name);

    // Every line containing the query (case folded, canonically equivalent
    // texts equal), one match per line, within the caps; the empty report
    // for an empty query or when cancelled.
    static QuelboFindReport search(const QString &query, const QUrl &root, const Cancelled &cancelled = {});
    static QFuture<QuelboFindReport> searchInBackground(const QString &query, const QUrl &root);
    // Every file the search reads that holds the query, however many there
    // are, in the order of the search's report; empty when cancelled.
    static QList<QUrl> filesContaining(const QString &query, const QUrl &root, const Cancelled &cancelled = {});

    // Up to `limit` files (hidden entries and skipped folders left out),
    // sorted by path in the file browser's order; empty when cancelled.
    static QList<QUrl> projectFiles(const QUrl &root, qint64 limit, const Cancelled &cancelled = {});
    // Every file, as projectFiles lists them, sorted; on the way `found` is
    // given each new batch of files as the walk reaches them (in the walk's
    // order, at least every foundBatchFiles files or foundBatchMilliseconds).
    using Found = std::function<void(const QList<QUrl> &files)>;
    static constexpr qsizetype foundBatchFiles = 2000;
    static constexpr int foundBatchMilliseconds = 100;
    static QList<QUrl> projectFilesAsFound(const QUrl &root, const Found &found, const Cancelled &cancelled = {});
    static QFuture<QList<QUrl>> projectFilesInBackground(const QUrl &root, qint64 limit);

    // A found file's path as the results show it: relative to the root when
    // it lies inside it ("/a/p2/x" is not inside "/a/p"), else whole.
    static QString shownPath(const QString &path, const QUrl &root);

    // The line shortened for display around the occurrence that starts at
    // `occurrence` (a UTF-16 offset into `line`); lengths count user-perceived characters.
    static QString snippet(const QString &line, qsizetype occurrence);

private:
    static QList<QUrl> listProjectFiles(const QUrl &root, qint64 limit, const Found &found, const Cancelled &cancelled);
};
