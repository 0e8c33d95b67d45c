// Escape sequences taken out of streamed run output: one table, each case
// also fed in two chunks split at every position.
#include "apps/quelbo/foundation/QuelboEscapeStripper.h"

#include <gtest/gtest.h>

TEST(EscapeStripper, TakesOutSequencesWhereverAChunkEnds)
{
    struct Case {
        const char *name;
        QString written;
        QString shown;
    };
    const Case cases[] = {
        {"plain text", "day 1: 12 \u00b0C\n", "day 1: 12 \u00b0C\n"},
        {"a colour and its reset", "\x1b[31mred\x1b[0m\n", "red\n"},
        {"bold with several parameters", "\x1b[1;38;5;208mwarm\x1b[m", "warm"},
        {"erase line and cursor moves", "\x1b[2K\x1b[1Gprogress 50%\x1b[?25l", "progress 50%"},
        {"a title ended by BEL", "\x1b]0;my title\x07" "after", "after"},
        {"a hyperlink ended by ST", "\x1b]8;;https://x.io\x1b\\link\x1b]8;;\x1b\\ text", "link text"},
        {"a character set choice", "\x1b(Bplain", "plain"},
        {"a two-character escape", "\x1b" "7saved\x1b" "8", "saved"},
        {"a line feed ends a malformed sequence and stays", "\x1b[12\nnext", "\nnext"},
        {"an unfinished title ends at the line's end", "\x1b]0;never ended\nstill shown", "\nstill shown"},
        {"an escape at the very end is dropped", "text\x1b", "text"},
        {"a carriage return stays", "50%\r100%\n", "50%\r100%\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuelboEscapeStripper::stripped(c.written), c.shown);
        for (qsizetype cut = 0; cut <= c.written.size(); ++cut) {
            QuelboEscapeStripper stripper;
            QString shown = stripper.strip(QStringView(c.written).left(cut));
            shown += stripper.strip(QStringView(c.written).mid(cut));
            EXPECT_EQ(shown, c.shown) << "split at " << cut;
        }
    }
}

TEST(EscapeStripper, ResetForgetsASequenceLeftOpen)
{
    QuelboEscapeStripper stripper;
    EXPECT_EQ(stripper.strip(u"a\x1b[3"), "a");
    stripper.reset();
    EXPECT_EQ(stripper.strip(u"1mb"), "1mb");
}

// A finished run's output is checked whole: without an escape it comes back
// as the same string, not a copy of its megabytes; with one it is stripped.
TEST(EscapeStripper, AWholeTextWithoutAnEscapeComesBackShared)
{
    const QString plain = QString(100000, QLatin1Char('x')) + QStringLiteral("\nend\n");
    const QString same = QuelboEscapeStripper::stripped(plain);
    EXPECT_EQ(same, plain);
    EXPECT_TRUE(same.isSharedWith(plain));
    const QString coloured = QStringLiteral("\x1b[31mred\x1b[0m\n");
    EXPECT_EQ(QuelboEscapeStripper::stripped(coloured), QStringLiteral("red\n"));
}

// A tool's finished message reads as a terminal would have left it.
TEST(EscapeStripper, AFinishedMessageShowsWhatTheTerminalWouldLeave)
{
    const struct {
        const char *name;
        QString written;
        QString shown;
    } cases[] = {
        {"a rebase's last words", "Rebasing (1/1)\r\x1b[KSuccessfully rebased and updated refs/heads/main.\n",
         "Successfully rebased and updated refs/heads/main.\n"},
        {"progress rewritten in place", "Receiving: 10%\rReceiving: 100%, done.\nok", "Receiving: 100%, done.\nok"},
        {"line endings of CR LF", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"a bell and a backspace go, a tab stays", "a\x07" "b\x08\tc", "ab\tc"},
        {"plain words", "Already up to date.", "Already up to date."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboEscapeStripper::asShown(c.written), c.shown) << c.name;
}
