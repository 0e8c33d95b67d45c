#include "support/TestHttpServer.h"

#include "apps/quelbo/helper_client/QuelboPackageEntry.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageNameSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrent>

#include <gtest/gtest.h>

namespace {

using Index = QuelboPyPIPackageIndex;
using Source = QuelboPyPIPackageNameSource;

// The index's simple page as it is served: a head whose meta line also holds
// `">`, then one anchor a line with the display name as its text.
QByteArray simplePage(const QStringList &displayNames)
{
    QByteArray page = "<!DOCTYPE html>\n<html>\n  <head>\n"
                      "    <meta name=\"pypi:repository-version\" content=\"1.4\">\n"
                      "    <title>Simple index</title>\n  </head>\n  <body>\n";
    for (const QString &name : displayNames)
        page += "    <a href=\"/simple/" + Index::normalizedName(name).toUtf8() + "/\">" + name.toUtf8() + "</a>\n";
    page += "  </body>\n</html>\n";
    return page;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeCache(const QString &path, const QByteArray &text, qint64 ageSeconds)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

struct Fixture {
    QTemporaryDir dir;
    TestHttpServer server;
    Index index;
    std::shared_ptr<Source> source;

    explicit Fixture(qint64 maximumPageBytes = 64 * 1024 * 1024)
    {
        EXPECT_TRUE(server.listen());
        Source::Options options;
        options.indexUrl = server.url(QStringLiteral("/simple/"));
        options.cacheFile = dir.filePath(QStringLiteral("Quelbo/PyPI/package-names-v1.txt"));
        options.maximumPageBytes = maximumPageBytes;
        options.timeoutMs = 10000;
        source = Source::create(index, options);
        index.setLoader([s = source] { return s->load(); });
    }
    QString cacheFile() const { return dir.filePath(QStringLiteral("Quelbo/PyPI/package-names-v1.txt")); }
    void waitForRefresh()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !source->isRefreshing(); }, 15000));
    }
};

TEST(PackageNameSource, NormalisesNamesAndParsesThePageAndTheCache)
{
    const std::pair<const char *, const char *> normalised[] = {
        {"Django_REST.framework", "django-rest-framework"},
        {"A--B", "a-b"},
        {"_private", "-private"},
        {"zope.interface.", "zope-interface-"},
        {" Spaced ", " spaced "},
    };
    for (const auto &[raw, expected] : normalised)
        EXPECT_EQ(Index::normalizedName(raw), expected) << raw;

    EXPECT_EQ(Source::parseSimpleIndex(simplePage({"b", "a", "a"})), (QStringList{"a", "b"}));
    EXPECT_EQ(Source::parseSimpleIndex(simplePage({"Flask", "flask", "Django_REST.framework", "aiohttp"})),
              (QStringList{"aiohttp", "django-rest-framework", "flask"}));
    // A line whose anchor never closes, an empty anchor and a line without
    // an end all drop out; the last line may lack its line feed.
    EXPECT_EQ(Source::parseSimpleIndex("<a href=\"/x/\">broken\n<a href=\"/y/\"></a>\n<a href=\"/z/\">Zed</a>"),
              (QStringList{"zed"}));
    EXPECT_TRUE(Source::parseSimpleIndex("<html><body></body></html>\n").isEmpty());

    EXPECT_EQ(Source::parseCacheFile(QString::fromUtf8("alpha\r\nbeta\n\n gamma \rdelta\u2028eps\x0b\x0czeta\n")),
              (QStringList{"alpha", "beta", " gamma ", "delta", "eps", "zeta"}));
}

TEST(PackageNameSource, CacheIsStaleOnlyAfterMoreThanAWeek)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000);
    const struct {
        std::optional<QDateTime> modified;
        bool stale;
    } cases[] = {
        {std::nullopt, true},
        {QDateTime(), true},
        {now.addSecs(-604800), false},
        {now.addSecs(-604801), true},
        {now.addSecs(-10), false},
        {now.addSecs(3600), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Source::isStale(c.modified, now), c.stale) << (c.modified ? c.modified->toString().toStdString() : "none");
}

TEST(PackageNameSource, DownloadsThePageAndWritesTheCache)
{
    Fixture f;
    f.server.route("GET", "/simple/", TestHttpServer::Response{200, {{"Content-Type", "text/html"}},
                                                               simplePage({"requests", "Flask", "flask_login"})});
    auto names = f.index.names();
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (QStringList{"flask", "flask-login", "requests"}));
    EXPECT_EQ(readFile(f.cacheFile()), "flask\nflask-login\nrequests\n");
    ASSERT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(f.server.requests().first().headers.value("accept"), "text/html");

    // A later index of the same process, and one reading the fresh cache,
    // ask nothing.
    EXPECT_EQ(*f.index.names(), *names);
    Index second;
    auto source = Source::create(second, {f.server.url(QStringLiteral("/simple/")), f.cacheFile()});
    second.setLoader([source] { return source->load(); });
    EXPECT_EQ(*second.names(), *names);
    EXPECT_FALSE(source->isRefreshing());
    EXPECT_EQ(f.server.requests().size(), 1);
}

