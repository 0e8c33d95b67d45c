/*
 * Pins down small helpers for text, collections, raw bytes and file URLs, mostly through tables of
 * input and expected result. The helpers share no state, and those that can fail answer with an
 * empty optional, so the tables list refused input beside accepted input.
 */
#include "libs/utilities/QuelboCollections.h"
#include "libs/utilities/QuelboStrings.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(QuelboStrings, Md5IsThirtyTwoLowercaseHexDigitsOfTheUtf8Bytes)
{
    const std::pair<QString, QString> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {QString::fromUtf8("\xc3\xa9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f"}, // the two UTF-8 bytes of "é"
    };
    for (const auto &[text, digest] : cases)
        EXPECT_EQ(md5Hash(text), digest) << text.toStdString();
}

TEST(QuelboStrings, Base64IsStrict)
{
    EXPECT_EQ(toBase64(""), "");
    EXPECT_EQ(toBase64("hello"), "aGVsbG8=");
    // Two-byte accents make this text five bytes long, which gives eight characters with one "="
    // of padding.
    EXPECT_EQ(toBase64(QString::fromUtf8("\xc3\xa9t\xc3\xa9")), "w6l0w6k=");

    const std::pair<QString, std::optional<QString>> decoding[] = {
        {"aGVsbG8=", QString("hello")},
        {"", QString("")},
        {"w6l0w6k=", QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {"aGVsbG8=\n", std::nullopt}, // a line feed is outside the alphabet
        {"aGVs bG8=", std::nullopt},
        {"aGVsbG8", std::nullopt},    // missing padding
        {"!!!!", std::nullopt},
        {"/w==", std::nullopt},       // the byte 0xFF is not UTF-8
    };
    for (const auto &[text, expected] : decoding)
        EXPECT_EQ(fromBase64(text), expected) << text.toStdString();
}

TEST(QuelboStrings, TrimRemovesWhitespaceAndLineBreaksAtBothEnds)
{
    EXPECT_EQ(trim(" \n\t a b \r\n"), "a b");
    EXPECT_EQ(trim("  \n \n"), "");
}

TEST(QuelboStrings, LocalizedLookupFallsBackToValueThenKey)
{
    // No translation is found for the key, so the given value wins; without a value the key itself
    // comes back.
    EXPECT_EQ(localized("Open", std::nullopt, "Open it", "menu"), "Open it");
    EXPECT_EQ(localized("Open"), "Open");
}

TEST(QuelboCollections, SafeSubscriptGivesNothingOutsideTheIndices)
{
    const QList<int> empty;
    const QList<int> three{1, 2, 3};
    const std::vector<QString> names{"a"};
    EXPECT_EQ(xsafe(empty, 0), std::nullopt);
    EXPECT_EQ(xsafe(three, 2), 3);
    EXPECT_EQ(xsafe(three, 3), std::nullopt);
    // A negative index must be refused, not converted to a huge unsigned one.
    EXPECT_EQ(xsafe(three, -1), std::nullopt);
    EXPECT_EQ(xsafe(names, 0), QString("a"));
}

TEST(QuelboBytes, EncodingDetection)
{
    using E = QStringConverter::Encoding;
    // The UTF-16 rows pass their length of 6 because the literal would otherwise end at its first
    // zero byte. The first one is split in two, or the "a" would be read as another hex digit. In
    // "caf\xe9" the last byte opens a UTF-8 sequence that never continues, so Latin-1 is the
    // answer.
    const std::pair<QByteArray, std::optional<E>> cases[] = {
        {QByteArray(), std::nullopt},
        {"plain ascii", E::Utf8},
        {"caf\xc3\xa9", E::Utf8},
        {"caf\xe9", E::Latin1},
        {QByteArray("\xff\xfe" "a\0b\0", 6), E::Utf16LE},
        {QByteArray("\xfe\xff\0a\0b", 6), E::Utf16BE},
        {"\xef\xbb\xbfhello", E::Utf8},
    };
    for (const auto &[data, expected] : cases)
        EXPECT_EQ(stringEncoding(data), expected) << data.toHex().toStdString();
}

TEST(QuelboUrls, IsDirectoryOnlyForExistingFolders)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("file.txt"));
    // Opening for writing creates the file, so the later check meets a real file and not a missing
    // path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(isDirectory(QUrl::fromLocalFile(dir.path())));
    EXPECT_FALSE(isDirectory(QUrl::fromLocalFile(file.fileName())));
    EXPECT_FALSE(isDirectory(QUrl::fromLocalFile(dir.filePath("missing"))));
    // A web address names no local path, even with a trailing slash.
    EXPECT_FALSE(isDirectory(QUrl("https://example.com/")));
}


} // namespace
