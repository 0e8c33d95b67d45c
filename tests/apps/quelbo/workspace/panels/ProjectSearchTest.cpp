// The project-wide search and file listing over real folders.
#include "apps/quelbo/workspace/model/QuelboWorkspaceOrder.h"
#include "apps/quelbo/workspace/panels/QuelboProjectSearch.h"
#include "support/SpecialEntries.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

// Searches real files in a temporary folder and checks what the reports hold: which files are
// read, their order, where each match lies, and when the caps cut the list. A test writes its
// files first and then searches, since each call walks the folder as it stands. Tests that need
// several trees swap a new folder into the shared root. The listing functions filesContaining and
// projectFiles run over the same root, and the first is held to the report's order. The snippet
// and shown-path tables work on strings alone and need no files.
class ProjectSearchTest : public ::testing::Test {
protected:
    // Creates the parent folders as needed. The file is closed when the function returns, so its
    // bytes are on disk before any search. A failed ASSERT leaves only this helper: the failure is
    // recorded, but the calling test goes on.
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = root.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QuelboFindReport search(const QString &query) { return QuelboProjectSearch::search(query, QUrl::fromLocalFile(root.path())); }
    QStringList files(const QuelboFindReport &report)
    {
        QStringList list;
        for (const auto &file : report.files)
            list << file.relativePath;
        return list;
    }
    // Each line ends in a newline, so a word in the line gives exactly count matching lines.
    static QByteArray lines(int count, const QByteArray &line)
    {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += line + '\n';
        return text;
    }
    // The folder and its contents are removed with the fixture, so no test sees another's files.
    QTemporaryDir root;
};

} // namespace

TEST_F(ProjectSearchTest, OneMatchPerLineIgnoringCaseWithLineNumbersAndIds)
{
    write("main.py", "import os\nprint('a'); PRINT(1); Print(2)\n\nx = 1\nprint(x)");
    const auto report = search(QStringLiteral("Print"));
    ASSERT_EQ(report.files.size(), 1);
    const auto &file = report.files[0];
    EXPECT_EQ(file.name, QStringLiteral("main.py"));
    EXPECT_EQ(file.relativePath, QStringLiteral("main.py"));
    ASSERT_EQ(file.matches.size(), 2);
    EXPECT_EQ(file.matches[0].line, 2);
    EXPECT_EQ(file.matches[1].line, 5);
    // The id joins the file's full path and the line number. There is one match per line, so it is
    // unique within a report.
    EXPECT_EQ(file.matches[0].id, root.path() + QStringLiteral("/main.py#2"));
    EXPECT_EQ(report.matchCount, 2);
    EXPECT_FALSE(report.truncated);
    // The summary counts each occurrence, as Replace does: three on line 2.
    EXPECT_EQ(file.matches[0].occurrences, 3);
    EXPECT_EQ(file.matches[1].occurrences, 1);
    EXPECT_EQ(report.summary(), QStringLiteral("4 matches in 1 file"));
    // An empty query finds nothing instead of matching every line.
    EXPECT_EQ(search(QString()), QuelboFindReport::empty());
    EXPECT_EQ(QuelboFindReport::empty().summary(), QStringLiteral("0 matches in 0 files"));
}

TEST_F(ProjectSearchTest, TheSummaryCountsOccurrencesApartInEveryText)
{
    // For "a", plain.txt gives 4 + 1 and accents.txt gives 3 + 1, nine in two files. For "aa", the
    // single "a" of "xa" is not enough, which leaves the two in "aaaa".
    write("plain.txt", "aaaa\nxa\n");
    write("accents.txt", "Café, CAFÉ, café\ncafé\n");
    const struct {
        const char *query;
        const char *summary;
    } cases[] = {
        {"aa", "2 matches in 1 file"},     // "aaaa" holds two apart, not three overlapping
        {"a", "9 matches in 2 files"},
        {"café", "4 matches in 1 file"},   // the decoded, non-ASCII road
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(search(QString::fromUtf8(c.query)).summary(), QString::fromUtf8(c.summary));
    }
}

