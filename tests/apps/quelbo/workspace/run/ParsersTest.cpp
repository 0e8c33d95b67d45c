// The readers of pytest's, coverage.py's and the console's text.
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/run/QuelboConsoleOutputFilter.h"
#include "apps/quelbo/workspace/run/QuelboConsoleProtocol.h"
#include "apps/quelbo/workspace/run/QuelboCoverageReport.h"
#include "apps/quelbo/workspace/run/QuelboDebuggerFramesFilter.h"
#include "apps/quelbo/workspace/run/QuelboPytestOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using QuelboPytestOutput::parsePytestOutput;

// A result comes only from a line that begins with the test's id and follows it with a status. The
// form with a worker and percentage in front, the short summary form ("FAILED tests/...") and
// prose ending in PASSED give none, so a test repeated in the summary is not counted twice.
TEST(PytestOutputTest, CasesFromVerboseLines)
{
    struct Case {
        const char *line;
        int results;
        QString id, relativePath, name, status;
    };
    // The id keeps pytest's spelling, with its "::" and the parameters in brackets, while the name
    // drops the file and joins class and function with U+203A. In the third row the first status
    // word after the id decides: "PASSED but FAILED later" is PASSED.
    const QList<Case> cases = {
        {"tests/test_math.py::test_add PASSED                [ 50%]", 1, "tests/test_math.py::test_add",
         "tests/test_math.py", "test_add", "PASSED"},
        {"tests/test_api.py::TestUser::test_name[1] FAILED", 1, "tests/test_api.py::TestUser::test_name[1]",
         "tests/test_api.py", "TestUser \u203A test_name[1]", "FAILED"},
        {"t.py::test_x PASSED but FAILED later", 1, "t.py::test_x", "t.py", "test_x", "PASSED"},
        {"[gw0] [ 50%] PASSED tests/test_a.py::test_x", 0, {}, {}, {}, {}},
        {"FAILED tests/test_a.py::test_x - assert 1 == 2", 0, {}, {}, {}, {}},
        {"plain text PASSED", 0, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto results = parsePytestOutput(QString::fromUtf8(c.line));
        // A wrong count must end the test here, since results[0] is read below and an empty list
        // has no such element.
        ASSERT_EQ(results.size(), c.results);
        if (c.results == 0)
            continue;
        EXPECT_EQ(results[0].id, c.id);
        EXPECT_EQ(results[0].relativePath, c.relativePath);
        EXPECT_EQ(results[0].name, c.name);
        EXPECT_EQ(results[0].status, c.status);
        // A status line alone holds no line number; that comes from a traceback, and these
        // one-line texts have none.
        EXPECT_FALSE(results[0].line.has_value());
    }
}

// Three failed tests take the three ways to a line number: a traceback section of their own,
// another position in the same file, or nothing at all. The text uses "\r\n" throughout, as a
// terminal delivers it, so the carriage returns must not end up in ids or section names.
TEST(PytestOutputTest, FailureLinesComeFromTheirTracebackSectionElseTheFile)
{
    const QString text = QStringLiteral(
        "tests/test_api.py::TestUser::test_name[1] FAILED\r\n"
        "tests/test_api.py::test_other FAILED\r\n"
        "tests/test_b.py::test_b ERROR\r\n"
        "=================================== FAILURES ===================================\r\n"
        "____________________________ TestUser.test_name[1] _____________________________\r\n"
        "tests/test_api.py:40: in test_name\r\n"
        "    helper()\r\n"
        "tests/test_api.py:42: in test_name\r\n"
        "E   assert 1 == 2\r\n"
        "_______________________________ ________________ _______________________________\r\n"
        "helpers/util.py:7: AssertionError\r\n"
        "0.50s call tests/test_api.py::test_other\r\n"
        "0.10s setup tests/test_api.py::test_other\r\n"
        "(2 durations < 0.005s hidden.  Use -vv to show these durations.)\r\n");
    const auto results = parsePytestOutput(text);
    ASSERT_EQ(results.size(), 3);
    // The section for TestUser.test_name[1] names its file twice, at 40 and then at 42. The later
    // position is the deeper frame, nearer to the failure, so 42 wins over 40.
    EXPECT_EQ(results[0].line, 42);
    // No section of its own: the first line seen for its file.
    EXPECT_EQ(results[1].line, 40);
    // Its setup and call together.
    ASSERT_TRUE(results[1].duration.has_value());
    // The call's 0.50 and the setup's 0.10 are added as floating-point numbers, so the comparison
    // allows the tiny rounding error of the sum. The note about hidden durations must add nothing.
    EXPECT_DOUBLE_EQ(*results[1].duration, 0.60);
    EXPECT_FALSE(results[0].duration.has_value());
    // tests/test_b.py has neither a section nor any position in the text, so its line stays unset
    // instead of borrowing one from another file.
    EXPECT_FALSE(results[2].line.has_value());
    // The map's key is the file of the position, "::", and the section's name as pytest prints it,
    // with a dot between class and function. A test id has "::" there, so the two spellings have
    // to be brought together when a test looks up its line.
    const auto locations = QuelboPytestOutput::pytestFailureLocations(text);
    // The section named by the last header holds on through the rule line.
    EXPECT_EQ(locations.value(QStringLiteral("helpers/util.py::TestUser.test_name[1]")), 7);
}

// A failed test carries its assertion and the diff pytest wrote under it;
// its neighbours keep theirs.
TEST(PytestOutputTest, AFailureCarriesItsAssertionAndDiff)
{
    // Two sections follow each other in one file, so the lines marked "E" must go to the test
    // named by the nearest header above them. The "short test summary info" rule closes the last
    // section: the "E   not a section" line after it must not be added to test_other's failure.
    const QString text = QStringLiteral(
        "tests/test_api.py::TestUser::test_name FAILED\n"
        "tests/test_api.py::test_other FAILED\n"
        "tests/test_api.py::test_fine PASSED\n"
        "=================================== FAILURES ===================================\n"
        "______________________________ TestUser.test_name ______________________________\n"
        "tests/test_api.py:12: in test_name\n"
        "    assert greet() == 'Hello, Ada'\n"
        "E   AssertionError: assert 'Hello, Bob' == 'Hello, Ada'\n"
        "E     \n"
        "E     - Hello, Ada\n"
        "E     + Hello, Bob\n"
        "__________________________________ test_other __________________________________\n"
        "tests/test_api.py:20: in test_other\n"
        "E   KeyError: 'x'\n"
        "=========================== short test summary info ============================\n"
        "E   not a section\n");
    const auto results = parsePytestOutput(text);
    ASSERT_EQ(results.size(), 3);
    // Four characters, the "E" and three spaces, are cut from the front of a line and the rest is
    // kept. The seemingly empty line "E     " therefore leaves two spaces, and the diff lines keep
    // their indentation of two.
    EXPECT_EQ(results[0].failure, QStringLiteral("AssertionError: assert 'Hello, Bob' == 'Hello, Ada'\n  \n  - Hello, Ada\n  + Hello, Bob"));
    EXPECT_EQ(results[1].failure, QStringLiteral("KeyError: 'x'"));
    EXPECT_TRUE(results[2].failure.isEmpty());
}

// Under -vv every phase has its line, the short ones after the long call.
TEST(PytestOutputTest, ALongTestTakesTheTimeOfAllItsPhases)
{
    // 40.01 + 0.00 + 0.00 gives 40.01. If a later phase replaced the earlier one instead of being
    // added to it, the teardown line would leave this slow test at 0.00.
    const QString text = QStringLiteral("tests/test_slow.py::test_slow PASSED\n"
                                        "============================= slowest durations ==============================\n"
                                        "40.01s call     tests/test_slow.py::test_slow\n"
                                        "0.00s setup    tests/test_slow.py::test_slow\n"
                                        "0.00s teardown tests/test_slow.py::test_slow\n");
    const auto results = parsePytestOutput(text);
    ASSERT_EQ(results.size(), 1);
    ASSERT_TRUE(results[0].duration.has_value());
    EXPECT_DOUBLE_EQ(*results[0].duration, 40.01);
}

// A test's row opens where the test is defined: within its class, past a
// same-named function elsewhere, its parameters set aside.
TEST(PytestOutputTest, ATestIsFoundWhereItsFileDefinesIt)
{
    // Lines count from 1: the module's test_name is on 3, the class on 6, its test_name on 7, the
    // decorator on 10 and the async function on 11. The last function follows the class without an
    // empty line, so only its lack of indentation shows that the class has ended.
    const QString source = QStringLiteral("import pytest\n"
                                          "\n"
                                          "def test_name():\n"
                                          "    pass\n"
                                          "\n"
                                          "class TestUser:\n"
                                          "    def test_name(self):\n"
                                          "        pass\n"
                                          "\n"
                                          "    @pytest.mark.parametrize('n', [1, 2])\n"
                                          "    async def test_param(self, n):\n"
                                          "        pass\n"
                                          "def test_names_longer():\n"
                                          "    pass\n");
    const struct {
        const char *id;
        std::optional<qint64> line;
    } cases[] = {
        {"tests/test_x.py::test_name", 3},
        {"tests/test_x.py::TestUser::test_name", 7},
        {"tests/test_x.py::TestUser::test_param[1]", 11},
        {"tests/test_x.py::test_names_longer", 13},
        {"tests/test_x.py::TestOther::test_name", std::nullopt},
        {"tests/test_x.py::test_gone", std::nullopt},
        {"tests/test_x.py", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboPytestOutput::definitionLine(source, QString::fromUtf8(c.id)), c.line) << c.id;
}

// The plain layout has name, statements, missed, percent and then the missing lines. That last
// column holds spaces of its own ("3-4, 9"), so it is the whole rest of the row and not one word.
TEST(CoverageReportTest, RowsOfThePlainLayout)
{
    // A row that does not fit is refused, not read in part. In the branch layout two more counts
    // stand before the percentage; read as a plain row, its 4 would land where 75% belongs.
    // Decimal percentages, the header, a count that is no number and the dashed rule are refused
    // too.
    const auto row = QuelboCoverageReport::parseCoverageReportRow(QStringLiteral("src/app.py 10 2 80% 3-4, 9"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row, (QuelboCoverageEntry{"src/app.py", 10, 2, 80, "3-4, 9"}));
    for (const char *line : {"src/app.py 10 2 4 1 75% 3-4", "a.py 8 1 87.5%", "Name Stmts Miss Cover", "a.py 3 x 0%",
                             "----------------"})
        EXPECT_FALSE(QuelboCoverageReport::parseCoverageReportRow(QString::fromUtf8(line))) << line;
}

// The total is worked out from the file rows, not copied from the report: only the first report
// has a TOTAL line, yet each one ends with a TOTAL entry. In that first report, counting the TOTAL
// line as a file would double the statements to 6.
TEST(CoverageReportTest, TotalIsSummedAndRoundedHalfAwayFromZero)
{
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/p/proj"));
    struct Case {
        QString report;
        qint64 statements, missed, percent;
    };
    // The percentage is the covered share. 3 statements with 2 missed give 33.3, so 33; 8 with 1
    // missed give 87.5, which goes up to 88. A file with 0 statements counts as 100, where a plain
    // division would be by zero.
    const QList<Case> cases = {
        {"a.py 3 3 0%\nb.py 0 0 100%\nTOTAL 3 3 0%\n", 3, 3, 0},
        {"a.py 0 0 100%\n", 0, 0, 100},
        {"a.py 3 2 33%\n", 3, 2, 33},
        {"a.py 8 1 88%\n", 8, 1, 88},
    };
    for (const Case &c : cases) {
        const auto entries = QuelboCoverageReport::parseCoverageReport(c.report, project);
        ASSERT_FALSE(entries.isEmpty());
        const auto &total = entries.last();
        EXPECT_EQ(total.name, QStringLiteral("TOTAL"));
        EXPECT_EQ(total.statements, c.statements);
        EXPECT_EQ(total.missed, c.missed);
        EXPECT_EQ(total.percent, c.percent) << c.report.toStdString();
    }
    // With no file row there is nothing to sum, so the list stays empty and gets no TOTAL entry of
    // its own. A caller cannot count on last() without checking for this.
    EXPECT_TRUE(QuelboCoverageReport::parseCoverageReport(QStringLiteral("TOTAL 3 3 0%\n"), project).isEmpty());
}

// One file must get one name whether the report gives it as "./pkg/mod.py" or as an absolute path,
// because coverage entries and line data are matched by the path relative to the project.
TEST(CoverageReportTest, OnlyProjectFilesOutsideToolFoldersAreKept)
{
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/p/proj"));
    struct Case {
        QString name;
        std::optional<QString> kept;
    };
    // The project folder has to match as a whole folder name: "/p/project2" begins with the
    // letters of "/p/proj" but lies outside it. Tool folders are refused at any depth, as
    // "src/build/gen.py" shows, and "../x.py" is refused for leaving the project.
    const QList<Case> cases = {
        {"./pkg/mod.py", QStringLiteral("pkg/mod.py")},
        {"/p/proj/src/a.py", QStringLiteral("src/a.py")},
        {"/p/project2/a.py", std::nullopt},
        {"/abs/elsewhere/x.py", std::nullopt},
        {"../x.py", std::nullopt},
        {".venv/lib/site.py", std::nullopt},
        {"src/build/gen.py", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboCoverageReport::normalizedCoveragePath(c.name, project), c.kept) << c.name.toStdString();
}

TEST(CoverageReportTest, LineDataFromJsonAndFromTheMissingColumn)
{
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/p/proj"));
    const auto json = QuelboCoverageReport::coverageLineData(
        QStringLiteral(R"({"files":{"/p/proj/a.py":{"executed_lines":[1,2,12],"missing_lines":[30,31],)"
                       R"("missing_branches":[[12,14],[12,20],[30,-1],[]]},"b.py":{"executed_lines":[1]},)"
                       R"(".venv/x.py":{"executed_lines":[1]}}})"),
        project);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->size(), 2);
    EXPECT_EQ(json->value("a.py"), (QuelboCoverageLineData{{1, 2}, {31}, {12, 30}}));
    EXPECT_EQ(json->value("b.py").covered, QSet<qint64>{1});
    // JSON without "files", or no JSON at all, gives no value instead of an empty map. That lets a
    // caller tell "nothing could be read" from "no file was covered" and turn to the Missing
    // column instead.
    EXPECT_FALSE(QuelboCoverageReport::coverageLineData(QStringLiteral("{\"meta\":{}}"), project).has_value());
    EXPECT_FALSE(QuelboCoverageReport::coverageLineData(std::nullopt, project).has_value());

    const auto fallback = QuelboCoverageReport::coverageLineData(QList<QuelboCoverageEntry>{
        {"a.py", 10, 5, 50, "12->14, 20-22"}, {"b.py", 5, 0, 100, "0-3, 5-2"}, {"TOTAL", 15, 5, 67, ""}});
    EXPECT_EQ(fallback.size(), 2);
    EXPECT_EQ(fallback.value("a.py").uncovered, (QSet<qint64>{20, 21, 22}));
    EXPECT_TRUE(fallback.value("b.py").uncovered.isEmpty());
}

// The limit itself is still allowed: 120000 characters pass unchanged. One more, and the oldest
// character, here the "y", is cut and the notice put in front, so the capped text is longer than
// 120000 by the length of the notice.
TEST(CoverageReportTest, OutputKeepsItsLast120000Characters)
{
    const QString exact(120000, u'x');
    EXPECT_EQ(QuelboCoverageReport::cappedOutput(exact), exact);
    const QString longer = u'y' + exact;
    EXPECT_EQ(QuelboCoverageReport::cappedOutput(longer),
              QStringLiteral("Earlier coverage output was omitted to keep the workspace responsive.\n\n") + exact);
}

// ---- The console filter ---------------------------------------------------------

class ConsoleFilterTest : public ::testing::Test {
protected:
    // The state outlives each call, which is what lets a later chunk finish a marker begun in an
    // earlier one. A test that feeds several cases in a row has to reset it between them.
    QString feed(const QString &chunk) { return QuelboConsoleOutputFilter::filterConsoleOutput(state, chunk).shown; }
    QuelboTerminalModeState state;
};

// The first chunk ends after "__QUELBO_CONS", 13 characters into the marker. Those are kept back,
// since text once shown cannot be withdrawn, and readiness waits until the remaining characters
// arrive.
TEST_F(ConsoleFilterTest, AMarkerSplitBetweenChunksIsHeldBack)
{
    const QString marker = QStringLiteral("__QUELBO_CONSOLE_READY__");
    EXPECT_EQ(feed(QStringLiteral("banner\n") + marker.left(13)), QStringLiteral("banner\n"));
    EXPECT_FALSE(state.bootstrapReady);
    EXPECT_EQ(feed(marker.mid(13) + QStringLiteral("\n>>> ")), QStringLiteral("\n>>> "));
    EXPECT_TRUE(state.bootstrapReady);
    EXPECT_EQ(state.variablesStatus, QStringLiteral("Python Console ready. Press Refresh to list its variables, or run a Python file to inspect its globals."));
    // Two underscores that turn out to be text show with the next chunk.
    EXPECT_EQ(feed(QStringLiteral("a__")), QStringLiteral("a"));
    EXPECT_EQ(feed(QStringLiteral("b\n")), QStringLiteral("__b\n"));
}

// Three things happen in turn: the echo is dropped, the cut begin marker waits in parserTail, and
// the finished payload becomes rows and ends the suppression. The prompt shows here because the
// command was not marked as quiet; the quiet case is tested below.
TEST_F(ConsoleFilterTest, AnEchoedCommandIsHiddenUntilItsPayload)
{
    state.suppressesCommandEcho = true;
    EXPECT_EQ(feed(QStringLiteral("__quelbo_vars()\r\n__QUELBO_VA")), QString());
    EXPECT_EQ(state.parserTail, QStringLiteral("__QUELBO_VA"));
    EXPECT_EQ(feed(QStringLiteral("RIABLES_BEGIN__[{\"name\":\"x\",\"type\":\"int\",\"value\":\"1\",\"scope\":\"global\","
                                  "\"category\":\"value\"}]__QUELBO_VARIABLES_END__\n>>> ")),
              QStringLiteral("\n>>> "));
    EXPECT_FALSE(state.suppressesCommandEcho);
    ASSERT_EQ(state.variables.size(), 1);
    EXPECT_EQ(state.variables[0].value, QStringLiteral("1"));
    // One row takes the singular, and no file is named because no run had set a pending file.
    EXPECT_EQ(state.variablesStatus, QStringLiteral("1 variable"));
}

// A refresh or an edit asks the console for its variables; what it prints
// back (the list, a failure, the prompt the user already has) adds nothing to
// the transcript, however the chunks fall.
TEST_F(ConsoleFilterTest, AQuietCommandLeavesTheTranscriptAsItWas)
{
    const QString listing = QStringLiteral("__QUELBO_VARIABLES_BEGIN__[{\"name\":\"x\",\"type\":\"int\",\"value\":\"1\","
                                           "\"editable\":true,\"summary\":\"int\"}]__QUELBO_VARIABLES_END__");
    const QString failure = QStringLiteral("__QUELBO_VARIABLE_ERROR__{\"name\":\"x\",\"message\":\"ZeroDivisionError: division by zero\"}"
                                           "__QUELBO_VARIABLE_ERROR_END__");
    // The chunks are cut at the awkward places: inside the prompt, and inside a marker.
    // "__QUELBO_VAR" is 12 characters long and may begin either the variables marker or the error
    // marker, so it has to wait; failure.mid(12) then delivers the rest. A failed edit still sends
    // its listing first.
    const struct {
        const char *name;
        QStringList chunks;
        bool failed;
    } cases[] = {
        {"refresh in one chunk", {QStringLiteral("__quelbo_vars()\r\n") + listing + QStringLiteral("\r\n>>> ")}, false},
        {"prompt split", {QStringLiteral("__quelbo_vars()\r\n") + listing + QStringLiteral("\r"), QStringLiteral("\n>"), QStringLiteral(">> ")}, false},
        {"failed edit", {QStringLiteral("__quelbo_set_var('e30=')\r\n") + listing + QStringLiteral("\r\n") + failure + QStringLiteral("\r\n>>> ")}, true},
        {"failure split", {QStringLiteral("__quelbo_set_var('e30=')\r\n") + listing + QStringLiteral("\r\n__QUELBO_VAR"),
                           failure.mid(12) + QStringLiteral("\r\n>>"), QStringLiteral("> ")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh state, or the variables and the failure of the row before would
        // satisfy the checks below.
        state = QuelboTerminalModeState();
        state.suppressesCommandEcho = true;
        // Two flags work together: suppressing the echo hides what comes before the payload, and
        // the pending quiet command also hides the line ends and the prompt after it.
        state.quietCommandPending = true;
        QString shown;
        for (const QString &chunk : c.chunks)
            shown += feed(chunk);
        EXPECT_EQ(shown, QString());
        // Once the prompt has been swallowed the wait must be over. Were it still on, the prompt
        // after the user's next command would vanish as well.
        EXPECT_FALSE(state.swallowsPrompt);
        ASSERT_EQ(state.variables.size(), 1);
        EXPECT_EQ(state.variables[0].editable, std::optional(true));
        EXPECT_EQ(state.editFailure.has_value(), c.failed);
        if (c.failed) {
            // The failure carries only the name "x"; the id adds the scope "global:" in front, so
            // that the message can be matched to a row of the variables list.
            EXPECT_EQ(state.editFailure->variableID, QStringLiteral("global:x"));
            EXPECT_EQ(state.editFailure->message, QStringLiteral("Not changed: ZeroDivisionError: division by zero"));
        }
        // What the user types next shows as ever.
        EXPECT_EQ(feed(QStringLiteral("1+1\r\n2\r\n>>> ")), QStringLiteral("1+1\r\n2\r\n>>> "));
    }
    // Output that is not the prompt ends the wait for it and shows.
    state = QuelboTerminalModeState();
    state.suppressesCommandEcho = true;
    state.quietCommandPending = true;
    // The line end before "late output" comes back with it: it was held only while the prompt
    // could still follow, and dropping it would lose part of a program's real output.
    EXPECT_EQ(feed(QStringLiteral("__quelbo_vars()\r\n") + listing + QStringLiteral("\r\nlate output\r\n")), QStringLiteral("\r\nlate output\r\n"));
}

// Both payloads are taken out of the one chunk, and the later listing replaces the earlier, empty
// one, which leaves 2 variables. The pending file becomes the loaded one, and the status names it.
TEST_F(ConsoleFilterTest, TwoPayloadsInOneChunkAndTheRunEnd)
{
    state.executionRunning = true;
    state.pendingFileURL = QUrl::fromLocalFile(QStringLiteral("/p/app.py"));
    const QString chunk = QStringLiteral(
        "__QUELBO_EXECUTION_BEGIN__\nhello\n__QUELBO_VARIABLES_BEGIN__[]__QUELBO_VARIABLES_END__\nbetween\n"
        "__QUELBO_VARIABLES_BEGIN__[{\"name\":\"a\",\"type\":\"int\",\"value\":\"1\"},{\"name\":\"b\",\"type\":\"int\","
        "\"value\":\"2\"}]__QUELBO_VARIABLES_END__\n__QUELBO_EXECUTION_END__\n>>> ");
    // Markers and payloads vanish, but the line ends around them stay. That is why two breaks
    // stand between "hello" and "between", and three before the prompt.
    EXPECT_EQ(feed(chunk), QStringLiteral("\nhello\n\nbetween\n\n\n>>> "));
    EXPECT_EQ(state.variables.size(), 2);
    EXPECT_EQ(state.loadedFileURL, QUrl::fromLocalFile(QStringLiteral("/p/app.py")));
    EXPECT_FALSE(state.pendingFileURL.has_value());
    EXPECT_EQ(state.variablesStatus, QStringLiteral("2 variables in app.py"));
    EXPECT_FALSE(state.executionRunning);
}

TEST_F(ConsoleFilterTest, AnOpenPayloadKeepsTheRunEndForLater)
{
    // After the begin marker everything waits until the end marker, because half a JSON list
    // cannot be read. The run counts as running until its own end marker is seen, which comes only
    // after the payload.
    state.executionRunning = true;
    EXPECT_EQ(feed(QStringLiteral("x\n__QUELBO_VARIABLES_BEGIN__[{\"name\":\"a\"")), QStringLiteral("x\n"));
    EXPECT_TRUE(state.executionRunning);
    EXPECT_EQ(feed(QStringLiteral(",\"type\":\"int\",\"value\":\"1\"}]__QUELBO_VARIABLES_END__\n__QUELBO_EXECUTION_END__\n")),
              QStringLiteral("\n\n"));
    EXPECT_FALSE(state.executionRunning);
    EXPECT_EQ(state.variablesStatus, QStringLiteral("1 variable"));

    // A payload that is not an array of rows changes only the status.
    EXPECT_EQ(feed(QStringLiteral("__QUELBO_VARIABLES_BEGIN__{}__QUELBO_VARIABLES_END__")), QString());
    EXPECT_EQ(state.variablesStatus, QStringLiteral("Variables could not be decoded. Try Refresh."));
    // The row from the payload before is still there: a list that cannot be read must not empty
    // the one the user sees.
    EXPECT_EQ(state.variables.size(), 1);
}

TEST_F(ConsoleFilterTest, ShellReadinessMarks)
{
    // The escape sequence is the one with which a shell's line editor turns on bracketed paste. It
    // sets lineEditorReady and is hidden, separately from the marker that sets shellReady.
    EXPECT_EQ(feed(QStringLiteral("__QUELBO_SHELL_READY__\x1b[?2004hbash-5.2$ ")), QStringLiteral("bash-5.2$ "));
    EXPECT_TRUE(state.shellReady);
    EXPECT_TRUE(state.lineEditorReady);
    EXPECT_EQ(QuelboConsoleOutputFilter::variablesStatus(0, QUrl::fromLocalFile("/p/app.py")),
              QStringLiteral("No user variables are defined in app.py."));
    EXPECT_EQ(QuelboConsoleOutputFilter::variablesStatus(3, std::nullopt), QStringLiteral("3 variables"));
}

// The debugger's shell: its ready marker never shows, and the echo of the
// launch line (which holds the begin marker only in halves) shows nothing
// until the marker the launch prints, however the chunks fall.
TEST(DebugFilterTest, TheShellsMarkersAndTheLaunchEchoNeverShow)
{
    // A terminal echoes the launch line before running it. Had the line held the whole begin
    // marker, the echo itself would end the suppression and the rest of the command would show;
    // printf joins the halves only when it runs.
    const QString echo = QStringLiteral("printf '%s%s' '__QUELBO_EXEC' 'UTION_BEGIN__'; env PYTHONHOME='/r' '/py' -m pdb '/p/a.py'\r\n");
    const QString pdb = QStringLiteral("> /p/a.py(1)<module>()\r\n-> x = 1\r\n(Pdb) ");
    const QString all = QStringLiteral("__QUELBO_SHELL_READY__") + echo + QStringLiteral("__QUELBO_EXECUTION_BEGIN__") + pdb
                        + QStringLiteral("\r\n__QUELBO_SHELL_READY__");
    // The ready marker is 22 characters long, so pieces of 1 and 5 cut through it, 23 ends one
    // character past it, and the last size delivers the whole text at once.
    for (const int size : {1, 5, 23, int(all.size())}) {
        SCOPED_TRACE(size);
        QuelboTerminalModeState state;
        state.suppressesCommandEcho = true;
        QString shown;
        for (qsizetype at = 0; at < all.size(); at += size)
            shown += QuelboConsoleOutputFilter::filterDebugOutput(state, all.mid(at, size)).shown;
        // The second ready marker, printed when the shell is back after the debugger, disappears
        // too. Only the line end in front of it remains.
        EXPECT_EQ(shown, pdb + QStringLiteral("\r\n"));
        EXPECT_FALSE(state.suppressesCommandEcho);
    }
    // Without a launch under way (a program's own output), all of it shows but the marker.
    QuelboTerminalModeState state;
    EXPECT_EQ(QuelboConsoleOutputFilter::filterDebugOutput(state, QStringLiteral("(Pdb) p x\r\n1\r\n")).shown,
              QStringLiteral("(Pdb) p x\r\n1\r\n"));
}

TEST(DebugLocationTest, TheLastPdbPositionCounts)
{
    QuelboTerminalModeState state;
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/p/proj"));
    const auto location = QuelboConsoleOutputFilter::scanDebugLocation(
        state, QStringLiteral("> /tmp/a.py(3)<module>()\r\n-> x\r\n> /tmp/x.py(7)main()\r\n(Pdb) "), project);
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(*location, (QuelboDebugLocation{QUrl::fromLocalFile(QStringLiteral("/tmp/x.py")), 7}));
    // A relative path is resolved against the project and tidied, so "./src/../b.py" becomes
    // /p/proj/b.py. "<string>" is code without a file: it gives no location, and the one found
    // before is not returned in its place.
    const auto relative = QuelboConsoleOutputFilter::scanDebugLocation(state, QStringLiteral("\n> ./src/../b.py(2)f()\n"), project);
    EXPECT_EQ(relative->url, QUrl::fromLocalFile(QStringLiteral("/p/proj/b.py")));
    EXPECT_FALSE(QuelboConsoleOutputFilter::scanDebugLocation(state, QStringLiteral("> <string>(1)<module>()\n"), project));
}

TEST(ConsoleProtocolTest, LaunchLineQuotesAndSkipsBadNames)
{
    // Names go into the shell line unquoted, so "$(x)" would be run as a command and "BAD NAME"
    // would split into two words. Such names are left out and reported. Values are quoted instead:
    // the quote in "it's" closes the string, is written as \' and opens it again.
    QuelboConfiguredExecution execution;
    execution.configuration.environmentVariables = {{"DEBUG", "1"}, {"A_B", "it's"}, {"BAD NAME", "x"}, {"$(x)", "y"}};
    const auto launch = QuelboConsoleProtocol::consoleLaunchLine(execution, QStringLiteral("/p/.venv/bin/python"));
    EXPECT_TRUE(launch.line.startsWith(QStringLiteral("env A_B='it'\\''s' DEBUG='1' '/p/.venv/bin/python' -I -i -c 'exec(")))
        << launch.line.toStdString();
    EXPECT_EQ(launch.skippedNames, (QStringList{"$(x)", "BAD NAME"}));
    EXPECT_TRUE(QuelboConsoleProtocol::consoleLaunchLine(std::nullopt, QStringLiteral("/usr/bin/python3"))
                    .line.startsWith(QStringLiteral("env '/usr/bin/python3' -I -i -c ")));
    // The text goes between the bracketed paste marks, so a line editor inserts it as one paste;
    // the carriage return comes after the closing mark and acts as Enter.
    EXPECT_EQ(QuelboConsoleProtocol::bracketedPasteData(QStringLiteral("ls")), QByteArray("\x1b[200~ls\x1b[201~\r"));
}

// The bundled runtime needs its variables, which isolated mode would drop.
TEST(ConsoleProtocolTest, ALaunchLineCarriesTheInterpretersOwnVariables)
{
    // Python's -I ignores PYTHON* variables, so with this map the line has -s and -P instead,
    // which keep out the user's site folder and the current folder. VIRTUAL_ENV is in the map to
    // show that a name outside PYTHON* is not passed on.
    const QMap<QString, QString> bundled{{"PYTHONHOME", "/r/python-stdlib"},
                                         {"PYTHONPATH", "/r/python-stdlib:/r/site-packages"},
                                         {"PYTHONNOUSERSITE", "1"},
                                         {"VIRTUAL_ENV", "/not/python"}};
    QuelboConfiguredExecution execution;
    execution.configuration.environmentVariables = {{"DEBUG", "1"}};
    const auto launch = QuelboConsoleProtocol::consoleLaunchLine(execution, QStringLiteral("/usr/bin/python3.11"), bundled);
    EXPECT_TRUE(launch.line.startsWith(QStringLiteral("env PYTHONHOME='/r/python-stdlib' PYTHONNOUSERSITE='1' "
                                                      "PYTHONPATH='/r/python-stdlib:/r/site-packages' DEBUG='1' "
                                                      "'/usr/bin/python3.11' -s -P -i -c ")))
        << launch.line.toStdString();
    EXPECT_FALSE(launch.line.contains(QStringLiteral("VIRTUAL_ENV")));
    // Run for real: the console's interpreter is the bundled one.
    const QString resources = qEnvironmentVariable("QUELBO_RESOURCES", QStringLiteral(QUELBO_BINARY_DIR "/share/quelbo"));
    // Where the bundled library has not been built there is nothing to start, and the test ends
    // with only the text of the line checked.
    if (!QFileInfo(resources + QStringLiteral("/python-stdlib")).isDir())
        return;
    const QMap<QString, QString> real{{"PYTHONHOME", resources + "/python-stdlib"},
                                      {"PYTHONPATH", resources + "/python-stdlib:" + resources + "/python-stdlib/lib-dynload:" + resources + "/site-packages"}};
    const QString line = QuelboConsoleProtocol::interpreterAssignments(real)
                         + QStringLiteral(" /usr/bin/python3.11 -s -P -c 'import sys, numpy; print(sys.prefix, numpy.__file__)'");
    // The line goes through a real shell, so the quoting of the assignments is tested as well as
    // the values.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("env ") + line});
    ASSERT_TRUE(shell.waitForFinished(30000));
    const QString printed = QString::fromUtf8(shell.readAllStandardOutput());
    // sys.prefix follows PYTHONHOME and numpy's path follows PYTHONPATH, so the one printed line
    // shows that both variables reached the interpreter.
    EXPECT_TRUE(printed.startsWith(resources + QStringLiteral("/python-stdlib ") + resources + QStringLiteral("/site-packages/numpy")))
        << printed.toStdString() << shell.readAllStandardError().toStdString();
}

TEST(ConsoleProtocolTest, TheBootstrapRunsInARealInterpreter)
{
    // The carrier command defines the functions and prints the ready marker;
    // a run prints its markers around the program's output and the payload.
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("app.py")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("x = 1\nprint('ran')\n");
    script.close();
    QuelboRunConfiguration configuration;
    // The working directory is given relative to the project and has to arrive as a full path in
    // the request, because the interpreter itself may have been started in another folder.
    configuration.workingDirectoryPath = QStringLiteral("sub");
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    const QJsonObject request = QuelboConsoleProtocol::runRequest(QUrl::fromLocalFile(script.fileName()), configuration,
                                                                  QUrl::fromLocalFile(dir.path()));
    EXPECT_EQ(request.value("workingDirectory").toString(), dir.path() + QStringLiteral("/sub"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3.11"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                          QuelboConsoleProtocol::consoleBootstrapCommand()});
    ASSERT_TRUE(python.waitForStarted());
    // The commands end in a carriage return, which is Enter in a terminal. Here they go into a
    // plain pipe, where Python needs a line feed to see the end of a line.
    python.write(QuelboConsoleProtocol::runCommand(request).replace('\r', '\n'));
    python.write(QuelboConsoleProtocol::setVariableCommand(QStringLiteral("x"), QStringLiteral("x + 1")).replace('\r', '\n'));
    // Closing the input is what makes the interactive interpreter leave; without it the wait below
    // would run into its 30 seconds.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    QuelboTerminalModeState state;
    const QString shown = QuelboConsoleOutputFilter::filterConsoleOutput(state, out).shown;
    EXPECT_TRUE(state.bootstrapReady);
    EXPECT_EQ(shown.trimmed(), QStringLiteral("ran"));
    ASSERT_EQ(state.variables.size(), 1) << out.toStdString();
    EXPECT_EQ(state.variables[0].name, QStringLiteral("x"));
    // The program sets x to 1, then the edit evaluates "x + 1" among the console's own variables
    // and stores 2. This shows that the run's globals remain for later commands.
    EXPECT_EQ(state.variables[0].value, QStringLiteral("2"));
}

TEST(ConsoleProtocolTest, TheFoldersModulesNeverStandInForTheConsolesOwn)
{
    // A folder whose modules carry the names the console and the interactive
    // interpreter import; each leaves its name in a marker when imported.
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("imported.txt"));
    // The file is closed, and so written out, when the lambda returns. A failed ASSERT in here
    // leaves only the lambda, not the test.
    const auto plant = [&](const QString &name, const QByteArray &body) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    };
    for (const char *name : {"base64", "json", "inspect", "readline", "os", "site", "builtins", "rlcompleter"})
        plant(QString::fromLatin1(name) + QStringLiteral(".py"),
              "open(" + ("'" + marker + "'").toUtf8() + ", 'a').write('" + name + "\\n')\n");
    plant(QStringLiteral("tools.py"), "ANSWER = 42\n");
    plant(QStringLiteral("app.py"), "import tools\nvalue = tools.ANSWER\n");

    QProcess shell;
    // Started with -c, Python would normally look for modules in the current folder first, so the
    // planted ones could replace those of the standard library. The launch line has to prevent
    // that.
    shell.setWorkingDirectory(dir.path());
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QuelboConsoleProtocol::consoleLaunchLine(std::nullopt, QStringLiteral("/usr/bin/python3.11")).line});
    ASSERT_TRUE(shell.waitForStarted());
    const QJsonObject request = QuelboConsoleProtocol::runRequest(QUrl::fromLocalFile(dir.filePath(QStringLiteral("app.py"))),
                                                                  QuelboRunConfiguration{}, QUrl::fromLocalFile(dir.path()));
    shell.write(QuelboConsoleProtocol::runCommand(request).replace('\r', '\n'));
    shell.write(QuelboConsoleProtocol::variablesCommand().replace('\r', '\n'));
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(30000));
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    QuelboTerminalModeState state;
    // Only the state matters here: it gathers the ready mark and the variables, while the shown
    // text is dropped.
    QuelboConsoleOutputFilter::filterConsoleOutput(state, out);
    EXPECT_TRUE(state.bootstrapReady) << out.toStdString() << shell.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "a module of the folder was imported";
    // Once started, the console finds the folder's own modules as Python does.
    bool found = false;
    // app.py gets 42 only by importing tools.py, so this row shows that the folder can be searched
    // by the time a program runs, although it was not while the console started.
    for (const auto &row : state.variables)
        found = found || (row.name == QStringLiteral("value") && row.value == QStringLiteral("42"));
    EXPECT_TRUE(found) << out.toStdString();
}

// A debugged program's traceback starts at its own first frame, however the
// adapter cuts the text into pieces.
TEST(DebuggerFramesFilterTest, TracebacksLoseTheDebuggersFrames)
{
    // The frames of runpy, debugpy and pydevd stand before the program's first frame, each with
    // its source line and perhaps a row of carets, and these must go with their frame. runpy
    // belongs to the standard library, so looking for the debugger's folder alone would not be
    // enough.
    const QString traceback = QStringLiteral(
        "before\n"
        "Traceback (most recent call last):\n"
        "  File \"/usr/lib/python3.11/runpy.py\", line 198, in _run_module_as_main\n"
        "    return _run_code(code, main_globals, None,\n"
        "           ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^\n"
        "  File \"/usr/lib/python3/dist-packages/debugpy/__main__.py\", line 39, in <module>\n"
        "    cli.main()\n"
        "  File \"/usr/lib/python3/dist-packages/debugpy/_vendored/pydevd/_pydevd_bundle/pydevd_runpy.py\", line 124, in _run_code\n"
        "    exec(code, run_globals)\n"
        "  File \"/p/crash.py\", line 4, in <module>\n"
        "    inner(0)\n"
        "  File \"/p/crash.py\", line 2, in inner\n"
        "    return 10 / x\n"
        "           ~~~^~~\n"
        "ZeroDivisionError: division by zero\n");
    // The heading and the error line stay, and so do the carets under the program's own frame.
    // Text before the traceback passes through untouched.
    const QString expected = QStringLiteral(
        "before\n"
        "Traceback (most recent call last):\n"
        "  File \"/p/crash.py\", line 4, in <module>\n"
        "    inner(0)\n"
        "  File \"/p/crash.py\", line 2, in inner\n"
        "    return 10 / x\n"
        "           ~~~^~~\n"
        "ZeroDivisionError: division by zero\n");
    // The first size takes the text in one piece. With 1, 7 and 40 the cuts fall inside "  File"
    // and inside paths, so whether to keep a frame has to wait until enough of its line has come.
    for (const qsizetype piece : {qsizetype(100000), qsizetype(1), qsizetype(7), qsizetype(40)}) {
        QuelboDebuggerFramesFilter filter;
        QString shown;
        for (qsizetype at = 0; at < traceback.size(); at += piece)
            shown += filter.take(traceback.mid(at, piece));
        shown += filter.flush();
        EXPECT_EQ(shown, expected) << "pieces of " << piece;
    }
    // Text without a line end is shown at once, or at the end when it might start an entry.
    QuelboDebuggerFramesFilter filter;
    // A prompt from input() has no line end, and holding it back would leave the user facing a
    // program that waits without a word. "  File" may open a frame to be dropped, so it is held,
    // and flush gives it out unchanged when the output ends.
    EXPECT_EQ(filter.take(QStringLiteral("Name? ")), QStringLiteral("Name? "));
    EXPECT_EQ(filter.take(QStringLiteral("  File \"/p/a.py\"")), QString());
    EXPECT_EQ(filter.flush(), QStringLiteral("  File \"/p/a.py\""));
}

} // namespace
