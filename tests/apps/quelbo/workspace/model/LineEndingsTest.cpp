// What a save writes back for a file whose lines end in different ways, when
// the editor hands over its text with one kind of break throughout.
#include "apps/quelbo/workspace/model/QuelboLineEndings.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

struct EndingsCase {
    const char *name;
    const char *onDisk;
    const char *edited; // as an editor gives it: one break for every line
    const char *saved;
};

const EndingsCase endingsCases[] = {
    {"untouched mixed file", "a\r\nb\nc\r\n", "a\nb\nc\n", "a\r\nb\nc\r\n"},
    {"untouched mixed file from a CR LF editor", "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n", "a\r\nb\nc\r\n"},
    {"lone CR lines kept", "a\rb\r\nc\n", "a\nb\nc\n", "a\rb\r\nc\n"},
    {"edited line keeps its own break", "a\r\nb\nc\r\n", "a\nB!\nc\n", "a\r\nB!\nc\r\n"},
    {"new line takes the break before it", "a\r\nb\nc\r\n", "a\nnew\nb\nc\n", "a\r\nnew\r\nb\nc\r\n"},
    {"removed line leaves the others", "a\r\nb\nc\r\nd\n", "a\nc\nd\n", "a\r\nc\r\nd\n"},
    {"edits far apart", "1\r\n2\n3\r\n4\n5\r\n6\n", "1\nTWO\n3\n4\n5\nSIX\n", "1\r\nTWO\n3\r\n4\n5\r\nSIX\n"},
    {"no final break stays without", "a\r\nb\nc", "a\nb\nc", "a\r\nb\nc"},
    {"final break added by the edit", "a\r\nb\nc", "a\nb\nc\n", "a\r\nb\nc\n"},
    {"final break removed by the edit", "a\r\nb\n", "a\nb", "a\r\nb"},
    {"lines appended after a last line without a break", "a\nb\r\nc", "a\nb\nc\nd\n", "a\nb\r\nc\r\nd\r\n"},
    {"repeated lines pair up in order", "x\r\nx\nx\r\n", "x\nx\nx\nx\n", "x\r\nx\nx\r\nx\r\n"},
    {"empty file gets the editor's break", "", "a\r\nb\r\n", "a\r\nb\r\n"},
    {"everything replaced keeps the file's breaks in place", "a\r\nb\nc\r\n", "x\ny\nz\nw\n", "x\r\ny\nz\r\nw\r\n"},
    {"LF file unchanged by a CR LF-free edit", "a\nb\n", "a\nc\n", "a\nc\n"},
    {"a file of one kind takes the editor's breaks as they are", "a\nb\n", "a\r\nB\r\n", "a\r\nB\r\n"},
    {"byte-order mark line compares like any other", "\xEF\xBB\xBF" "a\r\nb\n", "\xEF\xBB\xBF" "a\nb\nc\n",
     "\xEF\xBB\xBF" "a\r\nb\nc\n"},
};

class LineEndingsTest : public testing::TestWithParam<EndingsCase> {};

TEST_P(LineEndingsTest, UntouchedLinesKeepTheirBreaks)
{
    const EndingsCase &c = GetParam();
    // Decoded with a leading byte-order mark kept as a character, as the editors hand it over.
    const auto decode = [](const char *bytes) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return QString(utf8.decode(QByteArray(bytes)));
    };
    EXPECT_EQ(QuelboLineEndings::keepingUntouched(decode(c.onDisk), decode(c.edited)).toUtf8(), QByteArray(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Rows, LineEndingsTest, testing::ValuesIn(endingsCases),
                         [](const testing::TestParamInfo<EndingsCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
