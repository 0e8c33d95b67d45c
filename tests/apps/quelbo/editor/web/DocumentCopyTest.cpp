// The host's copy of the page's document: reports applied in their order,
// whatever order they arrive in, and a copy that no longer fits found out.
#include "apps/quelbo/editor/web/QuelboACEDocumentCopy.h"
#include "apps/quelbo/editor/web/QuelboACEPageText.h"

#include <gtest/gtest.h>

namespace {

using Copy = QuelboACEDocumentCopy;

// A report as the page sends it: edits of [insert or remove, rows and columns, lines].
QVariant report(const QString &id, qint64 sequence, const QVariantList &edits, qint64 length, const QString &newline = QStringLiteral("\n"))
{
    // The numbers go in as doubles because that is how JavaScript numbers reach the host.
    return QVariantMap{{"id", id}, {"sequence", double(sequence)}, {"edits", edits}, {"length", double(length)}, {"newline", newline}};
}

QVariant insertAt(int row, int column, const QStringList &lines)
{
    // The end position follows from the lines: {"c", "d"} at row 1, column 1 ends at row 2, column
    // 1, while {"x"} at row 0, column 3 ends at row 0, column 4. The list must hold at least one
    // line, since last() needs one.
    return QVariantList{1, row, column, row + int(lines.size()) - 1, (lines.size() == 1 ? column : 0) + int(lines.last().size()), lines};
}

QVariant removal(int startRow, int startColumn, int endRow, int endColumn, const QStringList &lines)
{
    return QVariantList{0, startRow, startColumn, endRow, endColumn, lines};
}

Copy::Report parsed(const QVariant &value)
{
    const auto r = Copy::reportFromPage(value);
    EXPECT_TRUE(r.has_value());
    // EXPECT_TRUE does not stop the test, so a failed parse falls back to an empty report rather
    // than reading an empty optional.
    return r.value_or(Copy::Report{});
}

TEST(ACEDocumentCopy, ReportsApplyInTheirOrderWhateverOrderTheyArriveIn)
{
    Copy copy;
    copy.reset(QStringLiteral("s:1"), QStringLiteral("a\nb\n"), 0);
    // Lengths are those after the edit: 4 characters plus "c\nd" make 7, and the next report's
    // removal of "a\nb" leaves 4.
    const Copy::Report first = parsed(report("s:1", 1, {insertAt(1, 1, {"c", "d"})}, 7));   // a\nbc\nd\n
    const Copy::Report second = parsed(report("s:1", 2, {removal(0, 0, 1, 1, {"a", "b"})}, 4)); // c\nd\n
    EXPECT_EQ(copy.take(second), Copy::Outcome::waiting);
    EXPECT_EQ(copy.text(), "a\nb\n") << "an early report waits";
    // Taking report 1 also releases the waiting report 2, so the text below already shows both.
    EXPECT_EQ(copy.take(first), Copy::Outcome::applied);
    EXPECT_EQ(copy.text(), "c\nd\n");
    EXPECT_EQ(copy.take(first), Copy::Outcome::ignored) << "a report applied twice changes nothing";
    // Sequence 3 is next and the edit and length fit, so only the id can cause the refusal.
    EXPECT_EQ(copy.take(parsed(report("s:2", 3, {insertAt(0, 0, {"x"})}, 5))), Copy::Outcome::ignored)
        << "another session's report";
    EXPECT_EQ(copy.text(), "c\nd\n");
    EXPECT_TRUE(copy.isValid());
}

TEST(ACEDocumentCopy, EditsThatDoNotFitTheCopyMakeItApart)
{
    const struct {
        const char *name;
        QVariant edit;
        // The text length claimed after the edit, with "\r\n" counted as two: inserting "x" into
        // the 6 characters gives 7, not the last case's 9.
        qint64 length;
    } cases[] = {
        {"a row past the end", insertAt(5, 0, {"x"}), 5},
        {"a column past the line's end", insertAt(0, 3, {"x"}), 5},
        {"a removal of text the copy does not hold", removal(0, 0, 0, 1, {"z"}), 3},
        {"the right edit with the wrong length", insertAt(0, 0, {"x"}), 9},
    };
    for (const auto &c : cases) {
        Copy copy;
        copy.reset(QStringLiteral("s:1"), QStringLiteral("ab\r\ncd"), 0);
        EXPECT_EQ(copy.take(parsed(report("s:1", 1, {c.edit}, c.length, "\r\n"))), Copy::Outcome::apart) << c.name;
        EXPECT_FALSE(copy.isValid()) << c.name;
        // The whole text read back puts it right.
        Copy::Report whole = parsed(report("s:1", 1, {}, 6, "\r\n"));
        // Content replaces the edits here, and it is accepted although sequence 1 was already used
        // by the report that failed.
        whole.content = QStringLiteral("ab\r\ncd");
        EXPECT_EQ(copy.take(whole), Copy::Outcome::applied) << c.name;
        EXPECT_TRUE(copy.matches(6, QuelboACEPageText::textHash(u"ab\r\ncd")));
    }
}

} // namespace
