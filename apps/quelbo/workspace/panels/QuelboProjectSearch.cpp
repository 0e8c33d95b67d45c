#include "QuelboProjectSearch.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboFindFileOrder.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceOrder.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- The walk ------------------------------------------------------------------

struct Entry {
    QByteArray name;
    bool isDirectory = false;
};

// The entries of a folder in the file system's order, hidden ones left out;
// each folder is entered once, however many links lead to it.
class Walker {
public:
    // False when the folder cannot be listed or was listed already.
    bool list(const QByteArray &path, QList<Entry> &entries)
    {
        entries.clear();
        DIR *dir = ::opendir(path.constData());
        if (!dir)
            return false;
        struct stat folder {};
        if (::fstat(::dirfd(dir), &folder) != 0 || !visited_.insert({folder.st_dev, folder.st_ino}).second) {
            ::closedir(dir);
            return false;
        }
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            Entry item{QByteArray(entry->d_name), entry->d_type == DT_DIR};
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat target {};
                item.isDirectory = ::fstatat(::dirfd(dir), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
            }
            entries.append(std::move(item));
        }
        ::closedir(dir);
        return true;
    }

private:
    std::set<std::pair<dev_t, ino_t>> visited_;
};

bool cancelledNow(const QuelboProjectSearch::Cancelled &cancelled) { return cancelled && cancelled(); }

QString extensionOf(const QByteArray &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        return {};
    return QString::fromUtf8(name.mid(dot + 1)).toLower();
}

// ---- Reading and matching ----------------------------------------------------------

