#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"

#include <gtest/gtest.h>

namespace Limit = QuelboLanguageDocumentLimit;

TEST(LanguageDocumentLimit, TheSizeIsTheTextsUtf8Length)
{
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"nothing", QString()},
        {"ASCII", QStringLiteral("print('hello')\n")},
        {"two-byte characters", QStringLiteral("caf\u00e9 \u00fc\u00df")},
        {"three-byte characters", QStringLiteral("\u20ac\u4e2d\u6587")},
        {"characters beyond the BMP", QString::fromUtf8("s = '\xF0\x9F\x98\x80\xF0\x9F\x98\x89'")},
        {"all kinds, long enough to fill whole vectors", QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80").repeated(1001)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Limit::utf8Size(c.text), c.text.toUtf8().size()) << c.what;
}

TEST(LanguageDocumentLimit, ADocumentOverTheLimitIsRefusedWithItsSize)
{
    EXPECT_FALSE(Limit::refusal(Limit::largestDocumentBytes));
    const auto refused = Limit::refusal(Limit::largestDocumentBytes + 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, QStringLiteral("The file is too large for language features (0.6 MiB; the most is 0.5 MiB)."));
    EXPECT_EQ(Limit::refusal(qint64(3) << 20), QStringLiteral("The file is too large for language features (3.0 MiB; the most is 0.5 MiB)."));
    // Measured in UTF-8: a third of the limit in characters of three bytes is over it.
    EXPECT_TRUE(Limit::refusal(QString(Limit::largestDocumentBytes / 3 + 1, QChar(0x20AC))));
    EXPECT_FALSE(Limit::refusal(QString(Limit::largestDocumentBytes / 3, QChar(0x20AC))));
}

// The measure of a document remembers the last text by its shared data: each
// way a text can come to differ from the one measured before must be seen.
TEST(LanguageDocumentLimit, ADocumentsSizeFollowsEveryChangeOfItsText)
{
    QString text = QStringLiteral("value = 1\n").repeated(1000);
    EXPECT_EQ(Limit::documentSize(text), text.toUtf8().size());
    const QString same = text;
    EXPECT_EQ(Limit::documentSize(same), text.toUtf8().size()) << "the same shared text";

    const struct {
        const char *what;
        void (*change)(QString &);
    } changes[] = {
        {"a character replaced in place", [](QString &t) { t[3] = QChar(0x20AC); }},
        {"a character appended", [](QString &t) { t.append(QChar(0xE9)); }},
        {"the end cut off", [](QString &t) { t.chop(5); }},
        {"the same length, other characters", [](QString &t) { t.replace(0, 2, QString::fromUtf8("\xF0\x9F\x98\x80")); }},
        {"an equal text of its own", [](QString &t) { t = QString(t.constData(), t.size()); }},
    };
    for (const auto &c : changes) {
        c.change(text);
        EXPECT_EQ(Limit::documentSize(text), text.toUtf8().size()) << c.what;
    }

    // Over the limit: measured, refused, and measured again rightly after.
    QString large(Limit::largestDocumentBytes / 3 + 1, QChar(0x20AC));
    EXPECT_TRUE(Limit::refusal(large));
    large.truncate(Limit::largestDocumentBytes / 3);
    EXPECT_FALSE(Limit::refusal(large));
}