TEST_F(ProjectSearchTest, CapsFortyPerFileAndThreeHundredInAll)
{
    write("big.py", lines(50, "needle"));
    auto report = search(QStringLiteral("needle"));
    EXPECT_EQ(report.files[0].matches.size(), 40);
    // Only the cap over the whole report sets truncated. Ten lines were dropped here by the cap
    // per file, and the flag stays false.
    EXPECT_FALSE(report.truncated);

    QTemporaryDir many;
    // The swap hands the old folder to the local variable, which deletes it at the end of the
    // test, and the search now sees an empty root.
    root.swap(many);
    for (int i = 0; i < 8; ++i)
        write(QStringLiteral("f%1.py").arg(i), lines(40, "needle"));
    report = search(QStringLiteral("needle"));
    // Eight files of 40 would give 320. Seven are taken whole, 280, and the remaining 20 come from
    // one more file, which is what the count of files with 20 matches checks.
    EXPECT_EQ(report.matchCount, 300);
    EXPECT_TRUE(report.truncated);
    ASSERT_EQ(report.files.size(), 8);
    qint64 twenty = 0;
    for (const auto &file : report.files)
        twenty += file.matches.size() == 20;
    EXPECT_EQ(twenty, 1);

    QTemporaryDir exact;
    root.swap(exact);
    for (int i = 0; i < 15; ++i)
        write(QStringLiteral("g%1.py").arg(i), lines(20, "needle"));
    // 15 files of 20 come to exactly 300. Reaching the cap is enough to set truncated, even though
    // no match was left out.
    report = search(QStringLiteral("needle"));
    EXPECT_EQ(report.matchCount, 300);
    EXPECT_TRUE(report.truncated);
}

TEST_F(ProjectSearchTest, TheCapIsSpentOnTheSourcesBeforeTheFilesAtTheTopOfTheTree)
{
    // Top-level files the walk meets first, each full of the word.
    write("AUTHORS", lines(40, "needle"));
    write("logo.svg", lines(40, "needle"));
    write("bin/tool", lines(40, "needle"));
    for (int i = 0; i < 8; ++i)
        write(QStringLiteral("src/pkg/m%1.py").arg(i), lines(40, "needle"));
    auto report = search(QStringLiteral("needle"));
    ASSERT_TRUE(report.truncated);
    // The eight modules alone hold 320 matches and use up the cap. Spent in the order of the walk,
    // it would have gone partly to the files at the top.
    EXPECT_EQ(report.matchCount, 300);
    for (const auto &file : report.files)
        EXPECT_TRUE(file.relativePath.startsWith(QStringLiteral("src/pkg/"))) << file.relativePath.toStdString();

    // Under the cap every file is listed, sources first, pictures last.
    QTemporaryDir few;
    root.swap(few);
    write("AUTHORS", "needle\n");
    write("logo.svg", "needle\n");
    write("bin/tool", "needle\n");
    write("src/a.py", "needle\n");
    write("README.md", "needle\n");
    report = search(QStringLiteral("needle"));
    EXPECT_FALSE(report.truncated);
    // Within the middle group the names sort without regard to case, so "bin/tool" stands between
    // "AUTHORS" and "README.md".
    EXPECT_EQ(files(report), (QStringList{"src/a.py", "AUTHORS", "bin/tool", "README.md", "logo.svg"}));
    QStringList containing;
    for (const QUrl &url : QuelboProjectSearch::filesContaining(QStringLiteral("needle"), QUrl::fromLocalFile(root.path())))
        containing << QuelboProjectSearch::shownPath(url.toLocalFile(), QUrl::fromLocalFile(root.path()));
    // Both functions must rank files alike, so the URLs are turned into the relative paths that
    // the report uses.
    EXPECT_EQ(containing, files(report));
}