// The whole file when it is a regular file no larger than the limit.
bool readSmallFile(const QByteArray &path, QByteArray &buffer)
{
    // A named pipe, socket or device is never opened: opening a pipe waits
    // for a writer, and a device may act on the open. The open does not wait
    // either, in case the entry changed since.
    struct stat before {};
    if (::stat(path.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > QuelboProjectSearch::sizeLimit) {
        ::close(fd);
        return false;
    }
    buffer.resize(info.st_size);
    qsizetype done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + done, size_t(buffer.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    buffer.resize(done);
    return true;
}

bool isASCII(const char *data, qsizetype size)
{
    // Eight bytes at a time: this runs over every byte of every file.
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        any |= word;
    }
    for (; i < size; ++i)
        any |= static_cast<unsigned char>(data[i]);
    return (any & 0x8080808080808080ULL) == 0;
}

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Horspool's search for an ASCII needle, ignoring ASCII letter case, with a
// shift for every byte value.
class FoldedSearcher {
public:
    explicit FoldedSearcher(const QByteArray &needle) : needle_(needle.toLower())
    {
        const qsizetype m = needle_.size();
        skip_.fill(std::max<qsizetype>(m, 1));
        for (qsizetype i = 0; i + 1 < m; ++i) {
            skip_[static_cast<unsigned char>(needle_[i])] = m - 1 - i;
            skip_[static_cast<unsigned char>(asciiUpper(needle_[i]))] = m - 1 - i;
        }
    }

    qsizetype find(const QByteArray &text, qsizetype from) const
    {
        const qsizetype m = needle_.size();
        if (m == 0)
            return from <= text.size() ? from : -1;
        const char *data = text.constData();
        const char *needle = needle_.constData();
        const char last = needle[m - 1];
        for (qsizetype i = from; i + m <= text.size();) {
            const char tail = data[i + m - 1];
            if (asciiLower(tail) == last) {
                qsizetype k = 0;
                while (k + 1 < m && asciiLower(data[i + k]) == needle[k])
                    ++k;
                if (k + 1 >= m)
                    return i;
            }
            i += skip_[static_cast<unsigned char>(tail)];
        }
        return -1;
    }

private:
    QByteArray needle_;
    std::array<qsizetype, 256> skip_{};
};

// A query matched against one file, in the text's own units (bytes of an
// ASCII file, UTF-16 of any other): the next occurrence from a position.
class Matcher {
public:
    explicit Matcher(const QString &query)
        : text_(query.normalized(QString::NormalizationForm_C))
        , bytes_(text_.toUtf8())
        , ascii_(::isASCII(bytes_.constData(), bytes_.size()))
        , searcher_(bytes_)
    {
        // Only those that turn into a character of the query matter.
        const QByteArray folded = bytes_.toLower();
        const struct {
            char becomes;
            const char *utf8;
        } specials[] = {{'k', "\xE2\x84\xAA"}, {'s', "\xC5\xBF"}, {';', "\xCD\xBE"}, {'`', "\xE1\xBF\xAF"}};
        for (const auto &special : specials) {
            if (folded.contains(special.becomes))
                specials_.append(QByteArray(special.utf8));
        }
    }
    bool plainASCII() const { return ascii_; }
    // The length of an occurrence in the texts searched (UTF-16 units, or
    // bytes of an ASCII text, which are the same there).
    qsizetype length() const { return text_.size(); }
    qsizetype next(const QByteArray &text, qsizetype from) const { return searcher_.find(text, from); }

    // Whether an ASCII query can occur in a UTF-8 text once it is composed
    // and case folded: only if its bytes hold the query as they stand, or
    // one of the few characters that compose or fold into ASCII (KELVIN
    // SIGN, LATIN SMALL LETTER LONG S, GREEK QUESTION MARK, GREEK VARIA).
    // Most files are left at that, without decoding them.
    bool mayOccurIn(const QByteArray &utf8) const
    {
        if (searcher_.find(utf8, 0) >= 0)
            return true;
        for (const QByteArray &special : specials_) {
            if (utf8.contains(special))
                return true;
        }
        return false;
    }
    qsizetype next(const QString &text, qsizetype from) const { return text.indexOf(text_, from, Qt::CaseInsensitive); }

private:
    QString text_;
    QByteArray bytes_;
    bool ascii_;
    FoldedSearcher searcher_;
    QList<QByteArray> specials_;
};

QString lineText(const QByteArray &text, qsizetype start, qsizetype end) { return QString::fromLatin1(text.constData() + start, end - start); }
QString lineText(const QString &text, qsizetype start, qsizetype end) { return text.mid(start, end - start); }

// The matches of one text: the first occurrence on each line, in line order, up to `cap`.
template <typename Text>
QList<QuelboFindMatch> matchLines(const Text &text, const Matcher &matcher, qint64 cap, const QString &idPrefix)
{
    QList<QuelboFindMatch> matches;
    qsizetype from = 0;
    qsizetype counted = 0; // line feeds counted up to here
    qint64 line = 1;
    while (qint64(matches.size()) < cap && from <= text.size()) {
        const qsizetype at = matcher.next(text, from);
        if (at < 0)
            break;
        line += std::count(text.cbegin() + counted, text.cbegin() + at, '\n');
        counted = at;
        const qsizetype start = at == 0 ? 0 : text.lastIndexOf('\n', at - 1) + 1;
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        // The line's other occurrences count, apart from one another.
        qint64 occurrences = 1;
        for (qsizetype next = at + std::max<qsizetype>(matcher.length(), 1);
             next < end && (next = matcher.next(text, next)) >= 0 && next < end;
             next += std::max<qsizetype>(matcher.length(), 1))
            ++occurrences;
        matches.append({idPrefix + QString::number(line), line, qint64(at - start) + 1, qint64(matcher.length()),
                        QuelboProjectSearch::snippet(lineText(text, start, end), at - start), occurrences});
        // One match per line: go on after this line's feed.
        line += end < text.size() ? 1 : 0;
        counted = end < text.size() ? end + 1 : end;
        from = end + 1;
    }
    return matches;
}

// The text of a file that may be searched: none for a binary or non-UTF-8 file.
std::optional<QString> decodedText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

const QSet<QString> &QuelboProjectSearch::skippedDirectoryNames()
{
    static const QSet<QString> names{QStringLiteral(".git"),         QStringLiteral(".venv"),          QStringLiteral("venv"),
                                     QStringLiteral("__pycache__"),  QStringLiteral("node_modules"),   QStringLiteral(".build"),
                                     QStringLiteral(".mypy_cache"), QStringLiteral(".pytest_cache")};
    return names;
}

const QSet<QString> &QuelboProjectSearch::binaryExtensions()
{
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const char *e : {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "ico", "icns", "webp", "heic", "pdf", "zip",
                              "gz", "tar", "bz2", "xz", "whl", "egg", "jar", "so", "dylib", "a", "o", "pyc", "pyo", "pyd",
                              "bin", "exe", "dll", "mp3", "mp4", "mov", "wav", "aiff", "avi", "mkv", "ttf", "otf", "woff",
                              "woff2", "db", "sqlite", "sqlite3", "npy", "npz", "pkl"})
            set.insert(QString::fromLatin1(e));
        return set;
    }();
    return extensions;
}

bool QuelboProjectSearch::isEnterableFolder(const QString &name)
{
    return !skippedDirectoryNames().contains(name) && !name.startsWith(QStringLiteral(".quelbo"))
        && !name.endsWith(QStringLiteral(".egg-info"));
}

