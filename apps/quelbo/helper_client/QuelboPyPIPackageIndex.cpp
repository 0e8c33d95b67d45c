/*
 * Keeps one in-memory list of package names, lower-cased, sorted and free of duplicates, and finds
 * names by prefix in such a list. The first names() call without a list runs the installed loader
 * and stores its result through setNames(); later calls get a copy of the stored list. One mutex
 * guards both the list and the loader. suggestions() takes its list as an argument and relies on
 * the order that setNames() gives.
 */
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"

#include <algorithm>

QString QuelboPyPIPackageIndexError::errorDescription() const
{
    switch (code) {
    case QuelboPyPIPackageIndexErrorCode::unavailable:
        return QStringLiteral("The PyPI package index is unavailable. Check the network connection and try again.");
    case QuelboPyPIPackageIndexErrorCode::timedOut:
        return QStringLiteral("The PyPI package index did not answer in time. Try again later.");
    case QuelboPyPIPackageIndexErrorCode::noConnection:
        return QStringLiteral("Quelbo could not connect to the PyPI package index. Check the network connection and try again.");
    case QuelboPyPIPackageIndexErrorCode::cacheNotWritable:
        return QStringLiteral("The package names were downloaded, but Quelbo could not save them in %1. Make that folder writable "
                              "and try again.")
            .arg(folder);
    }
    return {};
}

QuelboPyPIPackageIndex &QuelboPyPIPackageIndex::shared()
{
    // Never deleted, so code that still runs at program exit can reach it.
    static QuelboPyPIPackageIndex *index = new QuelboPyPIPackageIndex();
    return *index;
}

QString QuelboPyPIPackageIndex::normalizedName(const QString &name)
{
    QString normalized;
    normalized.reserve(name.size());
    bool inSeparators = false;
    for (QChar c : name) {
        if (c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.')) {
            // Only the first separator of a run writes a dash: "Foo._-Bar" becomes "foo-bar", and
            // a leading "_" stays as "-".
            if (!inSeparators)
                normalized.append(QLatin1Char('-'));
            inSeparators = true;
            continue;
        }
        inSeparators = false;
        normalized.append(c);
    }
    return normalized.toLower();
}

void QuelboPyPIPackageIndex::setLoader(Loader loader)
{
    QMutexLocker guard(&lock_);
    loader_ = std::move(loader);
}

QuelboPyPIPackageIndex::Contents QuelboPyPIPackageIndex::contents()
{
    QMutexLocker guard(&lock_);
    return {names_, loader_};
}

void QuelboPyPIPackageIndex::setContents(Contents contents)
{
    QMutexLocker guard(&lock_);
    names_ = std::move(contents.names);
    loader_ = std::move(contents.loader);
}

void QuelboPyPIPackageIndex::setNames(const QStringList &names)
{
    QStringList normalized;
    normalized.reserve(names.size());
    for (const QString &name : names)
        normalized.append(normalizedName(name));
    // Spellings such as Foo_Bar and foo-bar are equal by now, but std::unique drops only
    // neighbours, so the sort must come first.
    std::sort(normalized.begin(), normalized.end());
    normalized.erase(std::unique(normalized.begin(), normalized.end()), normalized.end());
    QMutexLocker guard(&lock_);
    names_ = std::move(normalized);
}

std::expected<QStringList, QuelboPyPIPackageIndexError> QuelboPyPIPackageIndex::names()
{
    Loader loader;
    {
        QMutexLocker guard(&lock_);
        if (names_)
            return *names_;
        // The loader is copied out and called with the mutex released, because it may itself call
        // setNames(), as fetch() of the name source does; the mutex is not recursive and would
        // deadlock.
        loader = loader_;
    }
    if (!loader)
        return std::unexpected(QuelboPyPIPackageIndexError{});
    auto loaded = loader();
    if (!loaded)
        return std::unexpected(loaded.error());
    setNames(*loaded);
    QMutexLocker guard(&lock_);
    return *names_;
}

QStringList QuelboPyPIPackageIndex::suggestions(const QStringList &names, const QString &query, int limit)
{
    if (limit < 1)
        return {};
    const QString prefix = normalizedName(query.trimmed());
    if (prefix.isEmpty())
        return {};
    QStringList picked;
    // In a sorted list the names with a common prefix stand together, starting at the lower bound.
    // With flask, numpy, numpy-stl and pandas, the query " NumPy" gives numpy and numpy-stl, and
    // the walk ends at pandas.
    for (auto it = std::lower_bound(names.begin(), names.end(), prefix);
         it != names.end() && it->startsWith(prefix) && picked.size() < limit; ++it)
        picked.append(*it);
    return picked;
}
