#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

// Why no names: the index's answer was unusable, it did not answer in time,
// it could not be reached, or the names came but the cache folder took no file.
enum class QuelboPyPIPackageIndexErrorCode { unavailable, timedOut, noConnection, cacheNotWritable };

struct QuelboPyPIPackageIndexError {
    QuelboPyPIPackageIndexErrorCode code = QuelboPyPIPackageIndexErrorCode::unavailable;
    QString folder; // cacheNotWritable: the folder the cache goes in
    QString errorDescription() const;
};

// The names of the packages on the public package index, normalised and
// sorted, for prefix suggestions. One process-wide instance. Where the names
// come from (the cache files, the download) is the packages surface's
// business: it installs a loader; the index keeps what the loader gave.
class QuelboPyPIPackageIndex {
public:
    using Loader = std::function<std::expected<QStringList, QuelboPyPIPackageIndexError>()>;

    static QuelboPyPIPackageIndex &shared();

    // Every known name, normalised and ascending. Loads once through the
    // loader; without names and without a loader the index is unavailable.
    std::expected<QStringList, QuelboPyPIPackageIndexError> names();
    void setLoader(Loader loader);
    // Replaces the names held in memory (normalised and sorted here).
    void setNames(const QStringList &names);

    // All the index holds, to be put back later; the empty one knows no
    // names and has no loader, as at start.
    struct Contents {
        std::optional<QStringList> names;
        Loader loader;
    };
    Contents contents();
    void setContents(Contents contents);

    // Lower case, every run of "-", "_" and "." made one "-"; nothing trimmed.
    static QString normalizedName(const QString &name);
    // At most limit names of the sorted list that begin with the trimmed,
    // normalised query.
    static QStringList suggestions(const QStringList &names, const QString &query, int limit);

private:
    QMutex lock_;
    std::optional<QStringList> names_;
    Loader loader_;
};