QString QuelboProjectSearch::snippet(const QString &line, qsizetype occurrence)
{
    qsizetype start = 0;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    qsizetype end = line.size();
    if (end > start && line[end - 1] == u'\r')
        --end;
    if (start >= end)
        return {};
    const QStringView rest = QStringView(line).mid(start, end - start);
    const qsizetype anchor = std::max<qsizetype>(occurrence - start, 0);
    // Offsets of user-perceived characters; one per unit in ASCII text.
    QList<qsizetype> boundaries;
    const bool simple = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.unicode() < 0x80; });
    const auto graphemeAt = [&](qsizetype offset) -> qsizetype {
        if (simple)
            return offset;
        return std::upper_bound(boundaries.cbegin(), boundaries.cend(), offset) - boundaries.cbegin() - 1;
    };
    const auto offsetOf = [&](qsizetype grapheme) -> qsizetype {
        if (simple)
            return std::min(grapheme, rest.size());
        return grapheme < boundaries.size() ? boundaries[grapheme] : rest.size();
    };
    if (!simple) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, rest.toString());
        for (qsizetype at = 0; at >= 0 && at < rest.size(); at = finder.toNextBoundary())
            boundaries.append(at);
    }
    const qsizetype anchorGrapheme = graphemeAt(std::min(anchor, rest.size()));
    if (anchorGrapheme < 15)
        return rest.left(offsetOf(snippetLength)).toString();
    const qsizetype first = anchorGrapheme - 12;
    const qsizetype from = offsetOf(first);
    return QStringLiteral("\u2026") + rest.mid(from, offsetOf(first + snippetLength) - from).toString();
}

namespace {

// A file that holds the query, with its first matches (at most the scan's
// per-file cap), in the walk's order.
struct Hit {
    QByteArray path;
    QByteArray name;
    QList<QuelboFindMatch> matches;
};

// The matches of one file the search may read; none for a file it skips.
QList<QuelboFindMatch> matchFile(const QByteArray &path, const Matcher &matcher, qint64 cap, QByteArray &bytes)
{
    if (!readSmallFile(path, bytes))
        return {};
    const qsizetype sniff = std::min<qsizetype>(bytes.size(), QuelboProjectSearch::binarySniffLength);
    if (std::memchr(bytes.constData(), 0, size_t(sniff)))
        return {};
    const QString idPrefix = QFile::decodeName(path) + u'#';
    if (isASCII(bytes.constData(), bytes.size())) {
        if (!matcher.plainASCII())
            return {}; // no fold of a non-ASCII query is plain ASCII text
        return matchLines(bytes, matcher, cap, idPrefix);
    }
    if (matcher.plainASCII() && !matcher.mayOccurIn(bytes))
        return {};
    const auto text = decodedText(bytes);
    if (!text)
        return {};
    return matchLines(*text, matcher, cap, idPrefix);
}

// Every searchable file under the root that holds the query, in the walk's
// order with the Python sources before the other kinds, each with up to `fileCap` matches; the walk stops once the files
// before it hold `totalCap` matches (0: no cap). Nothing when cancelled.
//
// One thread walks the folders and queues the files it meets; a pool of
// this scan's own, one thread a core, reads and matches them, each file
// claimed in queue order into its own slot, so the result is the one a
// single thread would give. Files already claimed finish even when the cap
// is reached meanwhile; what lies past the cap is dropped by the caller.
class ParallelScan {
public:
    ParallelScan(const QString &query, const QuelboProjectSearch::Cancelled &cancelled, qint64 fileCap, qint64 totalCap)
        : query_(query), cancelledCheck_(cancelled), fileCap_(fileCap), totalCap_(totalCap)
    {
    }

    std::optional<QList<Hit>> run(const QUrl &root)
    {
        QThreadPool pool;
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        pool.setExpiryTimeout(-1);
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([this] { work(); });
        walk(root);
        {
            const QMutexLocker lock(&mutex_);
            // The other kinds queue behind every source file, so the cap is
            // reached in the sources before a top-level SVG or read-me counts.
            if (!stopping())
                for (QList<Slot> &later : later_)
                    for (Slot &slot : later)
                        slots_.push_back(std::move(slot));
            walked_ = true;
            queued_.wakeAll();
        }
        pool.waitForDone();
        if (cancelled_.load() || cancelledNow(cancelledCheck_))
            return std::nullopt;
        QList<Hit> hits;
        for (Slot &slot : slots_) {
            if (!slot.done)
                break; // past the cap: never claimed
            if (!slot.matches.isEmpty())
                hits.append({std::move(slot.path), std::move(slot.name), std::move(slot.matches)});
        }
        return hits;
    }

private:
    struct Slot {
        QByteArray path;
        QByteArray name;
        QList<QuelboFindMatch> matches;
        bool done = false;
    };

