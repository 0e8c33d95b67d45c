/*
 * Appends bytes to an output buffer addressed by absolute stream positions and checks what readers
 * get back. One test cuts UTF-8 characters at the end of the data, the other overruns a limit of
 * 10 and reads from behind, within and past the kept output.
 */
#include "libs/utilities/QuelboOutputBuffer.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

TEST(QuelboOutputBufferTest, KeepsHalfWrittenCharactersForTheNextRead)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        qsizetype complete;
    };
    const QByteArray check = QStringLiteral("✓").toUtf8(); // three bytes
    // A stray continuation byte counts as complete because no later byte could finish it; only an
    // unfinished sequence is held back.
    const QList<Case> cases{
        {"ascii", "abc", 3},
        {"whole three-byte character", "a" + check, 4},
        {"one byte of three", "a" + check.left(1), 1},
        {"two bytes of three", "a" + check.left(2), 1},
        {"two-byte character cut", QByteArray("x\xC3", 2), 1},
        {"stray continuation byte", QByteArray("x\x80", 2), 2},
        {"empty", QByteArray(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quelboUtf8CompletePrefix(c.bytes), c.complete);
        // A reader waiting for news is not woken by half a character.
        QuelboOutputBuffer buffer(1024);
        // With "a" and one byte of three, 12 bytes go in but the complete end is 11.
        buffer.append("0123456789" + c.bytes);
        EXPECT_EQ(buffer.completeEnd(), 10 + c.complete);
        EXPECT_EQ(buffer.read(0, 1024, true).bytes.size(), 10 + c.complete);
    }
}

TEST(QuelboOutputBufferTest, ReaderBehindTheKeptOutputGetsTheRestAndIsTold)
{
    QuelboOutputBuffer buffer(10);
    buffer.append(QByteArray(20, 'a'));
    buffer.append("0123456789");
    EXPECT_EQ(buffer.end(), 30);

    const auto behind = buffer.read(0, 1000, false);
    EXPECT_TRUE(behind.truncated);
    EXPECT_EQ(behind.nextCursor, 30);
    EXPECT_TRUE(behind.bytes.endsWith("0123456789"));
    EXPECT_LE(behind.bytes.size(), 13);

    // Position 20 holds "0", so 25 to 27 hold "567".
    const auto current = buffer.read(25, 3, false);
    EXPECT_FALSE(current.truncated);
    EXPECT_EQ(current.bytes, QByteArray("567"));
    EXPECT_EQ(current.nextCursor, 28);

    // A cursor past the end reads nothing and stays at the end.
    const auto ahead = buffer.read(99, 10, false);
    EXPECT_TRUE(ahead.bytes.isEmpty());
    EXPECT_EQ(ahead.nextCursor, 30);
}