TEST(PackageNameSource, StaleCacheIsAnsweredAtOnceAndRefreshedOnce)
{
    Fixture f;
    f.server.route("GET", "/simple/", TestHttpServer::Response{200, {}, simplePage({"new-one", "old"}), {}, 0, 300});
    writeCache(f.cacheFile(), "old\n", 604801 + 5);
    EXPECT_EQ(*f.index.names(), (QStringList{"old"}));
    f.waitForRefresh();
    EXPECT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(*f.index.names(), (QStringList{"new-one", "old"}));
    EXPECT_EQ(readFile(f.cacheFile()), "new-one\nold\n");

    Fixture fresh;
    writeCache(fresh.cacheFile(), "old\n", 604800 - 5);
    EXPECT_EQ(*fresh.index.names(), (QStringList{"old"}));
    EXPECT_FALSE(fresh.source->isRefreshing());
    EXPECT_TRUE(fresh.server.requests().isEmpty());
}

TEST(PackageNameSource, FailedDownloadsLeaveTheIndexUnavailableOrKeepTheCachedNames)
{
    const QByteArray page = simplePage({"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"});
    const struct {
        const char *what;
        TestHttpServer::Response response;
        qint64 cap;
    } cases[] = {
        {"server error", {500, {}, "oops"}, 1 << 20},
        {"not modified", {304}, 1 << 20},
        {"non-authoritative", {203, {}, page}, 1 << 20},
        {"no anchors", {200, {}, "<html><body></body></html>\n"}, 1 << 20},
        {"not UTF-8", {200, {}, "<a href=\"/x/\">caf\xe9</a>\n"}, 1 << 20},
        {"truncated", {200, {}, {}, {page.left(120), page.mid(120, 80)}, 0, 0, false, true}, 1 << 20},
        {"over the cap", {200, {}, page}, page.size() - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture first(c.cap);
        first.server.route("GET", "/simple/", c.response);
        auto missing = first.index.names();
        ASSERT_FALSE(missing.has_value());
        EXPECT_EQ(missing.error().errorDescription(),
                  "The PyPI package index is unavailable. Check the network connection and try again.");
        EXPECT_FALSE(QFile::exists(first.cacheFile()));

        Fixture cached(c.cap);
        cached.server.route("GET", "/simple/", c.response);
        writeCache(cached.cacheFile(), "kept\n", 8 * 86400);
        EXPECT_EQ(*cached.index.names(), (QStringList{"kept"}));
        cached.waitForRefresh();
        // One refresh; the network layer may send its GET once more over a
        // new connection when the first closes in the middle of the answer.
        EXPECT_GE(cached.server.requests().size(), 1);
        EXPECT_LE(cached.server.requests().size(), 2);
        EXPECT_EQ(*cached.index.names(), (QStringList{"kept"}));
        EXPECT_EQ(readFile(cached.cacheFile()), "kept\n");
        EXPECT_FALSE(cached.source->fetch().has_value());
        EXPECT_EQ(*cached.index.names(), (QStringList{"kept"}));
    }
}

// The saved copy of the page from earlier versions seeds the cache: names at
// once, with no request. The cache it wrote counts as fresh, so no download
// follows; when the cache could not be written, the download refreshes the
// names behind.
TEST(PackageNameSource, TheKeptCopyOfThePageSeedsTheCache)
{
    for (const bool cacheWritable : {true, false}) {
        SCOPED_TRACE(cacheWritable ? "the cache is written" : "the cache cannot be written");
        QTemporaryDir dir;
        TestHttpServer server;
        ASSERT_TRUE(server.listen());
        server.route("GET", "/simple/", TestHttpServer::Response{200, {}, simplePage({"kept", "newer"}), {}, 0, 200});
        const QString legacy = dir.filePath(QStringLiteral("PyPI/pypi_index.html"));
        QDir().mkpath(QFileInfo(legacy).absolutePath());
        QFile copy(legacy);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(simplePage({"Kept"}));
        copy.close();
        // A file where the cache's folder should be takes no cache.
        if (!cacheWritable) {
            QFile blocker(dir.filePath(QStringLiteral("cache")));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        Index index;
        Source::Options options;
        options.indexUrl = server.url(QStringLiteral("/simple/"));
        options.cacheFile = dir.filePath(QStringLiteral("cache/package-names-v1.txt"));
        options.legacyCopyFile = legacy;
        auto source = Source::create(index, options);
        index.setLoader([source] { return source->load(); });

        EXPECT_EQ(*index.names(), (QStringList{"kept"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !source->isRefreshing(); }, 15000));
        if (cacheWritable) {
            QTest::qWait(300);
            EXPECT_TRUE(server.requests().isEmpty()) << "a fresh cache is not downloaded again";
            EXPECT_EQ(*index.names(), (QStringList{"kept"}));
            EXPECT_EQ(readFile(options.cacheFile), "kept\n");
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 15000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return *index.names() == (QStringList{"kept", "newer"}); }, 15000));
        }
        EXPECT_EQ(readFile(legacy), simplePage({"Kept"})) << "the kept copy is never written";
    }
}