    bool stopping() const { return enough_.load(std::memory_order_relaxed) || cancelled_.load(std::memory_order_relaxed); }

    void walk(const QUrl &root)
    {
        Walker walker;
        QList<QByteArray> stack{QFile::encodeName(root.toLocalFile())};
        QList<Entry> entries;
        QList<Slot> batch;
        while (!stack.isEmpty() && !stopping()) {
            const QByteArray folder = stack.takeLast();
            if (cancelledNow(cancelledCheck_)) {
                cancelled_ = true;
                return;
            }
            if (!walker.list(folder, entries))
                continue;
            batch.clear();
            for (const Entry &entry : std::as_const(entries)) {
                QByteArray path = folder + '/' + entry.name;
                if (entry.isDirectory) {
                    if (QuelboProjectSearch::isEnterableFolder(QFile::decodeName(entry.name)))
                        stack.append(std::move(path));
                    continue;
                }
                if (QuelboProjectSearch::binaryExtensions().contains(extensionOf(entry.name)))
                    continue;
                const auto kind = QuelboFindFileOrder::kindOf(QFile::decodeName(entry.name));
                if (kind == QuelboFindFileOrder::Kind::source)
                    batch.append({std::move(path), entry.name, {}, false});
                else
                    later_[kind == QuelboFindFileOrder::Kind::text ? 0 : 1].append({std::move(path), entry.name, {}, false});
            }
            if (batch.isEmpty())
                continue;
            const QMutexLocker lock(&mutex_);
            for (Slot &slot : batch)
                slots_.push_back(std::move(slot));
            queued_.wakeAll();
        }
    }

    void work()
    {
        const Matcher matcher(query_);
        QByteArray bytes;
        QMutexLocker lock(&mutex_);
        for (;;) {
            while (next_ >= slots_.size() && !walked_ && !stopping())
                queued_.wait(&mutex_);
            if (stopping() || next_ >= slots_.size())
                return;
            Slot &slot = slots_[next_++];
            lock.unlock();
            // Slots never move: the queue only grows at its end.
            slot.matches = matchFile(slot.path, matcher, fileCap_, bytes);
            if (cancelledNow(cancelledCheck_))
                cancelled_ = true;
            lock.relock();
            slot.done = true;
            // The files finished in an unbroken run from the first decide the cap.
            while (finished_ < slots_.size() && slots_[finished_].done)
                found_ += slots_[finished_++].matches.size();
            if (totalCap_ > 0 && found_ >= totalCap_)
                enough_ = true;
            if (stopping())
                queued_.wakeAll();
        }
    }

    const QString query_;
    const QuelboProjectSearch::Cancelled cancelledCheck_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> enough_{false};
    const qint64 fileCap_;
    const qint64 totalCap_;

    QMutex mutex_;
    QWaitCondition queued_;
    std::deque<Slot> slots_; // guarded by mutex_, but a claimed slot belongs to its worker
    std::array<QList<Slot>, 2> later_; // the walk's own: text, then assets, queued once it ends
    size_t next_ = 0;
    size_t finished_ = 0;
    qint64 found_ = 0;
    bool walked_ = false;
};

std::optional<QList<Hit>> scan(const QString &query, const QUrl &root, const QuelboProjectSearch::Cancelled &cancelled,
                               qint64 fileCap, qint64 totalCap)
{
    ParallelScan scan(query, cancelled, fileCap, totalCap);
    return scan.run(root);
}

} // namespace

QString QuelboProjectSearch::shownPath(const QString &path, const QUrl &root)
{
    // As written: the walk names files by the root's own spelling, links and all.
    return QuelboPathContainment::relativePathAsWritten(path, QuelboTextUtil::standardizedPath(root))
        .value_or(QDir::cleanPath(path));
}

