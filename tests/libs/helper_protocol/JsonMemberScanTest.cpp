/*
 * Checks a scanner that finds string members in raw JSON text and works out their UTF-8 size
 * without building a document. A lookup gives the begin and end offsets of the text between the
 * quotes, still escaped, and the size function takes that slice. The first test compares sizes
 * with Qt's own conversion, the second covers what counts as a match.
 */
#include "libs/helper_protocol/QuelboJsonMemberScan.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The member's size must be what the parser would make of it, escapes and
// wide characters included, or a document is refused (or let through) by
// mistake.
TEST(JsonMemberScan, TheSizeOfAMemberIsTheUtf8OfWhatItStandsFor)
{
    const QString texts[] = {
        QStringLiteral("plain text"),
        QStringLiteral("lines\nwith \"quotes\" and \\ slashes\t"),
        QString(QChar(0x01)) + QStringLiteral("control"),
        QStringLiteral("wide: \u20AC \u00E9 \u2028"),
        QString::fromUtf8("outside the plane: \xF0\x9F\x98\x80"),
        QString(),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("content"), text}}).toJson(QJsonDocument::Compact);
        const auto span = QuelboJsonMemberScan::stringMember(json, "content");
        ASSERT_TRUE(span.has_value());
        // For "plain text" the compact document puts the value at offsets 12 to 22; the end is
        // exclusive, so the slice has 10 bytes.
        EXPECT_EQ(QuelboJsonMemberScan::utf8SizeOf(QByteArrayView(json).sliced(span->begin, span->end - span->begin)),
                  text.toUtf8().size());
    }
    EXPECT_EQ(QuelboJsonMemberScan::utf8SizeOf(R"(\u20ac\ud83d\ude00\n)"), 3 + 4 + 1);
    EXPECT_FALSE(QuelboJsonMemberScan::utf8SizeOf(R"(bad \x escape)").has_value());
    EXPECT_FALSE(QuelboJsonMemberScan::utf8SizeOf(R"(cut \u12)").has_value());
}

// Only a top-level string member is found; anything the scan cannot vouch
// for is left to the parser.
TEST(JsonMemberScan, OnlyATopLevelStringMemberIsFound)
{
    // A repeated key, a missing brace or trailing text gives no result, even though a string was
    // seen. In the backslash row the value ends in an escaped backslash, so the next quote closes
    // it.
    const struct {
        const char *json;
        const char *member; // nullptr: not found
    } cases[] = {
        {R"({"a":1,"content":"text","b":[1,{"content":"inner"}]})", "text"},
        {R"( { "b" : { "content" : "inner" } , "content" : "outer" } )", "outer"},
        {R"({"b":{"content":"inner"}})", nullptr},
        {R"({"x":"a \" quote","content":"ends in a backslash \\","y":"\\\""})", R"(ends in a backslash \\)"},
        {R"({"content":"one","content":"two"})", nullptr},
        {R"({"content":42})", nullptr},
        {R"({"content":"text")", nullptr},
        {R"({"content":"text"} trailing)", nullptr},
        {R"(["content","text"])", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const QByteArrayView json(c.json);
        const auto span = QuelboJsonMemberScan::stringMember(json, "content");
        ASSERT_EQ(span.has_value(), c.member != nullptr);
        if (span) {
            EXPECT_EQ(json.sliced(span->begin, span->end - span->begin), QByteArrayView(c.member));
        }
    }
    // Both names are found in one call although the document has them in the other order, with a
    // null member between them.
    const auto both = QuelboJsonMemberScan::stringMembers(R"({"feature":"hover","x":null,"content":"t"})", {"content", "feature"});
    ASSERT_EQ(both.size(), 2);
    EXPECT_TRUE(both[0] && both[1]);
}

} // namespace