TEST_F(ProjectSearchTest, FilesContainingListsEveryFilePastTheCapsInTheReportsOrder)
{
    for (int i = 0; i < 12; ++i)
        write(QStringLiteral("f%1.py").arg(i), lines(40, "needle"));
    // The length is given so that the zero byte becomes part of the content; without it the array
    // would end before the zero. That byte is what keeps the file out.
    write("skip.bin", QByteArray("needle\0", 7));
    write("__pycache__/m.py", "needle\n");
    write("other.py", "nothing here\n");
    const auto report = search(QStringLiteral("NEEDLE"));
    ASSERT_TRUE(report.truncated);
    // 12 files of 40 make 480 matches, so the report's cap of 300 leaves files out, and the full
    // list below has something more to show.
    ASSERT_LT(report.files.size(), 12);

    const QList<QUrl> all = QuelboProjectSearch::filesContaining(QStringLiteral("NEEDLE"), QUrl::fromLocalFile(root.path()));
    ASSERT_EQ(all.size(), 12);
    // Positions must rise strictly from -1. A file of the report that is missing from the list
    // gives indexOf -1 and fails the same comparison.
    qsizetype last = -1;
    for (const auto &file : report.files) {
        const qsizetype at = all.indexOf(file.url);
        EXPECT_GT(at, last) << "in the report's order: " << file.relativePath.toStdString();
        last = at;
    }
    EXPECT_TRUE(QuelboProjectSearch::filesContaining(QString(), QUrl::fromLocalFile(root.path())).isEmpty());
}

TEST_F(ProjectSearchTest, WhichFilesAreRead)
{
    const QByteArray line = "needle\n";
    // The size limit is inclusive: 1048576 bytes are read, and one byte more, in over.txt, keeps
    // the file out although its first line matches.
    QByteArray exact = line + QByteArray(1048576 - line.size(), 'x');
    write("exact.txt", exact);
    write("over.txt", exact + 'x');
    QByteArray zeroAt8191(8192, 'a');
    zeroAt8191.prepend(line);
    // Position 8191 is the last of the first 8192 bytes. A zero there marks the file as binary,
    // while one at 8192, just past them, goes unnoticed and the file is searched.
    zeroAt8191[8191] = '\0';
    write("zero8191.txt", zeroAt8191);
    QByteArray zeroAt8192 = line + QByteArray(8192 - line.size(), 'a') + QByteArray(1, '\0') + "tail";
    ASSERT_EQ(zeroAt8192.indexOf('\0'), 8192);
    write("zero8192.txt", zeroAt8192);
    // A lone 0xE9 byte is not valid UTF-8, so this file is left out, while the next one, with the
    // same letter in UTF-8, is searched.
    write("latin1.txt", "needle caf\xe9\n");
    write("utf8.txt", "needle caf\xc3\xa9\n");
    write("IMAGE.PNG", "needle\n");
    write("noextension", "needle\n");
    write(".env", "needle\n");
    write("venv/a.py", "needle\n");
    write("sub/node_modules/a.py", "needle\n");
    // Folders are skipped by exact name: "venv" is, "venv2" is not, and "Node_Modules" differs
    // from "node_modules" in case. Extensions are compared without case, as IMAGE.PNG is left out.
    write("venv2/a.py", "needle\n");
    write("Node_Modules/a.py", "needle\n");
    write(".quelbo-run/a.py", "needle\n");
    write("mypkg.egg-info/a.py", "needle\n");
    write("file10.py", "needle\n");
    write("file2.py", "needle\n");
    // The sources first, then the other text.
    EXPECT_EQ(files(search(QStringLiteral("needle"))),
              (QStringList{"file2.py", "file10.py", "Node_Modules/a.py", "venv2/a.py", "exact.txt", "noextension", "utf8.txt",
                           "zero8192.txt"}));
}