QuelboFindReport QuelboProjectSearch::search(const QString &query, const QUrl &root, const Cancelled &cancelled)
{
    if (query.isEmpty())
        return QuelboFindReport::empty();
    const auto hits = scan(query, root, cancelled, fileMatchLimit, matchLimit);
    if (!hits)
        return QuelboFindReport::empty();
    QuelboFindReport report;
    report.query = query;
    for (const Hit &hit : *hits) {
        // The files are taken in the walk's order until the matches reach the cap.
        if (report.matchCount >= matchLimit)
            break;
        QuelboFindFile found;
        const QString pathText = QFile::decodeName(hit.path);
        found.url = QUrl::fromLocalFile(pathText);
        found.name = QFile::decodeName(hit.name);
        found.relativePath = shownPath(pathText, root);
        found.matches = hit.matches.mid(0, matchLimit - report.matchCount);
        report.matchCount += found.matches.size();
        report.files.append(std::move(found));
    }
    report.truncated = report.matchCount >= matchLimit;
    std::stable_sort(report.files.begin(), report.files.end(), [](const QuelboFindFile &a, const QuelboFindFile &b) {
        return QuelboFindFileOrder::before(a.relativePath, b.relativePath);
    });
    return report;
}

QList<QUrl> QuelboProjectSearch::filesContaining(const QString &query, const QUrl &root, const Cancelled &cancelled)
{
    if (query.isEmpty())
        return {};
    const auto hits = scan(query, root, cancelled, 1, 0);
    if (!hits)
        return {};
    QList<std::pair<QString, QString>> files; // relative path, path
    files.reserve(hits->size());
    for (const Hit &hit : *hits) {
        const QString pathText = QFile::decodeName(hit.path);
        files.append({shownPath(pathText, root), pathText});
    }
    std::stable_sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return QuelboFindFileOrder::before(a.first, b.first); });
    QList<QUrl> urls;
    urls.reserve(files.size());
    for (const auto &file : std::as_const(files))
        urls.append(QUrl::fromLocalFile(file.second));
    return urls;
}

QList<QUrl> QuelboProjectSearch::projectFiles(const QUrl &root, qint64 limit, const Cancelled &cancelled)
{
    return listProjectFiles(root, limit, {}, cancelled);
}

QList<QUrl> QuelboProjectSearch::projectFilesAsFound(const QUrl &root, const Found &found, const Cancelled &cancelled)
{
    return listProjectFiles(root, std::numeric_limits<qint64>::max(), found, cancelled);
}

QList<QUrl> QuelboProjectSearch::listProjectFiles(const QUrl &root, qint64 limit, const Found &found, const Cancelled &cancelled)
{
    QStringList paths;
    Walker walker;
    QList<QByteArray> stack{QFile::encodeName(root.toLocalFile())};
    QList<Entry> entries;
    // What the walk found since the last batch was handed on.
    qsizetype handedOn = 0;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    const auto handOn = [&] {
        QList<QUrl> batch;
        batch.reserve(paths.size() - handedOn);
        for (qsizetype i = handedOn; i < paths.size(); ++i)
            batch.append(QUrl::fromLocalFile(paths[i]));
        handedOn = paths.size();
        sinceBatch.restart();
        found(batch);
    };
    while (!stack.isEmpty() && qint64(paths.size()) < limit) {
        if (found && paths.size() > handedOn
            && (paths.size() - handedOn >= foundBatchFiles || sinceBatch.elapsed() >= foundBatchMilliseconds))
            handOn();
        const QByteArray folder = stack.takeLast();
        if (cancelledNow(cancelled))
            return {};
        QThread::yieldCurrentThread();
        if (!walker.list(folder, entries))
            continue;
        for (const Entry &entry : std::as_const(entries)) {
            const QByteArray path = folder + '/' + entry.name;
            if (entry.isDirectory) {
                if (isEnterableFolder(QFile::decodeName(entry.name)))
                    stack.append(path);
                continue;
            }
            paths.append(QDir::cleanPath(QFile::decodeName(path)));
            if (qint64(paths.size()) >= limit)
                break;
        }
    }
    if (cancelledNow(cancelled))
        return {};
    if (found && paths.size() > handedOn)
        handOn();
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString &a, const QString &b) { return QuelboWorkspaceOrder::localizedCompare(a, b) < 0; });
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString &path : std::as_const(paths))
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

QFuture<QuelboFindReport> QuelboProjectSearch::searchInBackground(const QString &query, const QUrl &root)
{
    return QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::search), [query, root](QPromise<QuelboFindReport> &promise) {
        promise.addResult(search(query, root, [&promise] { return promise.isCanceled(); }));
    });
}

QFuture<QList<QUrl>> QuelboProjectSearch::projectFilesInBackground(const QUrl &root, qint64 limit)
{
    return QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::search), [root, limit](QPromise<QList<QUrl>> &promise) {
        promise.addResult(projectFiles(root, limit, [&promise] { return promise.isCanceled(); }));
    });
}
