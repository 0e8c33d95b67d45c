/*
 * Supplies package names from the cheapest place that has them: the cache file, then a saved copy
 * of the index page, then an HTTP download. load() walks through these in turn and may queue a
 * background fetch() when the cache is old. fetch() lets one caller download while others wait on
 * the same future, then puts the names into the index and the cache file. The mutex guards only
 * that shared future, while an atomic flag keeps background refreshes to one at a time.
 */
#include "apps/quelbo/helper_client/QuelboPyPIPackageNameSource.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboHttpClient.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>

namespace {

QuelboPyPIPackageIndexError unavailable()
{
    return QuelboPyPIPackageIndexError{QuelboPyPIPackageIndexErrorCode::unavailable, {}};
}

QuelboPyPIPackageIndexError failed(QuelboPyPIPackageIndexErrorCode code, const QString &folder = {})
{
    return QuelboPyPIPackageIndexError{code, folder};
}

// The line ends that parseCacheFile() splits at, including vertical tab, form feed and the Unicode
// line and paragraph separators.
bool isCacheLineEnd(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QUrl QuelboPyPIPackageNameSource::defaultIndexUrl()
{
    return QUrl(QStringLiteral("https://pypi.org/simple/"));
}

QString QuelboPyPIPackageNameSource::defaultLegacyCopyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/PyPI/pypi_index.html");
}

QString QuelboPyPIPackageNameSource::defaultCacheFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/Quelbo/PyPI/package-names-v1.txt");
}

// Private, so that create() is the way in: refreshIfStale() calls weak_from_this(), which gives a
// usable pointer only when a shared_ptr owns the object.
QuelboPyPIPackageNameSource::QuelboPyPIPackageNameSource(QuelboPyPIPackageIndex &index, Options options)
    : index_(index), options_(std::move(options))
{
}

std::shared_ptr<QuelboPyPIPackageNameSource> QuelboPyPIPackageNameSource::create(QuelboPyPIPackageIndex &index,
                                                                                 Options options)
{
    return std::shared_ptr<QuelboPyPIPackageNameSource>(new QuelboPyPIPackageNameSource(index, std::move(options)));
}

void QuelboPyPIPackageNameSource::installForSharedIndex(QThreadPool *refreshPool)
{
    QuelboPyPIPackageIndex &index = QuelboPyPIPackageIndex::shared();
    Options options;
    options.refreshPool = refreshPool;
    std::shared_ptr<QuelboPyPIPackageNameSource> source = create(index, std::move(options));
    // The loader's copy of the pointer is what keeps the source alive after this function returns;
    // replacing the loader lets go of it.
    index.setLoader([source] { return source->load(); });
}

bool QuelboPyPIPackageNameSource::isStale(const std::optional<QDateTime> &modified, const QDateTime &now)
{
    if (!modified || !modified->isValid())
        return true;
    // A modification time in the future gives a negative age, which counts as fresh.
    return modified->secsTo(now) > staleAfterSeconds;
}

QStringList QuelboPyPIPackageNameSource::parseCacheFile(const QString &text)
{
    QStringList names;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // The loop runs one step past the text, so a last name without a line end is kept too. In
    // "a\r\nb" the "\r" ends "a", the "\n" finds an empty line and adds nothing, and the step past
    // the end adds "b".
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !isCacheLineEnd(text.at(i)))
            continue;
        if (i > start)
            names.append(text.mid(start, i - start));
        start = i + 1;
    }
    return names;
}

QStringList QuelboPyPIPackageNameSource::parseSimpleIndex(QByteArrayView page)
{
    QStringList names;
    // Room for a very long list up front, so that appending does not have to move it again and
    // again.
    names.reserve(850000);
    bool outOfOrder = false;
    qsizetype lineStart = 0;
    const qsizetype size = page.size();
    while (lineStart < size) {
        qsizetype lineEnd = page.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = size;
        const QByteArrayView line = page.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // A line such as <a href="/simple/foo-bar/">Foo.Bar</a> gives "foo-bar". Lines without a
        // closing quote and bracket, or with no "<" after them, are skipped, which passes over
        // most plain markup.
        const qsizetype tagEnd = line.indexOf("\">");
        if (tagEnd < 0)
            continue;
        const qsizetype textStart = tagEnd + 2;
        const qsizetype textEnd = line.indexOf('<', textStart);
        if (textEnd < 0)
            continue;
        QString name = QuelboPyPIPackageIndex::normalizedName(
            QString::fromUtf8(line.sliced(textStart, textEnd - textStart)));
        if (name.isEmpty())
            continue;
        if (!names.isEmpty()) {
            // Equal neighbours are dropped at once. The flag records whether any name came before
            // its predecessor, so a page already in order is spared the sort.
            if (name == names.constLast())
                continue;
            if (name < names.constLast())
                outOfOrder = true;
        }
        names.append(std::move(name));
    }
    if (outOfOrder)
        std::sort(names.begin(), names.end());
    // Sorting can bring together equal names that were apart on the page; for a page in order this
    // finds nothing more to remove.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool QuelboPyPIPackageNameSource::writeCache(const QStringList &names) const
{
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(options_.cacheFile).absolutePath()))
        return false;
    QByteArray text;
    for (const QString &name : names) {
        text += name.toUtf8();
        text += '\n';
    }
    // A cache: fetched again when lost, so not worth a flush to the disk.
    QuelboAtomicFile::Options options;
    options.syncToDisk = false;
    return QuelboAtomicFile::writeAtomically(options_.cacheFile, text, options).has_value();
}