// A failed first download says why: no answer in time, nobody listening, or
// a cache folder that takes no file.
TEST(PackageNameSource, AFailedDownloadSaysItsRealCause)
{
    QTemporaryDir dir;
    TestHttpServer slow;
    ASSERT_TRUE(slow.listen());
    slow.route("GET", "/simple/", TestHttpServer::Response{200, {}, simplePage({"late"}), {}, 0, 3000});
    // A port that was just free: nobody listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/simple/").arg(probe.serverPort()));
    probe.close();
    TestHttpServer fine;
    ASSERT_TRUE(fine.listen());
    fine.route("GET", "/simple/", TestHttpServer::Response{200, {}, simplePage({"requests"})});
    // A file where the cache's folder would go: no folder can be made there.
    const QString notAFolder = dir.filePath(QStringLiteral("taken"));
    QFile taken(notAFolder);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    const struct {
        const char *what;
        QUrl url;
        QString cacheFile;
        int timeoutMs;
        QString said;
    } cases[] = {
        {"no answer in time", slow.url(QStringLiteral("/simple/")), dir.filePath(QStringLiteral("a/names.txt")), 300,
         QStringLiteral("The PyPI package index did not answer in time. Try again later.")},
        {"nobody listening", nobody, dir.filePath(QStringLiteral("b/names.txt")), 10000,
         QStringLiteral("Quelbo could not connect to the PyPI package index. Check the network connection and try again.")},
        {"cache folder not writable", fine.url(QStringLiteral("/simple/")), notAFolder + QStringLiteral("/names.txt"), 10000,
         QStringLiteral("The package names were downloaded, but Quelbo could not save them in ") + notAFolder
             + QStringLiteral(". Make that folder writable and try again.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Index index;
        Source::Options options;
        options.indexUrl = c.url;
        options.cacheFile = c.cacheFile;
        options.legacyCopyFile = dir.filePath(QStringLiteral("none.html"));
        options.timeoutMs = c.timeoutMs;
        auto source = Source::create(index, options);
        index.setLoader([source] { return source->load(); });
        const auto names = index.names();
        ASSERT_FALSE(names.has_value());
        EXPECT_EQ(names.error().errorDescription(), c.said);
    }
}

TEST(PackageNameSource, ConcurrentFirstSearchesShareOneDownload)
{
    Fixture f;
    f.server.route("GET", "/simple/", TestHttpServer::Response{200, {}, simplePage({"numpy", "pandas"}), {}, 0, 500});
    QFuture<Source::Names> one = QtConcurrent::run([&] { return f.index.names(); });
    QFuture<Source::Names> two = QtConcurrent::run([&] { return f.index.names(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return one.isFinished() && two.isFinished(); }, 15000));
    ASSERT_TRUE(one.result().has_value());
    ASSERT_TRUE(two.result().has_value());
    EXPECT_EQ(*one.result(), (QStringList{"numpy", "pandas"}));
    EXPECT_EQ(*two.result(), *one.result());
    EXPECT_EQ(f.server.requests().size(), 1);
}

TEST(PackageNameSource, SuggestionsStopAtTheLimitInListOrder)
{
    QStringList names;
    for (int i = 39; i >= 0; --i)
        names.append(QStringLiteral("Pkg_%1").arg(i, 2, 10, QLatin1Char('0')));
    names << "pkf" << "pkh";
    Index index;
    index.setNames(names);
    const QStringList found = Index::suggestions(*index.names(), " pkg.", 30);
    ASSERT_EQ(found.size(), 30);
    EXPECT_EQ(found.first(), "pkg-00");
    EXPECT_EQ(found.last(), "pkg-29");
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
}

TEST(PackageEntry, SplitsTheInstalledVersionOffALine)
{
    const struct {
        const char *line;
        const char *name;
        std::optional<QString> version;
    } cases[] = {
        {"requests 2.31.0", "requests", "2.31.0"},
        {"requests-2.31.0", "requests", "2.31.0"},
        {"python-dateutil 2.8.2", "python-dateutil", "2.8.2"},
        {"my-package", "my-package", std::nullopt},
        {"pkg v1.0", "pkg v1.0", std::nullopt},
        {"tool 1.0 (editable)", "tool", "1.0 (editable)"},
        {"  \tspaced 1.2\t ", "spaced", "1.2"},
        {"lib-a-b-3", "lib-a-b", "3"},
        {"arabic \u0661.2", "arabic", QString::fromUtf8("\u0661.2")},
        {"roman-\u2163", "roman", QString::fromUtf8("\u2163")},
        {"trailing ", "trailing", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto &c : cases) {
        const QString line = QString::fromUtf8(c.line);
        const QuelboPackageEntry entry = QuelboPackageEntry::fromLine(line);
        EXPECT_EQ(entry.id, line) << c.line;
        EXPECT_EQ(entry.name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(entry.installedVersion, c.version) << c.line;
        EXPECT_FALSE(entry.latestVersion.has_value()) << c.line;
    }
}

} // namespace