TEST_F(ProjectSearchTest, CRLFAndUnicodeMatchLikeTheirPlainForms)
{
    write("crlf.py", "a\r\nfind me\r\n\r\nfind me\r\n");
    write("lf.py", "a\nfind me\n\nfind me\n");
    write("accents.txt", "Cafe\xcc\x81 ST\xc3\x89\n"); // decomposed é, then precomposed É
    const auto report = search(QStringLiteral("find"));
    ASSERT_EQ(report.files.size(), 2);
    for (const auto &file : report.files) {
        ASSERT_EQ(file.matches.size(), 2);
        EXPECT_EQ(file.matches[0].line, 2);
        EXPECT_EQ(file.matches[1].line, 4);
        EXPECT_EQ(file.matches[0].snippet, QStringLiteral("find me"));
    }
    // The query has é as one character and the file has e followed by an accent. They meet because
    // both are composed before they are compared.
    EXPECT_EQ(files(search(QStringLiteral("caf\u00e9"))), QStringList{"accents.txt"});
    EXPECT_EQ(files(search(QStringLiteral("st\u00e9"))), QStringList{"accents.txt"});
}

TEST_F(ProjectSearchTest, AnASCIIQueryInUnicodeTextMatchesAfterCompositionAndFolding)
{
    // Text that is not plain ASCII is composed and case folded before it is
    // matched; a few characters turn into ASCII on the way.
    const struct {
        const char *text;
        const char *query;
        bool found;
    } cases[] = {
        {"temperature = 3 \xE2\x84\xAA  # \xC3\xA9\n", "3 k", true},   // KELVIN SIGN composes to K
        {"\xC5\xBFtop = 1  # \xC3\xA9\n", "stop", true},                // LONG S folds to s
        {"x = 1\xCD\xBE y  # \xC3\xA9\n", "1; y", true},                 // GREEK QUESTION MARK composes to ;
        {"print('na\xC3\xAFve')\n", "PRINT('NA", true},
        {"print('na\xC3\xAFve')\n", "naive", false},
        {"e\xCC\x81t\xC3\xA9\n", "et", false},                          // e and its accent compose into one letter
        {"\xE2\x84\xAB ngstrom\n", "a ngstrom", false},                  // ANGSTROM SIGN composes to a non-ASCII letter
    };
    for (const auto &c : cases) {
        QTemporaryDir fresh;
        root.swap(fresh);
        write("text.py", c.text);
        // Accents are kept when folding: "naive" does not find "naïve", while PRINT('NA does, as
        // it stops before the accented letter.
        EXPECT_EQ(search(QString::fromUtf8(c.query)).files.size(), c.found ? 1 : 0) << c.text << " / " << c.query;
    }
}

// Each match says where its occurrence starts in the line and how long it
// is, in the editors' UTF-16 columns, so opening it can select it.
TEST_F(ProjectSearchTest, EachMatchGivesTheColumnAndLengthOfItsFirstOccurrence)
{
    const struct {
        const char *text;
        const char *query;
        // Columns count from 1 in UTF-16 units, and a tab is one unit. In the emoji case é takes
        // column 6 and the emoji 7 and 8, which puts "needle" at 13.
        qint64 column;
        qint64 length;
    } cases[] = {
        {"x = 1\n    value = Needle(needle)\n", "needle", 13, 6},
        {"needle\n", "NEEDLE", 1, 6},
        {"a\r\n\tfind(me)\r\n", "find(", 2, 5},
        {"s = '\xC3\xA9\xF0\x9F\x98\x80' + needle\n", "needle", 13, 6},   // é is one unit, the emoji two
        {"caf\xC3\xA9 = 'Caf\xC3\xA9'\n", "'caf\xC3\xA9", 8, 5},
    };
    for (const auto &c : cases) {
        QTemporaryDir fresh;
        root.swap(fresh);
        write("text.py", c.text);
        const auto report = search(QString::fromUtf8(c.query));
        ASSERT_EQ(report.files.size(), 1) << c.text;
        // Each text has a single matching line, so last() is that line. When it holds the word
        // twice, as in Needle(needle), the column is that of the first.
        const QuelboFindMatch &match = report.files[0].matches.last();
        EXPECT_EQ(match.column, c.column) << c.text << " / " << c.query;
        EXPECT_EQ(match.length, c.length) << c.text << " / " << c.query;
        const QString line = QString::fromUtf8(c.text).split(QRegularExpression(QStringLiteral("\r?\n")))[match.line - 1];
        // Cuts the line at the reported place and compares it with the query, so the expected
        // numbers are themselves checked against the text.
        EXPECT_EQ(line.mid(match.column - 1, match.length).toCaseFolded(), QString::fromUtf8(c.query).toCaseFolded()) << c.text;
    }
}

