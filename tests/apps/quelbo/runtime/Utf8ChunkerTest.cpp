/*
 * Feeds the chunker byte pieces that cut UTF-8 characters in awkward places and compares the
 * joined text: decode() takes the pieces in order, then finish() ends the stream.
 */
#include "apps/quelbo/runtime/QuelboUtf8Chunker.h"

#include <QList>

#include <gtest/gtest.h>

TEST(Utf8Chunker, SplitCharactersStayWholeAndInvalidBytesBecomeReplacements)
{
    const struct {
        const char *name;
        QList<QByteArray> pieces;
        QString expected;
    } cases[] = {
        {"two-byte split", {"a\xC3", "\xA9z"}, QString::fromUtf8("aéz")},
        {"four-byte split thrice", {"\xF0", "\x9F", "\x98", "\x80!"}, QString::fromUtf8("😀!")},
        {"three-byte split", {"\xE2\x82", "\xAC"}, QString::fromUtf8("€")},
        {"invalid byte", {"a\xFF", "b"}, QString::fromUtf8("a\uFFFDb")},
        {"stray continuation", {"\xA9", "x"}, QString::fromUtf8("\uFFFDx")},
        {"unfinished at the end", {"ok\xE2\x82"}, QString::fromUtf8("ok\uFFFD")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuelboUtf8Chunker chunker;
        QString out;
        for (const QByteArray &piece : c.pieces)
            out += chunker.decode(piece);
        // No more bytes can follow, so a character still waiting must be given up: "ok" plus E2 82
        // ends as "ok" and one replacement character.
        out += chunker.finish();
        EXPECT_EQ(out, c.expected);
    }
}
