// The order of a project search's files and the header of its results.
#include "apps/quelbo/workspace/model/QuelboFindFileOrder.h"
#include "apps/quelbo/workspace/model/QuelboFindReport.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using Kind = QuelboFindFileOrder::Kind;

// Case is ignored ("stubs.PYI", "data.CSV") and the end of the name decides, so "notes.py.txt" is
// text. A bare "py" has no suffix and is text as well, while "app.min.js" is told apart from
// "app.js".
TEST(FindFileOrderTest, KindsByName)
{
    const std::pair<const char *, Kind> cases[] = {
        {"main.py", Kind::source},   {"stubs.PYI", Kind::source},  {"speed.pyx", Kind::source}, {"AUTHORS", Kind::text},
        {"README.md", Kind::text},   {"setup.cfg", Kind::text},    {".pyrc", Kind::text},       {"py", Kind::text},
        {"logo.svg", Kind::asset},   {"poetry.lock", Kind::asset}, {"app.min.js", Kind::asset}, {"app.js", Kind::text},
        {"data.CSV", Kind::asset},   {"notes.py.txt", Kind::text},
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(QuelboFindFileOrder::kindOf(QString::fromUtf8(name)), kind) << name;
}

TEST(FindFileOrderTest, SourcesThenTextThenAssetsEachInTheBrowsersOrder)
{
    // Kind is compared first, then the path. Numbers count by value, so a9 precedes a10, and case
    // is ignored, so "bin/tool" falls between "AUTHORS" and "README.md"; a comparison by character
    // code would put it after both.
    QStringList paths{"logo.svg", "AUTHORS", "bin/tool", "src/pkg/b.py", "docs/a.svg", "src/pkg/a10.py", "src/pkg/a9.py", "README.md"};
    std::stable_sort(paths.begin(), paths.end(), QuelboFindFileOrder::before);
    EXPECT_EQ(paths, (QStringList{"src/pkg/a9.py", "src/pkg/a10.py", "src/pkg/b.py", "AUTHORS", "bin/tool", "README.md", "docs/a.svg",
                                  "logo.svg"}));
    // The folder's name does not make a file a source.
    EXPECT_TRUE(QuelboFindFileOrder::before("x.py", "y.py/notes"));
}

// Builds a report with counts and no paths or text. matchCount grows by lines, not by occurrences:
// 30 files of 10 lines with 2 occurrences each give a matchCount of 300 and 600 occurrences.
QuelboFindReport reportOf(int files, int linesEach, int occurrencesEach, bool truncated)
{
    QuelboFindReport report;
    for (int f = 0; f < files; ++f) {
        QuelboFindFile file;
        for (int l = 0; l < linesEach; ++l) {
            QuelboFindMatch match;
            match.occurrences = occurrencesEach;
            file.matches.append(match);
        }
        report.matchCount += linesEach;
        report.files.append(file);
    }
    report.truncated = truncated;
    return report;
}

// The heading leads with the sum of occurrences, 30 * 10 * 2 = 600, and adds "+" and the line
// count when the search was truncated. "match" and "file" each take the singular on their own
// count, as "300+ matches ... in 1 file" shows.
TEST(FindReportHeadingTest, AStoppedSearchSaysItsCountIsPartial)
{
    const struct {
        QuelboFindReport report;
        const char *heading;
    } cases[] = {
        {reportOf(2, 3, 1, false), "6 matches in 2 files"},
        {reportOf(1, 1, 1, false), "1 match in 1 file"},
        // 300 lines of which some hold the word twice: more matches than lines, and more past the cap.
        {reportOf(30, 10, 2, true), "600+ matches, stopped at 300 lines in 30 files"},
        {reportOf(1, 300, 1, true), "300+ matches, stopped at 300 lines in 1 file"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.report.heading(), QString::fromUtf8(c.heading));
    EXPECT_TRUE(QuelboFindReport::truncatedNote().contains(QStringLiteral("first 300 matching lines")));
}

} // namespace
