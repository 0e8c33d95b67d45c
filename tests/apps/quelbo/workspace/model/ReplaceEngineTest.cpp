/*
 * Checks text replacement at two levels: within one string, and across the files of a project. The
 * string tests run a table of cases through the engine and compare both the new text and the
 * number of replacements. The project tests work in two steps: plan() reads the files, refuses bad
 * input and computes the new texts, and apply() writes them and returns the count. Between the
 * steps the tests change the disk, to show that a failed apply() leaves the files holding what
 * they held before it.
 */
#include "apps/quelbo/workspace/model/QuelboProjectReplace.h"
#include "apps/quelbo/workspace/model/QuelboReplaceEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the table below. The name becomes the last part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct EngineCase {
    const char *name;
    QString text;
    QString query;
    QString replacement;
    // Lines count from 1. With a number, just the first match on that line is replaced; without
    // one, the matches in the whole text are.
    std::optional<qint64> line;
    QString expected;
    qint64 count;
};

class ReplaceMatchesTest : public ::testing::TestWithParam<EngineCase> {};

TEST_P(ReplaceMatchesTest, ReplacesTheMatchesTaken)
{
    const EngineCase &c = GetParam();
    const auto result = QuelboReplaceEngine::replaceMatches(c.text, QuelboReplaceEngine::literalExpression(c.query),
                                                            c.replacement, c.line);
    EXPECT_EQ(result.text, c.expected);
    EXPECT_EQ(result.count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceMatchesTest,
    ::testing::Values(
        EngineCase{"LiteralDot", "a.b axb", "a.b", "X", std::nullopt, "X axb", 1},
        EngineCase{"IgnoresCase", "Word WORD word wOrD", "word", "w", std::nullopt, "w w w w", 4},
        EngineCase{"DollarDigitStaysLiteral", "name = 1", "name", "$1\\0", std::nullopt, "$1\\0 = 1", 1},
        EngineCase{"ParenthesesInQueryAreLiteral", "f(x) f(y)", "f(x)", "g", std::nullopt, "g f(y)", 1},
        EngineCase{"MatchesDoNotOverlap", "aaa", "aa", "b", std::nullopt, "ba", 1},
        EngineCase{"LineTwoOnly", "x\nx\nx", "x", "y", 2, "x\ny\nx", 1},
        EngineCase{"LineBeyondTheText", "x\nx\nx", "x", "y", 4, "x\nx\nx", 0},
        EngineCase{"FirstMatchOfTheLineOnly", "k\nk k\n", "k", "z", 2, "k\nz k\n", 1},
        EngineCase{"MatchAtTheStartIsLineOne", "k rest", "k", "z", 1, "z rest", 1},
        EngineCase{"CrLfEndsALine", "a\r\nb\r\nc\r\n", "c", "C", 3, "a\r\nb\r\nC\r\n", 1},
        EngineCase{"CrLfCountsOnce", "a\r\na\r\na", "a", "z", 2, "a\r\nz\r\na", 1},
        EngineCase{"LoneCrEndsALine", "a\ra\ra", "a", "z", 3, "a\ra\rz", 1},
        EngineCase{"MixedBreaks", "a\na\r\na\ra", "a", "z", 4, "a\na\r\na\rz", 1},
        EngineCase{"NoMatchLeavesTheText", "abc", "q", "z", std::nullopt, "abc", 0},
        EngineCase{"SurrogatePairsKeepTheirPlace", QString::fromUtf8("😀 ab 😀"), "ab", "c", std::nullopt,
                   QString::fromUtf8("😀 c 😀"), 1}),
    [](const ::testing::TestParamInfo<EngineCase> &info) { return std::string(info.param.name); });

TEST(ReplaceEngineTest, LinesOfPositionsCountEachBreakOnce)
{
    const QString text = "a\r\nb\rc\nd";
    EXPECT_EQ(QuelboReplaceEngine::linesOfPositions(text, {0, 3, 5, 7}), (QList<qint64>{1, 2, 3, 4}));
}

// The project is a subfolder of the temporary folder, which leaves room beside it for files that
// lie outside the project yet are still cleaned up with it.
class ProjectReplaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); root = dir.path() + "/app"; QDir().mkpath(root); }

    // Creates missing parent folders and replaces any earlier content, so a test can call it again
    // to change a file after planning.
    QUrl write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }
    static QByteArray read(const QUrl &url)
    {
        QFile file(url.toLocalFile());
        // The marker text keeps a file that cannot be opened distinct from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QuelboProjectReplaceContext context(std::optional<QUrl> editorFile = std::nullopt, QString editorText = {})
    {
        return {QUrl::fromLocalFile(root), editorFile, editorText};
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(ProjectReplaceTest, WritesEveryChangedFileAndKeepsTheirLineEndings)
{
    const QUrl a = write("a.py", "name = 1\r\nprint(name)\r\n");
    const QUrl b = write("pkg/b.py", "Name\n");
    const QUrl c = write("c.py", "nothing here\n");
    // The empty braces after each URL mean no line limit. The total of 3 is two matches in a.py
    // and one in pkg/b.py, where "Name" matches because case is ignored. Had the repeated a.py
    // been planned twice, the count would be higher.
    const auto plan = QuelboProjectReplace::plan(context(), "name", "title", {{a, {}}, {b, {}}, {c, {}}, {a, {}}});
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->files.size(), 2); // c has no match; the repeated a is skipped
    ASSERT_EQ(QuelboProjectReplace::apply(*plan), 3);
    EXPECT_EQ(read(a), "title = 1\r\nprint(title)\r\n");
    EXPECT_EQ(read(b), "title\n");
    EXPECT_EQ(read(c), "nothing here\n");
}

TEST_F(ProjectReplaceTest, KeepsTheFileMode)
{
    const QUrl a = write("run.py", "old\n");
    // The execute bit is set before planning, so it can survive only if writing the new content
    // carries the old permissions over.
    QFile::setPermissions(a.toLocalFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto plan = QuelboProjectReplace::plan(context(), "old", "new", {{a, {}}});
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(QuelboProjectReplace::apply(*plan), 1);
    EXPECT_TRUE(QFileInfo(a.toLocalFile()).permissions() & QFileDevice::ExeOwner);
}

TEST_F(ProjectReplaceTest, RefusesBeforeWritingAnything)
{
    const QUrl a = write("a.py", "x\n");
    QTemporaryDir outside;
    // The path of app2.py begins with the same characters as the project folder app, so comparing
    // the paths as plain strings would wrongly take it as inside.
    QFile sibling(dir.path() + "/app2.py");
    ASSERT_TRUE(sibling.open(QIODevice::WriteOnly));
    sibling.write("x\n");
    sibling.close();
    // The bytes FF and FE cannot occur in UTF-8, so this file cannot be decoded although it
    // contains a match for "x".
    const QUrl bad = write("bad.py", QByteArray("x \xff\xfe\n"));

    EXPECT_EQ(QuelboProjectReplace::plan(context(), "", "y", {{a, {}}}).error().refusal(), QuelboFindReplaceError::invalidQuery());
    // A query of blanks is a query.
    EXPECT_TRUE(QuelboProjectReplace::plan(context(), " ", "y", {{a, {}}}).has_value());
    EXPECT_EQ(QuelboProjectReplace::plan(context(), "x", "y", {{a, {}}, {QUrl::fromLocalFile(dir.path() + "/app2.py"), {}}})
                  .error().refusal(),
              QuelboFindReplaceError::invalidTarget());
    // The trailing slash names a folder, which is no target. The next check climbs out with "..",
    // so its path starts inside the project but ends at app2.py beside it.
    EXPECT_EQ(QuelboProjectReplace::plan(context(), "x", "y", {{QUrl::fromLocalFile(root + "/pkg/"), {}}}).error().refusal(),
              QuelboFindReplaceError::invalidTarget());
    EXPECT_EQ(QuelboProjectReplace::plan(context(), "x", "y", {{QUrl::fromLocalFile(root + "/../app2.py"), {}}}).error().refusal(),
              QuelboFindReplaceError::invalidTarget());
    // The good file comes first and still the whole plan fails, with the name of the bad file in
    // the message and a.py unchanged.
    const auto unreadable = QuelboProjectReplace::plan(context(), "x", "y", {{a, {}}, {bad, {}}});
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ(unreadable.error().description(), "Could not read bad.py as UTF-8 text.");
    EXPECT_EQ(read(a), "x\n");
}

TEST_F(ProjectReplaceTest, ALinkInsideTheProjectCannotLeadOut)
{
    QTemporaryDir outside;
    QFile target(outside.path() + "/secret.py");
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("x\n");
    target.close();
    // The path through the link looks as if it were inside the project, so the refusal depends on
    // where the link leads.
    ASSERT_TRUE(QFile::link(outside.path(), root + "/linked"));
    const auto plan = QuelboProjectReplace::plan(context(), "x", "y",
                                                 {{QUrl::fromLocalFile(root + "/linked/secret.py"), {}}});
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().refusal(), QuelboFindReplaceError::invalidTarget());
}

TEST_F(ProjectReplaceTest, UsesTheEditorTextForTheOpenFile)
{
    const QUrl open = write("open.py", "saved x\n");
    const auto plan = QuelboProjectReplace::plan(context(open, "unsaved x x\n"), "x", "y", {{open, 1}});
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->files.size(), 1);
    EXPECT_TRUE(plan->files.first().isEditorFile);
    EXPECT_EQ(plan->files.first().newText, "unsaved y x\n");
    EXPECT_EQ(plan->files.first().diskBytes, "saved x\n");
}

