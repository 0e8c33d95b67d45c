// The run surface's line building: classification, the output road without
// segments, and the finish line.
#include "apps/quelbo/workspace/dock/QuelboRunLine.h"

#include <gtest/gtest.h>

using Kind = QuelboRunLine::Kind;

namespace {
// The text and stderr flag of each pair become one segment, in the order given.
QList<QuelboRunSegment> segments(std::initializer_list<std::pair<QString, bool>> lines)
{
    QList<QuelboRunSegment> list;
    // The id is the list's size before the append, so ids run 0, 1, 2 and the first segment has
    // the id 0 that the first-line rules look for.
    for (const auto &[text, isStderr] : lines)
        list.append({list.size(), text, isStderr});
    return list;
}
} // namespace

// Rows that share a text and differ only in id show which rules depend on position: the "Running"
// line and the interpreter's command line are secondary at id 0 and standard further down, while
// prompts and the "Process finished" notice are recognised at later ids too.
TEST(RunLine, ClassifiesByTheFirstRuleThatHolds)
{
    struct Case {
        const char *text;
        qint64 id;
        bool isStderr;
        Kind kind;
    };
    const Case cases[] = {
        {">>> x", 4, true, Kind::error},               // standard error wins over a prompt
        {"... more", 2, false, Kind::prompt},
        {">>>x", 2, false, Kind::standard},            // the blank belongs to the prefix
        {">>> ", 0, false, Kind::prompt},
        {"Process finished without output.", 9, false, Kind::secondary},
        {"process finished", 9, false, Kind::standard}, // case-sensitive
        {"Running main.py\u2026", 0, false, Kind::secondary},
        {"Running main.py\u2026", 3, false, Kind::standard},
        {"/usr/bin/python3.11 main.py", 0, false, Kind::secondary},
        {"/usr/bin/python3.11 main.py", 5, false, Kind::standard},
        {"hello", 0, false, Kind::standard},
        {"", 0, false, Kind::standard},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboRunLine::classify(QString::fromUtf8(c.text), c.id, c.isStderr), c.kind) << c.text << " id " << c.id;
}

// A line break ends a line and does not open an empty one after it, so "a\nb\n" gives two lines. A
// blank line in the middle is kept with its own id, and an empty output still gives one empty
// line.
TEST(RunLine, OutputWithoutSegmentsIsCutAtLineBreaks)
{
    struct Case {
        QString output;
        QList<QuelboRunLine> lines;
    };
    const Case cases[] = {
        {"a\nb\n", {{0, "a", Kind::standard}, {1, "b", Kind::standard}}},
        {"a\n\nb", {{0, "a", Kind::standard}, {1, "", Kind::standard}, {2, "b", Kind::standard}}},
        {"", {{0, "", Kind::standard}}},
        {"\n", {{0, "", Kind::standard}}},
        {"Running x.py\u2026\n>>> 1\n", {{0, "Running x.py\u2026", Kind::secondary}, {1, ">>> 1", Kind::prompt}}},
    };
    // An empty segment list selects the output text. Running, with no duration, keeps a finish
    // line out of the comparison.
    for (const Case &c : cases)
        EXPECT_EQ(QuelboRunLine::lines({}, c.output, true, std::nullopt), c.lines) << c.output.toStdString();
}

TEST(RunLine, AFinishLineThatIsNoSuccessFollowsTheLastLine)
{
    // "Process finished without output." tells of a success: a run that
    // failed says so on a line of its own.
    const QuelboRunLine silent{3, "Process finished without output.", Kind::secondary};
    const auto failed = QuelboRunLine::finishLine(silent, 0.5, QuelboExitStatus::exited(2));
    EXPECT_FALSE(failed.replacesLast);
    // The added line takes the last line's id plus one, here 3 + 1 = 4.
    EXPECT_EQ(failed.line, (QuelboRunLine{4, "Process finished with exit code 2 \u00b7 0.5s", Kind::secondary}));
    // A negative reported code stands for a signal, so -11 is shown as signal 11, not as an exit
    // code.
    const auto crashed = QuelboRunLine::appendingFinishLine({{0, "Traceback", Kind::error}}, 0.5,
                                                            QuelboExitStatus::fromReportedCode(-11));
    EXPECT_EQ(crashed.last(), (QuelboRunLine{1, "Process killed by signal 11 (SIGSEGV) \u00b7 0.5s", Kind::secondary}));
    // With exit code 0 the notice is still true, so the duration is added to it and the result
    // takes its place.
    const auto fine = QuelboRunLine::finishLine(silent, 0.5, QuelboExitStatus::exited(0));
    EXPECT_TRUE(fine.replacesLast);
    EXPECT_EQ(fine.line.text, "Process finished without output. \u00b7 0.5s");
}

TEST(RunLine, SegmentsWinOverTheOutputAndCarryStandardError)
{
    const auto lines = QuelboRunLine::lines(segments({{"Running a.py", false}, {"Traceback", true}}), "ignored\n", true, 2.0);
    // The duration of 2.0 adds no third line because the run still counts as running.
    ASSERT_EQ(lines.size(), 2);
    // The ellipsis is not needed for the match; the start of the text at id 0 is enough.
    EXPECT_EQ(lines[0].kind, Kind::secondary);
    EXPECT_EQ(lines[1], (QuelboRunLine{1, "Traceback", Kind::error}));
}

TEST(RunLine, FinishLineExtendsOrFollowsTheLastLine)
{
    // The last line announcing the finish keeps its id and gets the duration.
    const auto extended = QuelboRunLine::lines(segments({{"x", false}, {"Process finished without output.", false}}), {},
                                               false, 1.24);
    // Still two lines, since the finish line took the place of the last one.
    ASSERT_EQ(extended.size(), 2);
    EXPECT_EQ(extended.last(), (QuelboRunLine{1, "Process finished without output. \u00b7 1.2s", Kind::secondary}));

    // The id differs from the list index on purpose: the appended line continues from 7 to 8,
    // where counting the list would give 1.
    QList<QuelboRunLine> ordinary{{7, "done", Kind::standard}};
    const auto appended = QuelboRunLine::appendingFinishLine(ordinary, 1.24);
    ASSERT_EQ(appended.size(), 2);
    EXPECT_EQ(appended.last(), (QuelboRunLine{8, "Process finished \u00b7 1.2s", Kind::secondary}));

    // No duration, or still running: no finish line.
    EXPECT_EQ(QuelboRunLine::lines({}, "a\n", false, std::nullopt).size(), 1);
    // A known duration is not enough while the run goes on.
    EXPECT_EQ(QuelboRunLine::lines({}, "a\n", true, 3.0).size(), 1);
    EXPECT_EQ(QuelboRunLine::formattedDuration(0.04), "0.0s");
    // The double nearest to 12.35 lies slightly below it, so one decimal gives 12.3 and not 12.4.
    EXPECT_EQ(QuelboRunLine::formattedDuration(12.35), "12.3s");
}
