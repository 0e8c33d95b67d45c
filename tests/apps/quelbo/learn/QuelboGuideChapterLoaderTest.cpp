// The guide's chapters: which files load, their order, titles and search.
#include "apps/quelbo/learn/QuelboGuideChapterLoader.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the file or replaces its content; the folder must exist already. The file is closed when
// the helper returns, so the bytes are on disk before a loader reads them. A failed open ends this
// helper but not the calling test.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// Keeps the order of the list, so one comparison checks both which chapters are present and how
// they are sorted.
QList<qint64> indexes(const QList<QuelboGuideChapterPointer> &chapters)
{
    QList<qint64> result;
    for (const auto &chapter : chapters)
        result.append(chapter->index());
    return result;
}

} // namespace

TEST(GuideChapter, TheFileNameGivesTheChapterNumber)
{
    // The extension and each "Chapter" are taken away, and what remains must be a whole number in
    // full: "ChapterChapter3.md" leaves 3, while "Chapter7a.md" leaves "7a" and gives nothing. A
    // sign is allowed, so -2 is a real number and "no number" needs the empty optional. Twenty
    // nines exceed the 64-bit range and give nothing instead of a wrapped value.
    const struct {
        const char *name;
        std::optional<qint64> index;
    } cases[] = {
        {"Chapter7.md", 7},
        {"Chapter07.md", 7},
        {"7Chapter.md", 7},
        {"ChapterChapter3.md", 3},
        {"Chapter+4.md", 4},
        {"Chapter-2.md", -2},
        {"Chapter12", 12},
        {"Chapter.md", std::nullopt},
        {"Chapter 7.md", std::nullopt},
        {"chapter7.md", std::nullopt},
        {"Chapter7a.md", std::nullopt},
        {"Chapter1.old.md", std::nullopt},
        {"Chapter+-1.md", std::nullopt},
        {"Chapter-.md", std::nullopt},
        {"Chapter99999999999999999999.md", std::nullopt},
        {"Chapter٣.md", std::nullopt},  // only ASCII digits count
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The names are decoded as UTF-8 so that the Arabic digit arrives as one character and is
        // turned down as a digit, not as broken text.
        EXPECT_EQ(QuelboGuideChapter::indexFromFileName(QString::fromUtf8(c.name)), c.index);
    }
}