TEST_F(ProjectReplaceTest, AFileChangedSincePlanningRollsBackToWhatDiskHeld)
{
    const QUrl open = write("open.py", "disk x\n");
    const QUrl second = write("second.py", "x\n");
    const auto plan = QuelboProjectReplace::plan(context(open, "editor x, unsaved\n"), "x", "y", {{open, {}}, {second, {}}});
    ASSERT_TRUE(plan.has_value());
    // The change falls between the two steps, so apply() has to compare the disk with the bytes
    // seen while planning. The new content still contains "x", so a missing match cannot be the
    // reason for stopping.
    write("second.py", "x changed by someone else\n");

    const auto applied = QuelboProjectReplace::apply(*plan);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().description(),
              "second.py changed while Replace was preparing. Search again before replacing it.");
    // The editor's file gets its disk bytes back, not the unsaved editor text.
    EXPECT_EQ(read(open), "disk x\n");
    EXPECT_EQ(read(second), "x changed by someone else\n");
}

TEST_F(ProjectReplaceTest, AFailedWriteRollsBackTheFilesWrittenBefore)
{
    const QUrl first = write("first.py", "x\n");
    const QUrl open = write("open.py", "x\n");
    const auto plan = QuelboProjectReplace::plan(context(open, "x\n"), "x", "y", {{first, {}}, {open, {}}});
    ASSERT_TRUE(plan.has_value());
    // A folder where the editor's file was: its write cannot replace it.
    ASSERT_TRUE(QFile::remove(open.toLocalFile()));
    ASSERT_TRUE(QDir().mkdir(open.toLocalFile()));

    const auto applied = QuelboProjectReplace::apply(*plan);
    ASSERT_FALSE(applied.has_value());
    // A failure while writing has a description but no refusal value, unlike the input that plan()
    // turns down. The description starts with the name of the file concerned.
    EXPECT_FALSE(applied.error().refusal().has_value());
    EXPECT_TRUE(applied.error().description().startsWith("open.py: "));
    EXPECT_EQ(read(first), "x\n");
}

TEST_F(ProjectReplaceTest, AByteOrderMarkSurvives)
{
    // The match directly follows the three bytes of the mark. The mark must neither hide the match
    // nor be lost when the text is written back.
    const QUrl a = write("bom.py", "\xEF\xBB\xBFx = 1\n");
    const auto plan = QuelboProjectReplace::plan(context(), "x", "y", {{a, {}}});
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(QuelboProjectReplace::apply(*plan), 1);
    EXPECT_EQ(read(a), "\xEF\xBB\xBFy = 1\n");
}

} // namespace
