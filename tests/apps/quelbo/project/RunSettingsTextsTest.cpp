/*
 * Mostly tables of inputs and expected results, with the input often printed on a mismatch to
 * identify the row. Argument lists and environment maps are also written to text and parsed back,
 * since each writer has to agree with its parser. The path checks run against a temporary folder
 * with one subfolder and one file. The remaining tests build small status values and compare their
 * wording.
 */
#include "apps/quelbo/project/QuelboDependencyStatus.h"
#include "apps/quelbo/project/QuelboProjectHealth.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "apps/quelbo/project/QuelboPythonRequirementStatus.h"
#include "apps/quelbo/project/QuelboRunArgumentsValidation.h"
#include "apps/quelbo/project/QuelboRunEnvironmentText.h"
#include "apps/quelbo/project/QuelboRunPathChecks.h"

#include "support/QtChecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The texts and parsers behind the run settings: argument lines, KEY=value
// environments, typed paths, and the short status texts.

TEST(SummarizedNameListTest, FiveNamesThenACount)
{
    // Up to five names are written out; beyond that the first five stay and the rest are counted,
    // so seven names end in "+2 more".
    const struct {
        QStringList names;
        QString text;
    } cases[] = {
        {{}, "None"},
        {{"a"}, "a"},
        {{"a", "b", "c", "d", "e"}, "a, b, c, d, e"},
        {{"a", "b", "c", "d", "e", "f"}, "a, b, c, d, e, +1 more"},
        {{"a", "b", "c", "d", "e", "f", "g"}, "a, b, c, d, e, +2 more"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(summarizedNameList(c.names), c.text) << c.names.join(',').toStdString();
}

TEST(FormattedDurationTest, Boundaries)
{
    // The unit is chosen before rounding. 0.9996 is below one second, so it stays in milliseconds
    // and rounds to "1000 ms"; 59.99 likewise gives "60.0 s". From 60 on, minutes are split off
    // and the fraction is dropped: 125.4 is 2 minutes and 5 seconds. There is no hour unit, so
    // 3600 stays "60m 0s".
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0.25, "250 ms"}, {0.9994, "999 ms"}, {0.9996, "1000 ms"}, {1.0, "1.0 s"},
        {59.99, "60.0 s"}, {60.0, "1m 0s"}, {125.4, "2m 5s"},   {3600, "60m 0s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formattedDuration(c.seconds), c.text) << c.seconds;
}

TEST(ShellJoinedArgumentsTest, QuotesOnlyWhatNeedsIt)
{
    // A space, tab, no-break space, double quote or backslash puts the argument in double quotes,
    // and inside them a double quote or backslash gets a backslash in front. One backslash thus
    // becomes four characters: quote, two backslashes, quote.
    const struct {
        QStringList arguments;
        QString line;
    } cases[] = {
        {{}, ""},
        {{"plain", "--n", "3"}, "plain --n 3"},
        {{"a b"}, "\"a b\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"\\"}, "\"\\\\\""},
        {{"tab\there"}, "\"tab\there\""},
        {{QString::fromUtf8("no\u00a0break")}, QString::fromUtf8("\"no\u00a0break\"")},
        {{"it's"}, "it's"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shellJoinedArguments(c.arguments), c.line);
}

TEST(RunArgumentsValidationTest, ShellStyleParsing)
{
    // A backslash takes the next character literally, even within single quotes, where a POSIX
    // shell would keep the backslash; at the end of the text it stands for itself. Quotes may open
    // in mid-word, so a"b c"d is one argument. Empty quoted words are dropped, and typographic
    // quotes are ordinary characters.
    const struct {
        QString text;
        QStringList arguments;
        // The quote character still open at the end of the text. What was gathered up to there is
        // still returned as an argument, unless it is empty, as with a lone quote.
        std::optional<QChar> open;
    } cases[] = {
        {"", {}, std::nullopt},
        {" \t\n ", {}, std::nullopt},
        {"--n 3 \"a b\"", {"--n", "3", "a b"}, std::nullopt},
        {"a  b\tc\nd", {"a", "b", "c", "d"}, std::nullopt},
        {"a\\ b", {"a b"}, std::nullopt},
        {"\\\"x", {"\"x"}, std::nullopt},
        {"'a\\'b'", {"a'b"}, std::nullopt},
        {"end\\", {"end\\"}, std::nullopt},
        {"x \"open part", {"x", "open part"}, QChar('"')},
        {"'", {}, QChar('\'')},
        {"\"it's\" 'say \"hi\"'", {"it's", "say \"hi\""}, std::nullopt},
        {"a \"\" b ''", {"a", "b"}, std::nullopt},
        {"a\"b c\"d", {"ab cd"}, std::nullopt},
        {QString::fromUtf8("\u201cx\u201d"), {QString::fromUtf8("\u201cx\u201d")}, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto parsed = QuelboRunArgumentsValidation::parse(c.text);
        EXPECT_EQ(parsed.arguments, c.arguments) << c.text.toStdString();
        EXPECT_EQ(parsed.unterminatedQuote, c.open) << c.text.toStdString();
        EXPECT_EQ(parsed.isValid(), !c.open) << c.text.toStdString();
    }
}

TEST(RunArgumentsValidationTest, JoinedListsReadBack)
{
    // Holds the cases that need quoting or escaping on the way out. Lists with an empty argument
    // would not read back, as the parser drops those.
    const QList<QStringList> lists{{"--n", "3", "a b"}, {"C:\\dir", "say \"hi\"", "x\ty"}, {"plain"}};
    for (const auto &list : lists)
        EXPECT_EQ(QuelboRunArgumentsValidation::parse(shellJoinedArguments(list)).arguments, list);
    // A lone single quote is written bare and reads back as an open quote.
    EXPECT_EQ(QuelboRunArgumentsValidation::parse(shellJoinedArguments({"it's"})).unterminatedQuote, QChar('\''));
}

TEST(RunArgumentsValidationTest, NulCannotReachAProgram)
{
    // The NUL is joined in as a QChar because a plain C string would end at it. Program arguments
    // are NUL-terminated too, so the text is invalid although no quote is open.
    const auto parsed = QuelboRunArgumentsValidation::parse(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    EXPECT_TRUE(parsed.containsNul);
    EXPECT_FALSE(parsed.isValid());
}

TEST(EnvironmentTextTest, LinesKeysAndValues)
{
    // A line is split at its first equals sign. The key is trimmed, while the value keeps its
    // spaces: "KEY = value" gives " value". A key that is empty or has a space inside makes the
    // line invalid, and so does a NUL in the value. When a key is repeated, the last line wins.
    const struct {
        QString text;
        QMap<QString, QString> variables;
        // Line numbers from one, with blank lines skipped but counted: "worse" is number 5. A
        // carriage return and a line feed each end a line, so "bad" after "A=1\r\n" is number 3.
        // U+2028 ends a line as well.
        QList<int> invalid;
    } cases[] = {
        {"", {}, {}},
        {"DEBUG=1", {{"DEBUG", "1"}}, {}},
        {"KEY = value", {{"KEY", " value"}}, {}},
        {"URL=a=b=c", {{"URL", "a=b=c"}}, {}},
        {"EMPTY=", {{"EMPTY", ""}}, {}},
        {"A=1\n\n  \nB=2", {{"A", "1"}, {"B", "2"}}, {}},
        {"A=1\nA=2", {{"A", "2"}}, {}},
        {"MY KEY=1", {}, {1}},
        {"=value", {}, {1}},
        {"novalue", {}, {1}},
        {"A=1\r\nbad\r\nB=2", {{"A", "1"}, {"B", "2"}}, {3}},
        {"ok=1\nbad\nok2=2\n\nworse", {{"ok", "1"}, {"ok2", "2"}}, {2, 5}},
        {QStringLiteral("N=a") + QChar(0), {}, {1}},
        {QString::fromUtf8("A=1\u2028B=2"), {{"A", "1"}, {"B", "2"}}, {}},
    };
    for (const auto &c : cases) {
        const auto parsed = parseEnvironmentText(c.text);
        EXPECT_EQ(parsed.variables, c.variables) << c.text.toStdString();
        EXPECT_EQ(parsed.invalidLines, c.invalid) << c.text.toStdString();
    }
}

TEST(EnvironmentTextTest, WrittenTextReadsBack)
{
    const QMap<QString, QString> variables{{"b", "2"}, {"A", "x=y"}, {"PATH", "/usr/bin:/bin"}};
    // QMap sorts its keys and compares upper case before lower case, so b comes last. No newline
    // follows the final line.
    EXPECT_EQ(environmentVariablesText(variables), "A=x=y\nPATH=/usr/bin:/bin\nb=2");
    EXPECT_EQ(parseEnvironmentText(environmentVariablesText(variables)).variables, variables);
}

class RunPathChecksTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on the
    // folder, "sub" and "tool.py" being there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        ASSERT_TRUE(QDir(root).mkpath("sub"));
        QFile file(root + "/tool.py");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(RunPathChecksTest, ExecutablePath)
{
    using S = QuelboExecutablePathStatus;
    // The trimmed path is returned whatever the status. A path that runs through a file, such as
    // tool.py/inside, counts as missing. tool.py is empty and was never made executable, so
    // "found" means that a file exists, not that it can be run.
    const struct {
        QString text;
        QString path;
        S status;
    } cases[] = {
        {"", "", S::empty},
        {"   ", "", S::empty},
        {"usr/bin/python3", "usr/bin/python3", S::notAbsolute},
        {root + "/missing", root + "/missing", S::missing},
        {root + "/tool.py/inside", root + "/tool.py/inside", S::missing},
        {root + "/sub", root + "/sub", S::directory},
        {"  " + root + "/tool.py \n", root + "/tool.py", S::found},
    };
    for (const auto &c : cases) {
        const auto check = validatedExecutablePath(c.text);
        EXPECT_EQ(check.path, c.path) << c.text.toStdString();
        EXPECT_EQ(check.status, c.status) << c.text.toStdString();
    }
}

TEST_F(RunPathChecksTest, WorkingDirectoryIsReadInsideTheProject)
{
    using S = QuelboWorkingDirectoryStatus;
    // A blank entry falls back to the project folder, which must itself be absolute to count. An
    // absolute entry needs no project. The resolved path is filled in even when nothing usable is
    // there, and is empty only when no project folder could be used.
    const struct {
        QString entry;
        std::optional<QString> project;
        S status;
        QString resolved;
    } cases[] = {
        {"", root, S::usesProjectFolder, root},
        {"  ", std::nullopt, S::noProjectFolder, ""},
        {"", QString("relative/project"), S::noProjectFolder, ""},
        {root + "/sub", std::nullopt, S::valid, root + "/sub"},
        {root + "/sub/../sub/", root, S::valid, root + "/sub"},
        {root + "/tool.py", root, S::notDirectory, root + "/tool.py"},
        {root + "/gone", root, S::missing, root + "/gone"},
        // A relative entry names a folder of the project, whatever the
        // program's own working directory is.
        {"sub", root, S::valid, root + "/sub"},
        {"gone", root, S::missing, root + "/gone"},
        {"sub", std::nullopt, S::noProjectFolder, ""},
    };
    for (const auto &c : cases) {
        const auto check = validatedWorkingDirectory(c.entry, c.project);
        EXPECT_EQ(check.status, c.status) << c.entry.toStdString();
        EXPECT_EQ(check.resolvedPath, c.resolved) << c.entry.toStdString();
        // The entry is only trimmed: "sub/../sub/" stays as typed here while resolvedPath is
        // cleaned up to "sub".
        EXPECT_EQ(check.entry, c.entry.trimmed());
    }
}

TEST(RequirementTextsTest, ShortTextAndDetailLines)
{
    // Without a version the short text names just the requirement, even if matches is true. With a
    // version but no verdict it shows both, to say that the check is open.
    const struct {
        std::optional<QString> version;
        std::optional<bool> matches;
        QString shortText;
        QString verdict;
    } cases[] = {
        {std::nullopt, true, "Requires >=3.10", "Requirement is satisfied."},
        {"3.12.1", true, "3.12.1 OK", "Requirement is satisfied."},
        {"3.9", false, "3.9 incompatible", "Requirement is not satisfied."},
        {"3.12.1", std::nullopt, "3.12.1, requires >=3.10", "Requirement could not be fully verified."},
    };
    for (const auto &c : cases) {
        const QuelboPythonRequirementStatus status{">=3.10", c.version, c.matches};
        EXPECT_EQ(status.shortText(), c.shortText);
        // "3.11" is a fallback, shown as the current version in the first row alone; the other
        // rows carry their own.
        const QStringList lines = status.detailLines("3.11");
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], "Requires Python >=3.10.");
        EXPECT_EQ(lines[1], "Current version: " + c.version.value_or("3.11") + ".");
        EXPECT_EQ(lines[2], c.verdict);
    }
}

TEST(DependencyStatusTextTest, SummaryText)
{
    // The extra parentheses keep the macro from splitting its arguments at the commas in the
    // braces. Nothing declared outranks the list of missing names.
    EXPECT_EQ((QuelboDependencyStatus{0, 0, {"x"}}.summaryText()), "None declared");
    // An empty list of missing names decides: all 4 count as installed, although the second number
    // is 3.
    EXPECT_EQ((QuelboDependencyStatus{4, 3, {}}.summaryText()), "4/4 installed");
    EXPECT_EQ((QuelboDependencyStatus{4, 3, {"x"}}.summaryText()), "3/4 installed");
}

TEST(ProjectHealthTextTest, SummaryAndDetailFollowTheIssues)
{
    using S = QuelboProjectHealthSeverity;
    const QuelboProjectHealthIssue warning{"dependencies.missing", "Install the dependencies.", S::warning};
    const QuelboProjectHealthIssue error{"interpreter.custom.missing", "The interpreter is gone.", S::error};
    const QuelboProjectHealthIssue fine{"run.ok", "Runs.", S::ok};
    // With no issues the summary is "Ready" whatever the overall severity. With an overall error
    // only the error issues are counted, so a warning and an error make "1 setup issue"; with an
    // overall warning the ok issue counts too, giving "2 warnings". The detail text keeps the
    // given order and does not merge repeats.
    const struct {
        QuelboProjectHealth health;
        QString summary;
        QString detail;
    } cases[] = {
        {{S::error, {}}, "Ready", "No project setup issues detected."},
        {{S::error, {warning, error}}, "1 setup issue",
         "Warnings: Install the dependencies.\nNeeds Setup: The interpreter is gone."},
        {{S::error, {error, error, error}}, "3 setup issues",
         "Needs Setup: The interpreter is gone.\nNeeds Setup: The interpreter is gone.\nNeeds Setup: The interpreter is gone."},
        {{S::warning, {warning}}, "1 warning", "Warnings: Install the dependencies."},
        {{S::warning, {fine, warning}}, "2 warnings", "Ready: Runs.\nWarnings: Install the dependencies."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.health.summaryText(), c.summary);
        EXPECT_EQ(c.health.detailText(), c.detail);
    }
}