TEST(ProjectSearchSnippetTest, Table)
{
    // 300 characters with the match at 100. The snippet starts 12 characters before it, at 88,
    // with an ellipsis in front, and runs for 180 characters with no mark at its end.
    const QString longLine = QString(100, u'a') + QStringLiteral("MATCH") + QString(195, u'b');
    struct Case {
        QString line;
        // A UTF-16 index from 0 into the untrimmed line: with eight spaces and "return " before
        // it, "value" is at 15. In the last case Z is at 24, but only 22 perceived characters
        // precede it; 12 are kept, ten x and two accented letters.
        qsizetype occurrence;
        QString snippet;
    };
    const QList<Case> cases{
        {QStringLiteral("        return value"), 15, QStringLiteral("return value")},
        {QStringLiteral("\t\treturn value\r"), 2, QStringLiteral("return value")},
        {QStringLiteral("  trailing  "), 2, QStringLiteral("trailing  ")},
        {QStringLiteral("   \t "), 0, QString()},
        {longLine, 100, QStringLiteral("\u2026") + longLine.mid(88, 180)},
        {QString(14, u'x') + QStringLiteral("M") + QString(300, u'y'), 14, (QString(14, u'x') + QStringLiteral("M") + QString(300, u'y')).left(180)},
        // Counted in user-perceived characters: each "e\u0301" is one.
        {QString(20, u'x') + QStringLiteral("e\u0301e\u0301Z"), 24, QStringLiteral("\u2026") + QString(10, u'x') + QStringLiteral("e\u0301e\u0301Z")},
    };
    // Leading white space is dropped and trailing spaces are kept, apart from a carriage return.
    // With only 14 characters before the match the start is not cut, so there is no ellipsis.
    for (const Case &c : cases)
        EXPECT_EQ(QuelboProjectSearch::snippet(c.line, c.occurrence), c.snippet) << c.line.toStdString();
}

// A sibling folder whose name starts like the root's is not inside it: its
// files keep their whole path instead of losing the root's letters.
TEST(ProjectSearchShownPathTest, Table)
{
    const struct {
        const char *path;
        const char *root;
        const char *shown;
    } cases[] = {
        {"/a/p/main.py", "/a/p", "main.py"},
        {"/a/p//pkg/mod.py", "/a/p/", "pkg/mod.py"},
        {"/a/p2/main.py", "/a/p", "/a/p2/main.py"},
        {"/a/p", "/a/p", ""},
        {"/x.py", "/", "x.py"},
    };
    // Only strings are compared, so none of these paths has to exist. A doubled slash, a trailing
    // slash on the root and the root "/" must all leave a path with no slash in front.
    for (const auto &c : cases)
        EXPECT_EQ(QuelboProjectSearch::shownPath(QString::fromUtf8(c.path), QUrl::fromLocalFile(QString::fromUtf8(c.root))),
                  QString::fromUtf8(c.shown))
            << c.path << " in " << c.root;
}