TEST(GuideChapter, TheTitleIsTheFirstLineWithoutMarks)
{
    // Only the first line counts, even when it is empty and text follows. Marks, spaces and a
    // carriage return are stripped from its two ends, not from the middle: "**Élan** vital!"
    // becomes "Élan** vital". A line made up of marks, such as "---", leaves an empty title.
    const struct {
        const char *content;
        const char *title;
    } cases[] = {
        {"## 1. First steps ##\nbody", "1. First steps"},
        {"# Packages\r\nbody", "Packages"},
        {"\nSecond line has the text", ""},
        {"---\nbody", ""},
        {"**Élan** vital!", "Élan** vital"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(QuelboGuideChapter::titleFromContent(QString::fromUtf8(c.content)), QString::fromUtf8(c.title));
    }
}

TEST(GuideChapterLoader, LoadsQualifyingFilesInNumberOrder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    // Neither the order of writing (2, 10, 1) nor that of the names, where "Chapter10" sorts
    // before "Chapter2", gives the expected result. Only sorting by number does.
    write(root + "Chapter2.md", "# Two\nloops and lists\n");
    write(root + "Chapter10.md", "# Ten\nfunctions\n");
    write(root + "Chapter1.md", "# One\nfirst steps\n");
    write(root + "Chapter3.md", "");                        // empty: left out
    write(root + ".Chapter5.md", "# Hidden\n");             // hidden: left out
    // The byte 0xFF cannot occur in UTF-8, so the text does not decode and the file is dropped
    // although its name qualifies.
    write(root + "Chapter4.md", "\xff\xfe not utf-8\n");    // unreadable text: left out
    write(root + "notes.md", "# Not a chapter\n");
    write(root + "Chapter9.md", "\n\nfirst line empty\n");  // loads, with no title
    // The name alone would give chapter 6, as "Chapter12" gives 12, so this checks that folders
    // are passed over.
    ASSERT_TRUE(QDir(root).mkdir("Chapter6"));

    // The files are read on construction, so they have to be written before this line.
    QuelboGuideChapterLoader loader(dir.path());
    EXPECT_EQ(indexes(loader.loadedChapters()), (QList<qint64>{1, 2, 9, 10}));
    // Until a search is set, the filtered list equals the full one.
    EXPECT_EQ(indexes(loader.chapters()), indexes(loader.loadedChapters()));
    EXPECT_EQ(loader.chapters().first()->title(), QStringLiteral("One"));
    // Position 2 is chapter 9, whose first line is empty. A missing title does not keep a chapter
    // out; an empty file does.
    EXPECT_EQ(loader.chapters().at(2)->title(), QString());
    EXPECT_EQ(loader.chapters().first()->url(), QUrl::fromLocalFile(root + "Chapter1.md"));
}

TEST(GuideChapterLoader, AMissingFolderGivesNoChapters)
{
    QuelboGuideChapterLoader loader(QStringLiteral("/nonexistent/Guide"));
    EXPECT_TRUE(loader.chapters().isEmpty());
    // Filtering has to cope with an empty list as well, since a search can be set whether or not
    // anything was loaded.
    loader.setSearch(QStringLiteral("anything"));
    EXPECT_TRUE(loader.chapters().isEmpty());
}

TEST(GuideChapterLoader, SearchKeepsChaptersWhereEveryTermStartsAWord)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    write(root + "Chapter1.md", "# Loops\nA for loop repeats. List comprehension builds lists.\n");
    write(root + "Chapter2.md", "# Functions\nA function returns a value; loops may call it.\n");
    write(root + "Chapter3.md", "# Files\nOpen files with open(). Don't forget to close them.\n");
    write(root + "Chapter4.md", "# Größe\nÜber Straßen und Flüsse.\n");
    QuelboGuideChapterLoader loader(dir.path());

    // "lo fu" finds chapter 2 alone: "loops" and "function" begin with the terms, while chapter 1
    // has no word starting with "fu". Chapter 2 also answers to "loop" through its body, so more
    // than the title is searched. "GRÖSSE" lowercases to "grösse", which does not begin "größe".
    const struct {
        const char *search;
        QList<qint64> expected;
    } cases[] = {
        {"", {1, 2, 3, 4}},
        {"  - -- ", {1, 2, 3, 4}},
        {"loop", {1, 2}},
        {"Loop", {1, 2}},
        {"lo fu", {2}},
        {"List comprehension!", {1}},
        {"comp", {1}},
        {"rehension", {}},
        {"don't", {3}},           // don and t, both word beginnings in chapter 3
        {"über", {4}},
        {"GRÖSSE", {}},           // no folding beyond lowercasing
        {"py3", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        // One loader serves the whole table, so each search must start again from the loaded
        // chapters: {2} is followed by {1}, which narrowing the previous result could not give.
        loader.setSearch(QString::fromUtf8(c.search));
        // The text is kept as it was set, with its capitals, spaces and dashes; splitting it into
        // terms does not change it.
        EXPECT_EQ(loader.search(), QString::fromUtf8(c.search));
        EXPECT_EQ(indexes(loader.chapters()), c.expected);
    }
}

// Setting the same text twice sends both signals twice. A listener must not take a signal as proof
// that the text or the list differs from before.
TEST(GuideChapterLoader, EveryAssignmentIsAnnounced)
{
    QTemporaryDir dir;
    write(dir.path() + "/Chapter1.md", "# One\nloop\n");
    QuelboGuideChapterLoader loader(dir.path());
    QSignalSpy searched(&loader, &QuelboGuideChapterLoader::searchChanged);
    QSignalSpy changed(&loader, &QuelboGuideChapterLoader::chaptersChanged);
    loader.setSearch(QStringLiteral("loop"));
    loader.setSearch(QStringLiteral("loop"));
    EXPECT_EQ(searched.count(), 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(indexes(loader.chapters()), (QList<qint64>{1}));
}

// Terms come out in lowercase and in order. An apostrophe or underscore separates, while digits
// stay with their letters, so "don't" gives two terms and "py3" one. Text without letters or
// digits gives no terms, and such a search keeps the whole list.
TEST(GuideChapterLoader, SearchTermsSplitAtEverythingButLettersAndDigits)
{
    EXPECT_EQ(QuelboGuideChapterLoader::searchTerms(QStringLiteral("List comprehension!")),
              (QStringList{QStringLiteral("list"), QStringLiteral("comprehension")}));
    EXPECT_EQ(QuelboGuideChapterLoader::searchTerms(QStringLiteral("py3 don't")),
              (QStringList{QStringLiteral("py3"), QStringLiteral("don"), QStringLiteral("t")}));
    EXPECT_TRUE(QuelboGuideChapterLoader::searchTerms(QStringLiteral(" -_- ")).isEmpty());
}

// The chapters the application ships: each loads, has a title, and the
// numbers have no gaps or doubles (a chapter's number is its identity).
TEST(GuideChapterLoader, TheShippedGuideLoadsEveryChapter)
{
    const QString folder = QStringLiteral(QUELBO_SOURCE_DIR) + "/apps/quelbo/resources/Guide";
    // Counts the files without the loader, so a chapter the loader leaves out, for example because
    // of its name or encoding, shows up as a difference.
    const int files = QDir(folder).entryList({QStringLiteral("*.md")}, QDir::Files).size();
    QuelboGuideChapterLoader loader(folder);
    // Without this check a wrong path would pass, with zero files matching zero chapters.
    ASSERT_GT(files, 0);
    ASSERT_EQ(loader.chapters().size(), files);
    for (qsizetype i = 0; i < loader.chapters().size(); ++i) {
        const auto &chapter = loader.chapters().at(i);
        // Position i must hold number i + 1. With chapters 1, 2, 4 the third position finds 4
        // where 3 is expected; with 1, 2, 2 it finds 2.
        EXPECT_EQ(chapter->index(), i + 1) << qPrintable(chapter->url().toLocalFile());
        EXPECT_FALSE(chapter->title().isEmpty()) << qPrintable(chapter->url().toLocalFile());
    }
}