QuelboPyPIPackageNameSource::Names QuelboPyPIPackageNameSource::load()
{
    QFile file(options_.cacheFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        // Bytes that are not valid UTF-8, or a file without names, count as no cache at all, and
        // the search goes on below.
        if (!decoder.hasError()) {
            const QStringList names = parseCacheFile(text);
            if (!names.isEmpty()) {
                refreshIfStale();
                return names;
            }
        }
    }
    // No cache yet: the saved copy of the page seeds it, and the download
    // refreshes it in the background as for any stale cache.
    if (!options_.legacyCopyFile.isEmpty()) {
        QFile legacy(options_.legacyCopyFile);
        if (legacy.open(QIODevice::ReadOnly)) {
            const QStringList names = parseSimpleIndex(legacy.readAll());
            if (!names.isEmpty()) {
                // The cache just written counts as fresh: no download
                // follows it. One that could not be written is stale, and
                // the download starts behind.
                writeCache(names);
                refreshIfStale();
                return names;
            }
        }
    }
    // Reached when neither file gave a name; this blocks the caller until the download ends.
    return fetch();
}

void QuelboPyPIPackageNameSource::refreshIfStale()
{
    const QFileInfo info(options_.cacheFile);
    std::optional<QDateTime> modified;
    // A missing file leaves the time unset, which isStale() takes as stale.
    if (info.exists())
        modified = info.lastModified();
    if (!isStale(modified, QDateTime::currentDateTime()))
        return;
    // exchange() tests and sets the flag in one step, so of several threads that find the cache
    // stale only one queues a refresh.
    if (refreshing_.exchange(true))
        return;
    // The queued task holds only a weak pointer: a source destroyed before the task starts is not
    // revived, and nothing is downloaded. The flag is lowered after fetch() whether it succeeded
    // or not, so a later load() can try again.
    std::weak_ptr<QuelboPyPIPackageNameSource> weak = weak_from_this();
    QThreadPool *pool = options_.refreshPool ? options_.refreshPool : QuelboApplicationThreadPool::current();
    pool->start([weak] {
        if (std::shared_ptr<QuelboPyPIPackageNameSource> source = weak.lock()) {
            (void)source->fetch();
            source->refreshing_ = false;
        }
    });
}

// The caller that finds no future in flight creates the promise and does the work; a null promise
// below therefore marks a caller that only waits. Waiters get the same result, errors included.
QuelboPyPIPackageNameSource::Names QuelboPyPIPackageNameSource::fetch()
{
    std::shared_ptr<QPromise<Names>> promise;
    QFuture<Names> shared;
    {
        QMutexLocker guard(&lock_);
        if (inFlight_) {
            shared = *inFlight_;
        } else {
            promise = std::make_shared<QPromise<Names>>();
            promise->start();
            inFlight_ = promise->future();
        }
    }
    if (!promise) {
        shared.waitForFinished();
        return shared.result();
    }

    Names names = download();
    if (names) {
        // The index gets the names before the cache is written. If that write fails, this call
        // reports cacheNotWritable, yet the names stay usable in memory.
        index_.setNames(*names);
        if (!writeCache(*names))
            names = std::unexpected(failed(QuelboPyPIPackageIndexErrorCode::cacheNotWritable, QFileInfo(options_.cacheFile).absolutePath()));
    }
    {
        QMutexLocker guard(&lock_);
        // Cleared before the promise is finished, so a caller arriving from here on starts a new
        // download. Those already waiting hold their own copy of the future and still get this
        // result.
        inFlight_.reset();
    }
    promise->addResult(names);
    promise->finish();
    return names;
}

QuelboPyPIPackageNameSource::Names QuelboPyPIPackageNameSource::download() const
{
    QuelboHttpRequest request;
    request.url = options_.indexUrl;
    request.headers = {{"Accept", "text/html"}};
    request.timeoutMs = options_.timeoutMs;
    request.maximumResponseBytes = options_.maximumPageBytes;
    // The exchange runs on the network thread's loop; this worker only waits.
    QFuture<QuelboHttpClient::Result> reply = QuelboHttpClient::sendOnNetworkThread(request);
    reply.waitForFinished();
    const QuelboHttpClient::Result result = reply.result();
    // The narrow cases come first. A failed connection counts as noConnection only when no status
    // had arrived; other failures, and any status but 200, become unavailable.
    if (!result && result.error().error == QuelboHttpError::timedOut)
        return std::unexpected(failed(QuelboPyPIPackageIndexErrorCode::timedOut));
    if (!result && result.error().error == QuelboHttpError::connectionFailed && result.error().status == 0)
        return std::unexpected(failed(QuelboPyPIPackageIndexErrorCode::noConnection));
    if (!result || result->status != 200)
        return std::unexpected(unavailable());
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The assignment to a QString makes the decoder do its work, so hasError() may be asked only
    // afterwards. The names themselves are parsed from the raw bytes.
    const QString text = decoder.decode(result->body);
    if (decoder.hasError())
        return std::unexpected(unavailable());
    // A page whose end is missing was cut short, even where the connection's
    // end was taken for the body's: the index always closes its document.
    const QByteArray tail = result->body.right(64).trimmed().toLower();
    if (!tail.endsWith("</html>"))
        return std::unexpected(unavailable());
    QStringList names = parseSimpleIndex(result->body);
    // A complete page without a single name is an error, so an empty list never replaces the names
    // already held.
    if (names.isEmpty())
        return std::unexpected(unavailable());
    return names;
}