TEST_F(ProjectSearchTest, ACancelledSearchGivesTheEmptyReport)
{
    // Twenty files give the search enough steps to be stopped in the middle of its work.
    for (int i = 0; i < 20; ++i)
        write(QStringLiteral("d%1/a.py").arg(i), "needle\n");
    // The callback says no three times and yes from the fourth call on. What was found before that
    // is dropped: the report equals the empty one, not a partial one.
    std::atomic<int> asked{0};
    const auto report = QuelboProjectSearch::search(QStringLiteral("needle"), QUrl::fromLocalFile(root.path()),
                                                    [&asked] { return ++asked > 3; });
    EXPECT_EQ(report, QuelboFindReport::empty());
    auto future = QuelboProjectSearch::searchInBackground(QStringLiteral("needle"), QUrl::fromLocalFile(root.path()));
    future.waitForFinished();
    // The same tree searched in the background without a callback gives all 20 files, so the empty
    // report above was due to the cancelling.
    EXPECT_EQ(future.result().files.size(), 20);
}

TEST_F(ProjectSearchTest, ASymbolicLinkToAVisitedFolderIsNotSearchedTwice)
{
    write("pkg/a.py", "needle\n");
    ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/pkg"), root.path() + QStringLiteral("/zlink")));
    // This link leads from inside pkg back to the root. A walk that followed it without
    // remembering visited folders would go round in circles, and zlink would list a.py a second
    // time.
    ASSERT_TRUE(QFile::link(root.path(), root.path() + QStringLiteral("/pkg/loop")));
    EXPECT_EQ(search(QStringLiteral("needle")).files.size(), 1);
    EXPECT_EQ(QuelboProjectSearch::projectFiles(QUrl::fromLocalFile(root.path()), 100).size(), 1);
}

TEST_F(ProjectSearchTest, ProjectFilesListsEveryKindButHiddenAndSkippedAndStopsAtTheLimit)
{
    for (int i = 1; i <= 10; ++i)
        write(QStringLiteral("f%1.txt").arg(i), "");
    // A picture is listed here by name, though the search does not read files with this extension.
    write("x.png", "");
    write(".hidden", "");
    write(".git/config", "");
    write("venv/lib.py", "");
    auto all = QuelboProjectSearch::projectFiles(QUrl::fromLocalFile(root.path()), 5000);
    // Ten text files and the picture. The hidden file, the hidden folder and venv are left out.
    ASSERT_EQ(all.size(), 11);
    EXPECT_EQ(all[0].fileName(), QStringLiteral("f1.txt"));
    EXPECT_EQ(all[1].fileName(), QStringLiteral("f2.txt"));
    // Numbers in names compare by value, so f10 comes after f9; letter by letter it would follow
    // f1.
    EXPECT_EQ(all[9].fileName(), QStringLiteral("f10.txt"));
    EXPECT_EQ(all[10].fileName(), QStringLiteral("x.png"));
    const auto three = QuelboProjectSearch::projectFiles(QUrl::fromLocalFile(root.path()), 3);
    EXPECT_EQ(three.size(), 3);
    // The check is on the order of the three, not on which files they are. The comparison is
    // strict, so a file listed twice would fail it.
    for (int i = 1; i < three.size(); ++i)
        EXPECT_LT(QuelboWorkspaceOrder::localizedCompare(three[i - 1].path(), three[i].path()), 0);
    // A limit of 0 means no files, not that there is no limit.
    EXPECT_TRUE(QuelboProjectSearch::projectFiles(QUrl::fromLocalFile(root.path()), 0).isEmpty());
}

// A named pipe, a socket and a 1 GB sparse file beside a source file: the
// search ends, reads none of them and still finds the match beside them.
TEST_F(ProjectSearchTest, PipesSocketsAndHugeFilesNeitherHoldUpNorMatch)
{
    SpecialEntries special(root.path());
    ASSERT_TRUE(special.made());
    write("main.py", "needle = 1\n");
    // The search runs on a thread of its own, so that a read stuck on the pipe shows up as a
    // timeout after 30 seconds instead of hanging the test.
    auto report = std::async(std::launch::async, [this] { return search("needle"); });
    const bool ended = report.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // get() below waits as long as the search does, and so would the future's destructor, so
    // release() has to come before either when the time has run out.
    if (!ended)
        special.release();
    EXPECT_TRUE(ended) << "the search waited on the pipe";
    EXPECT_EQ(files(report.get()), QStringList{"main.py"});
}
