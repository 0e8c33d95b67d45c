#pragma once

#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QFuture>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

class QThreadPool;

#include <atomic>
#include <expected>
#include <memory>
#include <optional>

// Where the package-name index gets its names: the cache file first, then the
// index's simple page over HTTP. A cache older than a week is used at once and
// refreshed in the background. Concurrent callers that all find no names
// share one download. Installed as the shared index's loader at launch.
class QuelboPyPIPackageNameSource : public std::enable_shared_from_this<QuelboPyPIPackageNameSource> {
public:
    using Names = std::expected<QStringList, QuelboPyPIPackageIndexError>;

    struct Options {
        QUrl indexUrl = defaultIndexUrl();
        QString cacheFile = defaultCacheFile();
        // A saved copy of the simple page kept from earlier versions: read
        // to seed the cache when there is none, never written.
        QString legacyCopyFile = defaultLegacyCopyFile();
        qint64 maximumPageBytes = 256 * 1024 * 1024;
        int timeoutMs = 60000;
        // Runs the background refresh; the application's pool when none is given.
        QThreadPool *refreshPool = nullptr;
    };

    // The public index's simple page.
    static QUrl defaultIndexUrl();
    // package-names-v1.txt in Quelbo/PyPI under the user's cache folder.
    static QString defaultCacheFile();
    // pypi_index.html in PyPI under the application's data folder.
    static QString defaultLegacyCopyFile();
    // A week: a cache exactly this old is still fresh.
    static constexpr qint64 staleAfterSeconds = 604800;

    static std::shared_ptr<QuelboPyPIPackageNameSource> create(QuelboPyPIPackageIndex &index, Options options);
    // Makes a source with the default address and cache file the shared
    // index's loader, refreshing on the given pool.
    static void installForSharedIndex(QThreadPool *refreshPool);

    // The index's loader: the cache file, else a download. A download
    // blocks the calling thread (not its event loop, which it never needs):
    // a caller on the main thread loads through a worker.
    Names load();
    // Downloads and parses the simple page; a caller that comes while a
    // download runs waits for that one. The names go into the index and the
    // cache file; a failure leaves both as they were.
    Names fetch();
    // True while a background refresh runs.
    bool isRefreshing() const { return refreshing_.load(); }

    // The names of a simple page: the text of each line's anchor, normalised,
    // ascending and unique. No HTML parser: each line's text between `">`
    // and the next `<`.
    static QStringList parseSimpleIndex(QByteArrayView page);
    // One name a line, as written; every kind of line end, blank lines dropped.
    static QStringList parseCacheFile(const QString &text);
    // Stale when the age is unknown or more than a week.
    static bool isStale(const std::optional<QDateTime> &modified, const QDateTime &now);

private:
    QuelboPyPIPackageNameSource(QuelboPyPIPackageIndex &index, Options options);
    Names download() const;
    bool writeCache(const QStringList &names) const;
    void refreshIfStale();

    QuelboPyPIPackageIndex &index_;
    const Options options_;
    QMutex lock_;
    std::optional<QFuture<Names>> inFlight_;
    std::atomic<bool> refreshing_ = false;
};
